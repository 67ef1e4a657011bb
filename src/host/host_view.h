#pragma once

#include <QPointer>
#include <QWebEngineView>

#include <functional>

class QMenu;
class QPrinter;
class QWebEngineProfile;

namespace sorvint::host {

class ChosenFiles;
class HostView;

// What a new web view needs: the profile that serves and stores, the bridge object for the
// application's own pages (none for print documents), and who opens windows that a page asks for.
struct PageSetup {
    QWebEngineProfile* profile = nullptr;
    QObject* bridge = nullptr;
    std::function<HostView*(const PageSetup&)> openWindow;
    ChosenFiles* chosenFiles = nullptr; // told of every file the user chooses or drops
    bool printable = false;             // a print window: Ctrl+P and the right-click menu print its document
};

// A web view that behaves as the pages expect of a browser: window.print() asks the system print
// dialog, window.close() closes the window, Alt+Left / Alt+Right and the mouse's back and forward
// buttons go back and forward, F5 reloads. A link of the program's own pages that asks for a new
// window opens in the same one; other new-window requests open a window. The right-click menu
// offers editing, and in a print window printing, which Ctrl+P asks for too. Confirm questions and
// file choosers are the web view's own dialogs.
class HostView : public QWebEngineView {
    Q_OBJECT
  public:
    explicit HostView(const PageSetup& setup, QWidget* parent = nullptr);
    ~HostView() override;

    bool isPrinting() const { return printer_ != nullptr; }

    // The right-click menu: cut, copy, paste and select all; in a print window also "Print…".
    QMenu* createEditMenu(QWidget* parent);

    // Asks the system print dialog for the page shown, as window.print() does.
    void askToPrint();

  protected:
    QWebEngineView* createWindow(QWebEnginePage::WebWindowType type) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool navigate(QEvent* event);
    QWebEngineView* catchLink();
    void printDone();
    void closeRequested();

    PageSetup setup_;
    QPrinter* printer_ = nullptr;
    bool closeAfterPrint_ = false;
};

} // namespace sorvint::host

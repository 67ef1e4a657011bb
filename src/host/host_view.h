#pragma once

#include <QPointer>
#include <QWebEngineView>

#include <functional>

class QPrinter;
class QWebEngineProfile;

namespace sorvint::host {

class HostView;

// What a new web view needs: the profile that serves and stores, the bridge object for the
// application's own pages (none for print documents), and who opens windows that a page asks for.
struct PageSetup {
    QWebEngineProfile* profile = nullptr;
    QObject* bridge = nullptr;
    std::function<HostView*(const PageSetup&)> openWindow;
};

// A web view that behaves as the pages expect of a browser: window.print() asks the system print
// dialog, links with a new-window target open a window, window.close() closes the window.
// Confirm questions and file choosers are the web view's own dialogs.
class HostView : public QWebEngineView {
    Q_OBJECT
  public:
    explicit HostView(const PageSetup& setup, QWidget* parent = nullptr);
    ~HostView() override;

    bool isPrinting() const { return printer_ != nullptr; }

  protected:
    QWebEngineView* createWindow(QWebEnginePage::WebWindowType type) override;

  private:
    void askToPrint();
    void printDone();
    void closeRequested();

    PageSetup setup_;
    QPrinter* printer_ = nullptr;
    bool closeAfterPrint_ = false;
};

} // namespace sorvint::host

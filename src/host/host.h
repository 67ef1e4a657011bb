#pragma once

#include "print_windows.h"

#include <QString>

#include <memory>

class QWebEngineProfile;

namespace sorvint {
class Dispatcher;
class Engine;
} // namespace sorvint

namespace sorvint::host {

class AppSchemeHandler;
class Bridge;
class ChosenFiles;
class Downloads;
class PageWindow;

struct HostOptions {
    QString dataDir;      // the record store and the web view's own storage
    QString downloadsDir; // where downloads land
    MsClock clock;        // for print-window labels; the system clock when empty
};

// The whole desktop program: engine, web profile, bridge, main window and print windows.
class Host {
  public:
    // Throws when the record store cannot be opened.
    explicit Host(const HostOptions& options);
    ~Host();

    PageWindow& mainWindow() { return *mainWindow_; }
    PrintWindows& printWindows() { return *printWindows_; }
    Downloads& downloads() { return *downloads_; }
    Bridge& bridge() { return *bridge_; }
    ChosenFiles& chosenFiles() { return *chosenFiles_; }
    QWebEngineProfile& profile() { return *profile_; }

    // Shows the main window on the dashboard.
    void start();

  private:
    HostView* openPageWindow(const PageSetup& setup);

    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Dispatcher> dispatcher_;
    std::unique_ptr<AppSchemeHandler> schemeHandler_;
    std::unique_ptr<QWebEngineProfile> profile_;
    std::unique_ptr<Downloads> downloads_;
    std::unique_ptr<PrintWindows> printWindows_;
    std::unique_ptr<ChosenFiles> chosenFiles_;
    std::unique_ptr<Bridge> bridge_;
    std::unique_ptr<PageWindow> mainWindow_;
    QList<QPointer<PageWindow>> pageWindows_;
};

// Before the application object: the page scheme and what the web view asks of Qt.
void prepareApplication();

} // namespace sorvint::host

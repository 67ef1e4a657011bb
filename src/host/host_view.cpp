#include "host_view.h"

#include "app_scheme.h"
#include "chosen_files.h"

#include <QChildEvent>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace sorvint::host {

namespace {

// Qt's own channel client, so that the pages find QWebChannel before their first script runs.
QWebEngineScript channelClientScript() {
    static const QString source = [] {
        QFile file(":/qtwebchannel/qwebchannel.js");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    QWebEngineScript script;
    script.setName("sorvint-channel-client");
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

// A page whose file chooser tells the host which files the user chose.
class HostPage : public QWebEnginePage {
  public:
    HostPage(QWebEngineProfile* profile, ChosenFiles* chosen, QObject* parent)
        : QWebEnginePage(profile, parent), chosen_(chosen) {}

  protected:
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                            const QStringList& acceptedMimeTypes) override {
        const QStringList files = QWebEnginePage::chooseFiles(mode, oldFiles, acceptedMimeTypes);
        if (chosen_)
            chosen_->remember(files);
        return files;
    }

  private:
    ChosenFiles* chosen_;
};

} // namespace

HostView::HostView(const PageSetup& setup, QWidget* parent) : QWebEngineView(parent), setup_(setup) {
    // Only the program's own pages (those with the bridge) can ask the host for a chosen file.
    auto* page = new HostPage(setup.profile, setup.bridge ? setup.chosenFiles : nullptr, this);
    if (setup.bridge) {
        auto* channel = new QWebChannel(page);
        channel->registerObject(QStringLiteral("sorvint"), setup.bridge);
        page->setWebChannel(channel);
        page->scripts().insert(channelClientScript());
    }
    setPage(page);
    connect(this, &QWebEngineView::printRequested, this, &HostView::askToPrint);
    connect(this, &QWebEngineView::printFinished, this, &HostView::printDone);
    connect(page, &QWebEnginePage::windowCloseRequested, this, &HostView::closeRequested);
}

HostView::~HostView() {
    delete printer_;
}

QWebEngineView* HostView::createWindow(QWebEnginePage::WebWindowType type) {
    const bool link =
        type == QWebEnginePage::WebBrowserTab || type == QWebEnginePage::WebBrowserBackgroundTab;
    if (setup_.bridge && link)
        return catchLink();
    return setup_.openWindow ? setup_.openWindow(setup_) : nullptr;
}

QWebEngineView* HostView::catchLink() {
    // One main window: a page of the program that a link asks for in a new window (a blank target)
    // opens where the user already is, so no second window piles up over the first. The address is
    // known only once the new page starts loading, so an unseen view takes it first and hands it on;
    // any other address (a print document's fallback) gets a window of its own.
    auto* catcher = new QWebEngineView(this);
    catcher->setPage(new QWebEnginePage(setup_.profile, catcher));
    catcher->hide();
    connect(catcher, &QWebEngineView::urlChanged, this, [this, catcher](const QUrl& url) {
        if (url.isEmpty() || catcher->property("handed").toBool())
            return;
        catcher->setProperty("handed", true);
        if (url.scheme() == kScheme && url.host() == kAppHost)
            setUrl(url);
        else if (HostView* window = setup_.openWindow ? setup_.openWindow(setup_) : nullptr)
            window->setUrl(url);
        catcher->deleteLater();
    });
    return catcher;
}

QMenu* HostView::createEditMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    for (auto action : {QWebEnginePage::Cut, QWebEnginePage::Copy, QWebEnginePage::Paste})
        menu->addAction(pageAction(action));
    menu->addSeparator();
    menu->addAction(pageAction(QWebEnginePage::SelectAll));
    if (setup_.printable) {
        menu->addSeparator();
        QAction* print = menu->addAction(tr("Print…"), this, &HostView::askToPrint);
        print->setShortcut(QKeySequence::Print);
    }
    return menu;
}

void HostView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createEditMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

bool HostView::event(QEvent* event) {
    // The web view draws into a child widget that takes the keys and the mouse: watch it too.
    if (event->type() == QEvent::ChildAdded) {
        if (auto* child = static_cast<QChildEvent*>(event)->child(); child && child->isWidgetType())
            child->installEventFilter(this);
    }
    if (navigate(event))
        return true;
    return QWebEngineView::event(event);
}

bool HostView::eventFilter(QObject* watched, QEvent* event) {
    // Files dropped on the page: the host learns their paths; the page gets them as usual.
    if (event->type() == QEvent::Drop && setup_.bridge && setup_.chosenFiles) {
        const QMimeData* data = static_cast<QDropEvent*>(event)->mimeData();
        QStringList paths;
        for (const QUrl& url : data ? data->urls() : QList<QUrl>())
            if (url.isLocalFile())
                paths.append(url.toLocalFile());
        setup_.chosenFiles->remember(paths);
    }
    if (navigate(event))
        return true;
    return QWebEngineView::eventFilter(watched, event);
}

bool HostView::navigate(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Back))
            back();
        else if (key->matches(QKeySequence::Forward))
            forward();
        else if (key->matches(QKeySequence::Refresh))
            reload();
        else if (setup_.printable && key->matches(QKeySequence::Print))
            askToPrint();
        else
            return false;
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        const auto button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::BackButton)
            back();
        else if (button == Qt::ForwardButton)
            forward();
        else
            return false;
        return true;
    }
    return false;
}

void HostView::askToPrint() {
    if (printer_)
        return; // one print dialog per window at a time
    printer_ = new QPrinter(QPrinter::HighResolution);
    auto* dialog = new QPrintDialog(printer_, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [this](int result) {
        if (result == QDialog::Accepted)
            print(printer_);
        else
            printDone();
    });
    // Non-blocking: the page and the other windows stay alive while the dialog is up.
    dialog->open();
}

void HostView::printDone() {
    delete printer_;
    printer_ = nullptr;
    if (closeAfterPrint_)
        window()->close();
}

void HostView::closeRequested() {
    // A document that prints on load and then closes itself must not vanish under its print
    // dialog: here window.print() returns at once, so the close waits for the printing to end.
    if (printer_)
        closeAfterPrint_ = true;
    else
        window()->close();
}

} // namespace sorvint::host

#include "host_view.h"

#include <QFile>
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

} // namespace

HostView::HostView(const PageSetup& setup, QWidget* parent) : QWebEngineView(parent), setup_(setup) {
    auto* page = new QWebEnginePage(setup.profile, this);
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

QWebEngineView* HostView::createWindow(QWebEnginePage::WebWindowType) {
    return setup_.openWindow ? setup_.openWindow(setup_) : nullptr;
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

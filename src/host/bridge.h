#pragma once

#include <QFuture>
#include <QObject>
#include <QThreadPool>

namespace sorvint {
class Dispatcher;
}

namespace sorvint::host {

class PrintWindows;

// The object the pages reach as channel.objects.sorvint. invoke() takes the door's wire request
// ({"command", "args"}) and answers with its wire answer ({"result"} or {"error"}).
class Bridge : public QObject {
    Q_OBJECT
  public:
    Bridge(Dispatcher& dispatcher, PrintWindows& printWindows, QObject* parent = nullptr);
    ~Bridge() override;

    // The host's own command: runs on the window thread, where windows are made.
    QString openPrintWindow(const QString& request);

  public slots:
    // Engine commands run on a worker thread, one at a time in the order they came, so a long one
    // (a restore) never freezes the windows; the page gets its answer when the future is ready.
    QFuture<QString> invoke(const QString& request);

  private:
    Dispatcher& dispatcher_;
    PrintWindows& printWindows_;
    QThreadPool worker_;
};

} // namespace sorvint::host

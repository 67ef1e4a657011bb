#pragma once

#include <QFuture>
#include <QObject>
#include <QThreadPool>

namespace sorvint {
class Dispatcher;
}

namespace sorvint::host {

class ChosenFiles;
class PrintWindows;

// The object the pages reach as channel.objects.sorvint. invoke() takes the door's wire request
// ({"command", "args"}) and answers with its wire answer ({"result"} or {"error"}).
class Bridge : public QObject {
    Q_OBJECT
  public:
    Bridge(Dispatcher& dispatcher, PrintWindows& printWindows, ChosenFiles& chosenFiles,
           QObject* parent = nullptr);
    ~Bridge() override;

    // The host's own command: runs on the window thread, where windows are made.
    QString openPrintWindow(const QString& request);
    // The host's own read of a backup file the user chose or dropped: args [{uploadId, name, size}].
    // Answers true once the file is in the upload whole, false when the host was never handed a
    // file of that name and size (the page then sends it in pieces).
    QFuture<QString> readChosenFile(const std::string& request);

  public slots:
    // Engine commands run off the window's thread, so a long one never freezes the windows; the page
    // gets its answer when the future is ready. Writes run one at a time in the order they came;
    // reads run beside them (each on a read connection of its own), so a long write never holds up
    // what another window reads.
    QFuture<QString> invoke(const QString& request);

  private:
    Dispatcher& dispatcher_;
    PrintWindows& printWindows_;
    ChosenFiles& chosenFiles_;
    QThreadPool worker_; // writes
    QThreadPool reads_;
    QThreadPool reader_; // files read beside the commands, so the page can ask how far they are
};

} // namespace sorvint::host

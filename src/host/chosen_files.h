#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>

#include <string>

namespace sorvint {
class BackupJobs;
}

namespace sorvint::host {

// The files the user handed to a page through the host's own file chooser or by dropping them on a
// window. A page's File says only its name and size; the host reads such a file itself, by the path
// it learnt, so that a backup of hundreds of megabytes never crosses the bridge. A page can never
// name a path: it can only ask for a file the user gave.
class ChosenFiles {
  public:
    void remember(const QStringList& paths);

    // The path of the latest file handed over with that name and that size now, or "".
    QString find(const QString& name, qint64 size) const;

  private:
    mutable QMutex mutex_;
    QStringList paths_; // latest last
};

// Reads the file at `path` into an upload of the backup jobs, whole: a file that changes size or
// time while it is read, or cannot be read to its end, leaves nothing behind and throws with the
// message the page shows.
void readIntoUpload(const QString& path, BackupJobs& jobs, const std::string& uploadId);

} // namespace sorvint::host

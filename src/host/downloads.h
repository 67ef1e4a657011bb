#pragma once

#include <QObject>
#include <QSet>
#include <QString>

class QWebEngineDownloadRequest;
class QWebEngineProfile;

namespace sorvint::host {

// Files that pages hand out (backups, CSV exports, PDF documents) land in one folder, under a
// plain file name made from the name the page gave, never over a file that is already there.
class Downloads : public QObject {
    Q_OBJECT
  public:
    Downloads(QWebEngineProfile& profile, QString folder, QObject* parent = nullptr);

    const QString& folder() const { return folder_; }

    // A name the page gave, as a plain file name: no folders, no characters or names the system
    // reserves, never empty.
    static QString plainFileName(const QString& given);
    // <folder>/<name>, or "<base> (n)<ext>" when that is taken on disk or by a running download.
    QString freePath(const QString& name) const;

  signals:
    void started(const QString& path);
    void finished(const QString& path, bool ok);

  private:
    void onRequested(QWebEngineDownloadRequest* request);

    QString folder_;
    QSet<QString> running_;
};

// The user's Downloads folder.
QString userDownloadsFolder();

} // namespace sorvint::host

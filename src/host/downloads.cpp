/*
 * Names and places each download the web profile asks for. The page's suggested name is reduced to
 * a plain file name, and then it gets a path in the folder that no existing file and no running
 * download holds. That path stays in running_ from the request until the download finishes,
 * whether or not it succeeds. So two downloads started together under one name get "x.pdf" and "x
 * (1).pdf". started and finished both carry the final path.
 */
#include "downloads.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

namespace sorvint::host {

namespace {

bool reservedBySystem(const QString& name) {
    // Windows keeps these device names whatever the extension: "con.txt" is the console too.
    static const QRegularExpression reserved(QStringLiteral("^(con|prn|aux|nul|com[0-9]|lpt[0-9])$"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Only the text before the first dot is tested, trimmed: "CON .txt" gives "CON" and matches.
    return reserved.match(name.section('.', 0, 0).trimmed()).hasMatch();
}

constexpr int kMaxNameLength = 200;

} // namespace

Downloads::Downloads(QWebEngineProfile& profile, QString folder, QObject* parent)
    : QObject(parent), folder_(std::move(folder)) {
    connect(&profile, &QWebEngineProfile::downloadRequested, this, &Downloads::onRequested);
}

QString Downloads::plainFileName(const QString& given) {
    QString name = given;
    // Only the last part of a path counts: "../../x.pdf" and "a\\b.csv" keep their file name.
    name = name.mid(std::max(name.lastIndexOf('/'), name.lastIndexOf('\\')) + 1);
    QString out;
    for (QChar c : name) {
        const bool control = c.unicode() < 0x20 || c.unicode() == 0x7f;
        // Control characters and the characters Windows forbids in names each become an
        // underscore.
        out += control || QStringLiteral("<>:\"|?*").contains(c) ? QChar('_') : c;
    }
    // Leading dots hide a file (or climb a folder); trailing dots and spaces vanish on Windows.
    while (!out.isEmpty() && (out.front() == '.' || out.front() == ' '))
        out.remove(0, 1);
    while (!out.isEmpty() && (out.back() == '.' || out.back() == ' '))
        out.chop(1);
    if (out.size() > kMaxNameLength) {
        const int dot = out.lastIndexOf('.');
        // The extension is kept only when the dot is not the first character and the extension,
        // dot included, is at most 16 characters. For example, a 250-character name ending ".pdf"
        // becomes 196 characters plus ".pdf", exactly 200.
        const QString ext = dot > 0 && out.size() - dot <= 16 ? out.mid(dot) : QString();
        out = out.left(kMaxNameLength - ext.size()) + ext;
    }
    // A name that was only dots or spaces, such as "...", ends here as "download".
    if (out.isEmpty())
        return QStringLiteral("download");
    if (reservedBySystem(out))
        out.prepend('_');
    return out;
}

QString Downloads::freePath(const QString& name) const {
    const QDir dir(folder_);
    const int dot = name.lastIndexOf('.');
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    QString path = dir.filePath(name);
    // If "report.pdf" is taken, it tries "report (1).pdf", then "report (2).pdf", until one is
    // free both on disk and among running downloads.
    for (int n = 1; QFileInfo::exists(path) || running_.contains(path); ++n)
        path = dir.filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(ext));
    return path;
}

void Downloads::onRequested(QWebEngineDownloadRequest* request) {
    // The folder is made on every request, so downloads still land if it was removed meanwhile.
    QDir().mkpath(folder_);
    QString given = request->suggestedFileName();
    if (given.isEmpty())
        given = request->downloadFileName();
    const QString path = freePath(plainFileName(given));
    running_.insert(path);
    request->setDownloadDirectory(folder_);
    request->setDownloadFileName(QFileInfo(path).fileName());
    connect(request, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, request, path] {
        // The signal fires on any change of the flag; only the change to finished releases the
        // path.
        if (!request->isFinished())
            return;
        running_.remove(path);
        emit finished(path, request->state() == QWebEngineDownloadRequest::DownloadCompleted);
    });
    request->accept();
    emit started(path);
}

QString userDownloadsFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty())
        folder = QDir::home().filePath(QStringLiteral("Downloads"));
    return folder;
}

} // namespace sorvint::host

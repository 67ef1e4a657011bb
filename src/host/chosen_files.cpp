/*
 * Keeps a mutex-guarded list of up to 32 absolute paths the user handed over, newest last, because
 * remember() and find() can run on different threads. find() matches a page's name and size
 * against that list. readIntoUpload streams the matched file into a backup upload in 4 MiB pieces,
 * and it drops the partial upload before throwing on any failure.
 */
#include "chosen_files.h"

#include "common/errors.h"
#include "store/backup_jobs.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <vector>

namespace sorvint::host {

namespace {
constexpr int kKept = 32;
constexpr qint64 kReadBytes = qint64(4) << 20;
} // namespace

void ChosenFiles::remember(const QStringList& paths) {
    QMutexLocker lock(&mutex_);
    for (const QString& path : paths) {
        if (path.isEmpty())
            continue;
        const QString absolute = QFileInfo(path).absoluteFilePath();
        // Handing the same file again moves it to the end instead of listing it twice.
        paths_.removeAll(absolute);
        paths_.append(absolute);
    }
    // Past 32 entries, the oldest are dropped.
    while (paths_.size() > kKept)
        paths_.removeFirst();
}

QString ChosenFiles::find(const QString& name, qint64 size) const {
    QMutexLocker lock(&mutex_);
    // The search runs newest first. The size is read from disk now, so a file that has changed
    // size since it was chosen no longer matches.
    for (auto it = paths_.crbegin(); it != paths_.crend(); ++it) {
        const QFileInfo info(*it);
        if (info.fileName() == name && info.isFile() && info.size() == size)
            return *it;
    }
    return {};
}

void readIntoUpload(const QString& path, BackupJobs& jobs, const std::string& uploadId) {
    // The error is built by this lambda, which also drops the partial upload, so every throw
    // leaves no half upload behind.
    const auto changed = [&] {
        jobs.dropUpload(uploadId);
        return RefusedError("The backup file changed or could not be read to its end while it was being "
                            "read; nothing was changed: choose it again");
    };
    QFileInfo before(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw changed();
    std::vector<char> buffer(static_cast<std::size_t>(kReadBytes));
    qint64 total = 0;
    for (;;) {
        const qint64 got = file.read(buffer.data(), kReadBytes);
        if (got < 0)
            throw changed();
        if (got == 0)
            break;
        jobs.appendUpload(uploadId, std::string_view(buffer.data(), static_cast<std::size_t>(got)));
        total += got;
    }
    // A file replaced or written to while it was read would give half of each: refused instead.
    QFileInfo after(path);
    after.refresh();
    // For example, 10 MiB read from a 10 MiB file whose modified time then differs is still
    // refused.
    if (total != before.size() || after.size() != before.size() ||
        after.lastModified() != before.lastModified())
        throw changed();
}

} // namespace sorvint::host

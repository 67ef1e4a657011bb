#include "backup_jobs.h"

#include "../common/errors.h"
#include "../common/iso_moment.h"
#include "backup_file.h"
#include "checked_file.h"
#include "last_action.h"
#include "record_store.h"
#include "risky_steps.h"

#include <filesystem>
#include <fstream>
#include <optional>

namespace sorvint {

namespace fs = std::filesystem;

// A file of the work folder that goes away with the last job or upload holding it.
struct BackupJobs::WorkFile {
    fs::path path;
    explicit WorkFile(fs::path p) : path(std::move(p)) {}
    ~WorkFile() {
        std::error_code ec;
        fs::remove(path, ec);
    }
};

struct BackupJobs::Upload {
    std::shared_ptr<WorkFile> file;
    std::string fileName; // as the clerk chose it
    std::ofstream out;
    std::uint64_t size = 0; // as announced
    std::uint64_t received = 0;
    bool finished = false;
    // What the check found, kept so that the restore need not read the file through again: where
    // every record lies, and the prints that tell whether the bytes are still those.
    std::shared_ptr<const CheckedFile> checked;
};

namespace {

// A work file's bytes, read whole into memory that is not cleared first (it is all overwritten).
struct FileText {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    std::string_view view() const { return {bytes.get(), size}; }
};

FileText readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw StoreError("The backup file could not be read");
    FileText text;
    text.size = static_cast<std::size_t>(fs::file_size(path));
    text.bytes.reset(new char[text.size ? text.size : 1]);
    in.read(text.bytes.get(), static_cast<std::streamsize>(text.size));
    if (!in)
        throw StoreError("The backup file could not be read");
    return text;
}

Json infoJson(const std::string& uploadId, const BackupInfo& info) {
    Json members = Json::array();
    for (const auto& m : info.members)
        members.push_back({{"name", m.name}, {"isList", m.isList}, {"records", m.records}});
    return {{"uploadId", uploadId},    {"exportedAt", info.exportedAt}, {"school", info.school},
            {"records", info.records}, {"stores", info.members.size()}, {"members", members}};
}

// Restores an accepted upload's file into `store`, reading each record from the very bytes that
// were checked, or checking the whole file again when it is no longer those bytes.
RestoreResult restoreUploaded(RecordStore& store, const fs::path& path, const CheckedFile* checked,
                              RestoreMode mode, const RestoreListener& listener) {
    std::optional<CheckedFileReader> reader;
    if (checked) {
        try {
            reader.emplace(path.string(), checked->prints);
            if (!reader->unchanged())
                reader.reset();
        } catch (const FileChangedError&) {
            reader.reset();
        }
    }
    if (reader) {
        // The bytes are still those that were checked: each record is read from the file as it
        // is written, and each block is compared with its print again as it is read, so that a
        // file changed meanwhile undoes the restore rather than mixing two files.
        return restoreBackup(
            store, checked->backup,
            [&](const CheckedBackup::Span& span) { return reader->bytes(span.offset, span.size); }, mode,
            listener);
    }
    // The file is not the one that was checked: read whole and checked again.
    FileText text = readWhole(path);
    return restoreBackup(store, text.view(), mode, listener);
}

} // namespace

BackupJobs::BackupJobs(std::string dataDir, std::string dbPath, WriteBar& writeBar)
    : workDir_((fs::path(dataDir) / "backup-work").string()), dbPath_(std::move(dbPath)),
      writeBar_(writeBar) {
    // Work files left by an earlier run (a crash, a page left midway) are of no use any more. The
    // engine holds the data folder's lock by now, so no other copy of the program is using them.
    std::error_code ec;
    fs::remove_all(workDir_, ec);
}

std::shared_ptr<BackupJobs::WorkFile> BackupJobs::newFile(const std::string& kind, const std::string& id) {
    std::error_code ec;
    fs::create_directories(workDir_, ec);
    if (ec)
        throw StoreError("The work folder for backups cannot be made: " + ec.message());
    return std::make_shared<WorkFile>(fs::path(workDir_) / (kind + "-" + id + ".json"));
}

std::shared_ptr<BackupJobs::Upload> BackupJobs::findUpload(const std::string& id) {
    auto it = uploads_.find(id);
    if (it == uploads_.end())
        throw RefusedError("The backup file is no longer loaded: choose it again");
    return it->second;
}

// The file of a finished export.
std::shared_ptr<const BackupJobs::WorkFile> BackupJobs::exportedFile(const std::string& jobId) {
    Jobs::View job = jobs_.view(jobId);
    if (job.kind != "export" || job.state != "done")
        throw RefusedError("The backup file is not ready");
    return std::static_pointer_cast<const WorkFile>(job.hold);
}

std::string BackupJobs::beginUpload(const std::string& fileName, double size) {
    if (!fileName.ends_with(".json"))
        throw RefusedError("Select only the .json file");
    if (!(size >= 0) || size > static_cast<double>(kMaxUpload))
        throw RefusedError("The file is too large for a backup (more than 1 GB)");
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the last accepted file is still wanted; unfinished or refused uploads go.
    for (auto it = uploads_.begin(); it != uploads_.end();)
        it = it->first == acceptedUpload_ ? std::next(it) : uploads_.erase(it);
    std::string id = newJobId();
    auto up = std::make_shared<Upload>();
    up->file = newFile("upload", id);
    up->fileName = fileName;
    up->size = static_cast<std::uint64_t>(size);
    up->out.open(up->file->path, std::ios::binary | std::ios::trunc);
    if (!up->out)
        throw StoreError("The backup file cannot be stored in the data folder");
    uploads_[id] = up;
    return id;
}

void BackupJobs::appendUpload(const std::string& uploadId, std::string_view text) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto up = findUpload(uploadId);
    if (up->finished)
        throw RefusedError("This backup file has been read already");
    up->out.write(text.data(), static_cast<std::streamsize>(text.size()));
    up->received += text.size();
    if (!up->out || up->received > kMaxUpload) {
        uploads_.erase(uploadId);
        throw StoreError("The backup file could not be stored in the data folder (disk full?)");
    }
}

Json BackupJobs::finishUpload(const std::string& uploadId) {
    std::shared_ptr<Upload> up;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        up = findUpload(uploadId);
        if (up->finished)
            throw RefusedError("This backup file has been read already");
        up->out.close();
        up->finished = true;
    }
    try {
        auto checked = std::make_shared<CheckedFile>();
        if (auto file = checkPlainBackupFile(up->file->path.string())) {
            *checked = std::move(*file);
        } else {
            // Not a backup as it stands: the whole text is checked, which says why.
            FileText text = readWhole(up->file->path);
            checked->backup = checkBackup(text.view());
            checked->prints = FilePrints::of(text.view());
        }
        Json info = infoJson(uploadId, checked->backup.info);
        std::lock_guard<std::mutex> lock(mutex_);
        up->checked = std::move(checked);
        acceptedUpload_ = uploadId;
        for (auto it = uploads_.begin(); it != uploads_.end();)
            it = it->second->finished && it->first != uploadId ? uploads_.erase(it) : std::next(it);
        return info;
    } catch (...) {
        std::lock_guard<std::mutex> lock(mutex_);
        uploads_.erase(uploadId);
        throw;
    }
}

Json BackupJobs::uploadStatus(const std::string& uploadId) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto up = findUpload(uploadId);
    return {{"received", up->received}, {"size", up->size}};
}

void BackupJobs::dropUpload(const std::string& uploadId) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (uploadId != acceptedUpload_)
        uploads_.erase(uploadId);
}

std::string BackupJobs::startExport(std::vector<std::string> stores, std::string exportedAt,
                                    std::string fromPath) {
    auto file = newFile("export", newJobId());
    // A new export makes the files of finished earlier ones useless.
    Jobs::Start how{"export", "A backup is already being written", true, nullptr, file};
    return jobs_.start(std::move(how), [stores, exportedAt, dbPath = fromPath.empty() ? dbPath_ : fromPath,
                                        file](Jobs::Report& job) {
        // Reading only: the export neither waits for nor holds up the page's writes.
        RecordStore store(dbPath, RecordStore::Open::ReadOnly);
        std::string fileName;
        store.readTransaction([&] { // one snapshot: the file shows the data of one moment
            std::string school = backupSchoolName(store);
            fileName = backupFileName(school, exportedAt);
            std::ofstream out(file->path, std::ios::binary | std::ios::trunc);
            if (!out)
                throw StoreError("The backup file could not be written");
            writeBackup(store, stores, exportedAt, school, out, [&](std::size_t i, const std::string& name) {
                job.tell({{"event", "store"}, {"index", i}, {"total", stores.size()}, {"store", name}});
            });
        });
        return Json{{"fileName", fileName}, {"size", fs::file_size(file->path)}};
    });
}

std::string BackupJobs::startRestore(const std::string& uploadId, RestoreMode mode, std::string snapshotsDir,
                                     std::chrono::system_clock::time_point at) {
    std::shared_ptr<WorkFile> file;
    std::shared_ptr<const CheckedFile> checked;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto up = findUpload(uploadId);
        if (!up->finished)
            throw RefusedError("The backup file has not been read completely");
        file = up->file;
        checked = up->checked;
    }
    // A restore replaces what writes meanwhile would save: they are refused from before this
    // command answers until its transaction has ended.
    Jobs::Start how{"restore", "A restore is already running", false, &writeBar_, file};
    return jobs_.start(std::move(how), [file, checked, mode, dbPath = dbPath_, hook = restoreStartHook_,
                                        snapshotsDir = std::move(snapshotsDir), at](Jobs::Report& job) {
        if (hook)
            hook();
        auto connection = std::make_shared<RecordStore>(dbPath);
        RecordStore& store = *connection;
        const std::string modeName = mode == RestoreMode::Merge ? "Merge" : "Replace All";
        const std::string before =
            snapshotBefore(store, snapshotsDir, "Before restore (" + modeName + ")", at);
        // The whole restore is one transaction: pages that would not fit the default cache are
        // written out to the log and written again when they change once more. Pages read while
        // clearing are not mapped into memory, which would hold them all at once.
        store.exec("PRAGMA cache_size=-32768");
        store.exec("PRAGMA mmap_size=0");
        // Where the SQLite library zeroes every freed page (some builds do by default), clearing
        // the stores would write out a page of zeros for each page of photos before the restored
        // records are written into the same pages. Freed pages are zeroed only where that costs no
        // extra write; the restored records then overwrite them as the pages are used again.
        store.exec("PRAGMA secure_delete=FAST");
        // The log is copied into the store file after the restore has been reported: it is safe
        // on disk once committed, and nobody need wait for the copy.
        store.exec("PRAGMA wal_autocheckpoint=0");
        job.afterwards([connection] {
            try {
                connection->exec("PRAGMA wal_checkpoint(PASSIVE)");
            } catch (const std::exception&) {
                // The next write's own checkpoint does it then.
            }
        });
        RestoreListener listener;
        listener.clearing = [&](std::size_t i, const std::string& name) {
            job.tell({{"event", "clearing"}, {"index", i}, {"total", storeSchema().size()}, {"store", name}});
        };
        listener.cleared = [&] { job.tell({{"event", "cleared"}}); };
        listener.storeStarted = [&](std::size_t i, std::size_t total, const std::string& name) {
            job.tell({{"event", "storeStarted"}, {"index", i}, {"total", total}, {"store", name}});
        };
        listener.storeDone = [&](std::size_t i, std::size_t total, const StoreOutcome& o) {
            job.tell({{"event", "storeDone"},
                      {"index", i},
                      {"total", total},
                      {"store", o.name},
                      {"skipped", o.skipped},
                      {"written", o.written},
                      {"failed", o.failed}});
        };
        RestoreResult r;
        ActionUndo undo;
        store.transaction([&] {
            r = restoreUploaded(store, file->path, checked.get(), mode, listener);
            undo = keepSnapshotAction(store, "Restore (" + modeName + ")", isoMoment(at), before);
        });
        return Json{{"written", r.written}, {"failed", r.failed}, {"undo", undoJson(undo)}};
    });
}

Json BackupJobs::exportPiece(const std::string& jobId, std::uint64_t offset) {
    auto file = exportedFile(jobId);
    const std::uint64_t size = fs::file_size(file->path);
    if (offset > size)
        throw RefusedError("Offset past the end of the backup file");
    std::ifstream in(file->path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::string text(static_cast<std::size_t>(std::min<std::uint64_t>(kPieceSize, size - offset)), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (!in)
        throw StoreError("The backup file could not be read");
    if (offset + text.size() < size) {
        // Never end inside a character: the piece travels as text.
        std::size_t lead = text.size();
        while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80)
            --lead;
        if (lead > 0) {
            unsigned char c = static_cast<unsigned char>(text[lead - 1]);
            std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            if (lead - 1 + len > text.size())
                text.resize(lead - 1);
        }
    }
    const std::uint64_t next = offset + text.size();
    return {{"text", std::move(text)}, {"next", next}, {"size", size}};
}

std::string BackupJobs::restoreUploadInto(const std::string& uploadId, RecordStore& store) {
    std::shared_ptr<Upload> up;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        up = findUpload(uploadId);
        if (!up->finished || !up->checked)
            throw RefusedError("The backup file has not been read completely");
    }
    restoreUploaded(store, up->file->path, up->checked.get(), RestoreMode::Replace, {});
    return up->fileName;
}

BackupJobs::ExportFile BackupJobs::exportFile(const std::string& jobId) {
    auto file = exportedFile(jobId);
    ExportFile out;
    out.path = file->path.string();
    out.fileName = jobs_.view(jobId).result.value("fileName", std::string());
    out.size = fs::file_size(file->path);
    out.hold = file;
    return out;
}

} // namespace sorvint

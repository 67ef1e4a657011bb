#include "app_scheme.h"

#include "print_windows.h"

#include "api/engine.h"
#include "api/photo_route.h"
#include "api/web_assets.h"
#include "store/backup_jobs.h"

#include <QBuffer>
#include <QFile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace sorvint::host {

namespace {

void reply(QWebEngineUrlRequestJob* job, const QByteArray& contentType, const QByteArray& bytes) {
    // The job owns the buffer, so the bytes stay readable for as long as the web view reads them.
    auto* buffer = new QBuffer(job);
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    job->reply(contentType, buffer);
}

// A work file read by the web view; it stays on disk for as long as this is open.
class HeldFile : public QFile {
  public:
    HeldFile(const QString& path, std::shared_ptr<const void> hold, QObject* parent)
        : QFile(path, parent), hold_(std::move(hold)) {}

  private:
    std::shared_ptr<const void> hold_;
};

const QString kBackupFilePath = QStringLiteral("api/backup-file/");

} // namespace

void registerAppScheme() {
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
    // Secure: the pages need a secure context (storage, crypto, blob downloads) as they would
    // have over https.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl appUrl(const QString& path) {
    QUrl url;
    url.setScheme(kScheme);
    url.setHost(kAppHost);
    url.setPath("/" + path);
    return url;
}

QUrl printDocumentUrl(const QString& label) {
    QUrl url;
    url.setScheme(kScheme);
    url.setHost(kPrintHost);
    url.setPath("/" + label);
    return url;
}

AppSchemeHandler::AppSchemeHandler(Engine& engine, PrintWindows& printWindows, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), engine_(engine), printWindows_(printWindows) {}

void AppSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    if (job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QUrl url = job->requestUrl();
    const QString path = url.path().mid(1);
    if (url.host() == kAppHost)
        answerApp(job, path);
    else if (url.host() == kPrintHost)
        answerPrint(job, path);
    else
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
}

void AppSchemeHandler::answerApp(QWebEngineUrlRequestJob* job, const QString& path) {
    if (path.startsWith(kBackupFilePath)) {
        answerBackupFile(job, path.mid(kBackupFilePath.size()));
        return;
    }
    std::string served = path.isEmpty() ? std::string("index.html") : path.toStdString();
    if (auto id = photoIdOfPath(served)) {
        auto image = studentPhotoImage(engine_, *id);
        if (!image) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        reply(job, QByteArray::fromStdString(image->mimeType), QByteArray::fromStdString(image->bytes));
        return;
    }
    const WebAsset* asset = findWebAsset(served);
    if (!asset) {
        // A page that cannot be found gets the program's own page, with the frame and a way back,
        // never the web view's error page, which has neither.
        const WebAsset* page = notFoundPageFor(served);
        if (!page) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        asset = page;
        served = std::string(page->path);
    }
    // The asset bytes live in the executable for its whole run: no copy needed.
    reply(job, QByteArray::fromStdString(mimeTypeFor(served)),
          QByteArray::fromRawData(asset->bytes.data(), static_cast<qsizetype>(asset->bytes.size())));
}

void AppSchemeHandler::answerBackupFile(QWebEngineUrlRequestJob* job, const QString& jobId) {
    BackupJobs::ExportFile file;
    try {
        file = engine_.backupJobs().exportFile(jobId.toStdString());
    } catch (const std::exception&) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto* device = new HeldFile(QString::fromStdString(file.path), file.hold, job);
    if (!device->open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
        return;
    }
    // Read from disk as the web view takes it; the job is forgotten now, its file once read.
    engine_.backupJobs().discard(jobId.toStdString());
    job->reply("application/json", device);
}

void AppSchemeHandler::answerPrint(QWebEngineUrlRequestJob* job, const QString& label) {
    auto document = printWindows_.servedDocument(label);
    if (!document) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    reply(job, "text/html; charset=utf-8", *document);
}

} // namespace sorvint::host

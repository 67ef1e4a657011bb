/*
 * Routes each wire request from the pages to the place that answers it. open_print_window is
 * answered at once on the calling thread. read_chosen_file is checked here and then read on a
 * one-thread file pool. Every other request goes to the dispatcher: commands it lists as reads run
 * on a pool of four threads, and everything else, including unknown or unparsable requests, runs
 * on a one-thread pool, so writes run one at a time in arrival order. Off-thread answers travel
 * through a shared QPromise whose future is returned at once, and the destructor waits for all
 * three pools before the members the jobs use go away.
 */
#include "bridge.h"

#include "chosen_files.h"
#include "print_windows.h"

#include "api/dispatcher.h"
#include "common/errors.h"
#include "common/json_depth.h"
#include "store/backup_jobs.h"

#include <QPromise>

#include <memory>

namespace sorvint::host {

namespace {

const char kOpenPrintWindow[] = "open_print_window";
const char kReadChosenFile[] = "read_chosen_file";

QString answerText(const Json& body) {
    // An indent of -1 gives compact text; the replace handler swaps bad UTF-8 for the replacement
    // character instead of throwing, so even an error message with broken bytes still becomes an
    // answer.
    return QString::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QString errorText(const std::string& message) {
    return answerText(Json{{"error", message}});
}

} // namespace

Bridge::Bridge(Dispatcher& dispatcher, PrintWindows& printWindows, ChosenFiles& chosenFiles, QObject* parent)
    : QObject(parent), dispatcher_(dispatcher), printWindows_(printWindows), chosenFiles_(chosenFiles) {
    // One thread, so non-read commands never overlap and keep the order they were started in.
    worker_.setMaxThreadCount(1);
    reads_.setMaxThreadCount(4);
    // One thread: chosen files are read one after another, apart from both command pools.
    reader_.setMaxThreadCount(1);
}

Bridge::~Bridge() {
    reader_.waitForDone();
    reads_.waitForDone();
    worker_.waitForDone();
}

QFuture<QString> Bridge::invoke(const QString& request) {
    const std::string text = request.toStdString();
    // A request nested too deep goes to the door, which refuses it, unparsed here.
    const Json parsed = jsonNesting(text) > kMaxJsonDepth ? Json() : Json::parse(text, nullptr, false);
    // value() is only asked of an object, because nlohmann's value() throws on other types.
    if (parsed.is_object() && parsed.value("command", Json()) == kOpenPrintWindow)
        return QtFuture::makeReadyFuture(openPrintWindow(request));
    if (parsed.is_object() && parsed.value("command", Json()) == kReadChosenFile)
        return readChosenFile(text);

    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> future = promise->future();
    promise->start();
    // An absent or non-string command stays null and still goes to the dispatcher, which gives the
    // error answer.
    const Json command = parsed.is_object() ? parsed.value("command", Json()) : Json();
    // A command the dispatcher does not know counts as a write and goes to the one-thread pool.
    const bool read = command.is_string() && dispatcher_.has(command.get<std::string>()) &&
                      dispatcher_.access(command.get<std::string>()) == Access::Read;
    (read ? reads_ : worker_).start([this, promise, text] {
        promise->addResult(QString::fromStdString(dispatcher_.invokeWire(text).body));
        promise->finish();
    });
    return future;
}

QFuture<QString> Bridge::readChosenFile(const std::string& request) {
    const Json parsed = Json::parse(request, nullptr, false);
    const Json args = parsed.is_object() ? parsed.value("args", Json::array()) : Json();
    // Only the first argument is looked at; any further ones are ignored.
    const Json file = args.is_array() && !args.empty() ? args[0] : Json();
    if (!file.is_object() || !file.value("uploadId", Json()).is_string() ||
        !file.value("name", Json()).is_string() || !file.value("size", Json()).is_number())
        return QtFuture::makeReadyFuture(errorText(
            std::string(kReadChosenFile) + ": needs one argument record with uploadId, name and size"));
    const QString path = chosenFiles_.find(QString::fromStdString(file["name"].get<std::string>()),
                                           file["size"].get<qint64>());
    // An empty path means no remembered file has this name and size now, so the answer is false,
    // not an error.
    if (path.isEmpty())
        return QtFuture::makeReadyFuture(answerText(Json{{"result", false}}));
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> future = promise->future();
    promise->start();
    // The jobs are captured by reference; the destructor waits on reader_ before the members go
    // away.
    BackupJobs& jobs = dispatcher_.engine().backupJobs();
    const std::string uploadId = file["uploadId"].get<std::string>();
    reader_.start([promise, path, &jobs, uploadId] {
        QString answer;
        // Every std::exception becomes an error answer, so the future is always finished.
        try {
            readIntoUpload(path, jobs, uploadId);
            answer = answerText(Json{{"result", true}});
        } catch (const std::exception& e) {
            answer = errorText(e.what());
        }
        promise->addResult(answer);
        promise->finish();
    });
    return future;
}

QString Bridge::openPrintWindow(const QString& request) {
    const std::string text = request.toStdString();
    // The depth check is repeated because this method is public and may be called without
    // invoke().
    const Json parsed = jsonNesting(text) > kMaxJsonDepth ? Json() : Json::parse(text, nullptr, false);
    const Json args = parsed.is_object() ? parsed.value("args", Json::array()) : Json();
    const std::string prefix = std::string(kOpenPrintWindow) + ": ";
    if (!args.is_array() || args.empty() || !args[0].is_object())
        return errorText(prefix + "needs one argument record with the field html");
    auto html = args[0].find("html");
    if (html == args[0].end())
        return errorText(prefix + "the argument record has no field html");
    if (!html->is_string())
        return errorText(prefix + "html must be a text");
    // get_ref reads the stored string in place, so the only copy made is the QByteArray.
    const std::string& document = html->get_ref<const std::string&>();
    const QString error =
        printWindows_.open(QByteArray(document.data(), static_cast<qsizetype>(document.size())));
    // An empty error text from the print windows means the window opened.
    if (!error.isEmpty())
        return errorText(error.toStdString());
    // Success is a null result.
    return answerText(Json{{"result", nullptr}});
}

} // namespace sorvint::host

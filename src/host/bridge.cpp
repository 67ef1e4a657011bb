#include "bridge.h"

#include "print_windows.h"

#include "api/dispatcher.h"
#include "common/json_depth.h"

#include <QPromise>

#include <memory>

namespace sorvint::host {

namespace {

const char kOpenPrintWindow[] = "open_print_window";

QString answerText(const Json& body) {
    return QString::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QString errorText(const std::string& message) {
    return answerText(Json{{"error", message}});
}

} // namespace

Bridge::Bridge(Dispatcher& dispatcher, PrintWindows& printWindows, QObject* parent)
    : QObject(parent), dispatcher_(dispatcher), printWindows_(printWindows) {
    worker_.setMaxThreadCount(1);
}

Bridge::~Bridge() {
    worker_.waitForDone();
}

QFuture<QString> Bridge::invoke(const QString& request) {
    const std::string text = request.toStdString();
    // A request nested too deep goes to the door, which refuses it, unparsed here.
    const Json parsed = jsonNesting(text) > kMaxJsonDepth ? Json() : Json::parse(text, nullptr, false);
    if (parsed.is_object() && parsed.value("command", Json()) == kOpenPrintWindow)
        return QtFuture::makeReadyFuture(openPrintWindow(request));

    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> future = promise->future();
    promise->start();
    worker_.start([this, promise, text] {
        promise->addResult(QString::fromStdString(dispatcher_.invokeWire(text).body));
        promise->finish();
    });
    return future;
}

QString Bridge::openPrintWindow(const QString& request) {
    const std::string text = request.toStdString();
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
    const std::string& document = html->get_ref<const std::string&>();
    const QString error =
        printWindows_.open(QByteArray(document.data(), static_cast<qsizetype>(document.size())));
    if (!error.isEmpty())
        return errorText(error.toStdString());
    return answerText(Json{{"result", nullptr}});
}

} // namespace sorvint::host

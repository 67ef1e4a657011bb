#pragma once

// Running script in a page of the desktop host and waiting for its value (host tests, host bench).

#include "common/json.h"

#include <QEventLoop>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>

#include <memory>
#include <utility>

namespace sorvint::host {

constexpr int kScriptWait = 60000;

// Runs a script and waits for its value.
inline QVariant evalJs(QWebEnginePage* page, const QString& script) {
    auto state = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    page->runJavaScript(script, [state](const QVariant& v) { *state = {true, v}; });
    if (!QTest::qWaitFor([&] { return state->first; }, kScriptWait))
        qWarning() << "script gave no answer:" << script.left(200);
    return state->second;
}

// True once the page shown has finished its start-up: every page says so the same way (startPage in
// frame.js sets the body's data-ready).
inline bool pageIsReady(QWebEnginePage* page) {
    return evalJs(page, "!!document.body && document.body.dataset.ready === '1'").toBool();
}

// Runs an expression that may give a promise; returns {"ok": value} or {"err": message}. Waits
// with the program's own event loop running freely (qWaitFor naps between rounds of events, which
// would add its naps to every trip through the bridge).
inline Json awaitJs(QWebEnginePage* page, const QString& expression) {
    page->runJavaScript("window.__answer = null; Promise.resolve().then(function () { return (" + expression +
                        "); }).then(function (v) { window.__answer = JSON.stringify({ ok: v === undefined ? "
                        "null : v }); }, function (e) { window.__answer = JSON.stringify({ err: String(e && "
                        "e.message || e) }); }); 0");
    // A poll still under way when the wait ends answers later: it must find nothing of this call.
    auto answer = std::make_shared<Json>(Json{{"err", "no answer"}});
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [page, answer, waiting] {
        page->runJavaScript("window.__answer", [answer, waiting](const QVariant& v) {
            if (waiting && v.typeId() == QMetaType::QString) {
                *answer = Json::parse(v.toString().toStdString());
                waiting->quit();
            }
        });
    });
    poll.start(20);
    QTimer::singleShot(kScriptWait, &loop, &QEventLoop::quit);
    loop.exec();
    return *answer;
}

} // namespace sorvint::host

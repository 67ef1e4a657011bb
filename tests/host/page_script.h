#pragma once

// Running script in a page of the desktop host and waiting for its value (host tests, host bench).

#include "store/json.h"

#include <QTest>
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

// Runs an expression that may give a promise; returns {"ok": value} or {"err": message}.
inline Json awaitJs(QWebEnginePage* page, const QString& expression) {
    evalJs(page, "window.__answer = null; Promise.resolve().then(function () { return (" + expression +
                     "); }).then(function (v) { window.__answer = JSON.stringify({ ok: v === undefined ? "
                     "null : v }); }, function (e) { window.__answer = JSON.stringify({ err: String(e && "
                     "e.message || e) }); }); 0");
    QVariant answer;
    (void)QTest::qWaitFor(
        [&] {
            answer = evalJs(page, "window.__answer");
            return answer.typeId() == QMetaType::QString;
        },
        kScriptWait);
    if (answer.typeId() != QMetaType::QString)
        return Json{{"err", "no answer"}};
    return Json::parse(answer.toString().toStdString());
}

} // namespace sorvint::host

#pragma once

#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace sorvint::bench {

// Waits with the program's own event loop running freely, as it runs in use. QTest::qWaitFor naps
// 10 ms between rounds of events, and a page load is a long chain of such rounds: waited that way a
// print window of two lines took 2.2 s to load instead of 0.2 s. Whether done() holds at the end.
inline bool runUntil(const std::function<bool()>& done, int timeoutMs) {
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(5);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

} // namespace sorvint::bench

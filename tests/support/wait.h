// Waiting for a condition while the event loop runs, for tests that need Qt's events.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

namespace zvtest {

// Lets events run (deferred deletions included) until the condition holds or time runs out.
template <typename Condition> bool WaitFor(Condition condition, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qSleep(1);
    }
    return true;
}

} // namespace zvtest

// Work started and not awaited: it runs to its end, and a failure ends in a
// diagnostic line of the caller's area instead of vanishing with the task.

#include "common/diagnostic_categories.h"
#include "enums/errors.h"
#include "platform/detached_task.h"
#include "platform/diagnostics.h"

#include <QTest>
#include <QTimer>

#include <qcorotimer.h>

#include <chrono>

namespace {
QCoro::Task<int> later(int value, bool fail, bool *ended)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(std::chrono::milliseconds(10));
    co_await timer;
    *ended = true;
    if (fail)
        throw StateError(QStringLiteral("the book is gone"));
    co_return value;
}

QCoro::Task<void> failingAtOnce()
{
    throw ArgumentError(QStringLiteral("no table"));
    co_return;
}
}

class TestDetachedTask : public QObject {
    Q_OBJECT
private:
    QStringList _lines;

private Q_SLOTS:
    void init()
    {
        _lines.clear();
        enableDiagnostics({"vmk.home"});
        setDiagnosticSink([this](const QString &line) { _lines << line; });
    }
    void cleanup() { setDiagnosticSink({}); }

    void workRunsToItsEndAndFailuresAreWritten_data()
    {
        QTest::addColumn<bool>("fail");
        QTest::newRow("succeeds") << false;
        QTest::newRow("fails") << true;
    }
    void workRunsToItsEndAndFailuresAreWritten()
    {
        QFETCH(bool, fail);
        bool ended = false;
        startDetached(later(7, fail, &ended), vmkHome(), QStringLiteral("Error getting books "));
        QVERIFY(!ended);
        QTRY_VERIFY(ended);
        // The line, if any, is written as the work ends, in the same turn.
        QCOMPARE(_lines,
                 fail ? QStringList{QStringLiteral("Error getting books Bad state: the book is gone")} : QStringList());
    }

    void aFailureBeforeTheFirstSuspensionIsWrittenToo()
    {
        startDetached(failingAtOnce(), vmkHome(), QStringLiteral("syncBook error: "));
        QCOMPARE(_lines, QStringList{QStringLiteral("syncBook error: Invalid argument: no table")});
    }

    void theLineKeepsToItsCategory()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("vmk.home.debug=false\nvmk.sync.debug=true"));
        startDetached(failingAtOnce(), vmkHome(), QStringLiteral("syncBook error: "));
        QVERIFY(_lines.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDetachedTask)
#include "tst_detached_task.moc"

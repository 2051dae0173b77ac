// An answer the client must refuse, at the real limit of 512 MiB: the sample
// server's answer without end, and a whole answer of 520 MiB sent without a length.
// For each: the time until the client has refused it, the peak memory of the
// process while it did (above what it held before), and the longest the UI
// thread's event loop went without turning (a 1 ms timer runs throughout). Beside
// them the limit itself: the bytes of one answer at the limit, written once into
// one buffer.
//
//   bench_answer_limit [MiB]   (default: the client's limit, 512)
//
// Each answer is refused in a process of its own (the program runs itself), so
// that no figure counts memory an earlier one left to the allocator.

#include "platform/diagnostics.h"
#include "services/gzip_interceptor.h"
#include "services/service.h"
#include "services/sync_request.h"

#include "exchange_fields.h"
#include "sample_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <qcorotask.h>

#include <algorithm>
#include <cstdio>

namespace {

// A figure of /proc/self/status in KiB: VmRSS, the resident memory, or VmHWM, its
// peak (writing 5 to clear_refs starts that afresh).
qint64 statusKiB(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

void restartPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

struct Run
{
    qint64 ms = 0;
    qint64 peakAboveKiB = 0;
    qint64 longestGapMs = 0;
    QString outcome;
};

// The longest time between two turns of the event loop while it runs.
class GapWatch
{
public:
    GapWatch()
    {
        _timer.setTimerType(Qt::PreciseTimer);
        _timer.setInterval(1);
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            const qint64 now = _clock.elapsed();
            _longest = std::max(_longest, now - _last);
            _last = now;
        });
        _clock.start();
        _timer.start();
    }
    qint64 longest()
    {
        const qint64 now = _clock.elapsed();
        return std::max(_longest, now - _last);
    }

private:
    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _last = 0;
    qint64 _longest = 0;
};

QCoro::Task<void> exchange(QJsonObject *answer, bool *done)
{
    const QString responses = QStringLiteral("responses");
    const QList<SyncRequest> texts{SyncRequest(responses, ExchangeFields::of(responses))};
    *answer = co_await Service::instance().sync(false, texts);
    *done = true;
}

// One sync of every text, on a real event loop until it has ended.
QJsonObject syncTexts()
{
    QJsonObject answer;
    bool done = false;
    auto running = exchange(&answer, &done);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done)
            loop.quit();
    });
    poll.start(5);
    if (!done)
        loop.exec();
    return answer;
}

Run refuse(SampleServer &server, const QString &fault)
{
    QString errors;
    setDiagnosticSink([&errors](const QString &line) {
        if (line.startsWith(QStringLiteral("sync response error: ")))
            errors += line;
    });
    // One ordinary answer first: the client's first request also loads the system's
    // certificates, which is not what is measured here.
    if (syncTexts().isEmpty())
        qFatal("the sample server did not answer: %s", qPrintable(errors));
    SampleServer::Fault staged;
    staged.fault = fault;
    if (!server.setFault(staged))
        qFatal("cannot stage %s", qPrintable(fault));

    const qint64 before = statusKiB("VmRSS");
    restartPeak();
    Run run;
    QJsonObject answer;
    {
        GapWatch gaps;
        QElapsedTimer clock;
        clock.start();
        answer = syncTexts();
        run.ms = clock.elapsed();
        run.longestGapMs = gaps.longest();
    }
    run.peakAboveKiB = statusKiB("VmHWM") - before;
    run.outcome = answer.isEmpty() ? errors : QStringLiteral("accepted (!)");
    setDiagnosticSink({});
    server.clearFault();
    return run;
}

Run plainLimit(qsizetype limit)
{
    const qint64 before = statusKiB("VmRSS");
    restartPeak();
    QElapsedTimer clock;
    clock.start();
    Run run;
    {
        QByteArray once(limit, '0');
        run.ms = clock.elapsed();
        run.peakAboveKiB = statusKiB("VmHWM") - before;
        run.outcome = QString::number(once.size() / (1024 * 1024)) + QStringLiteral(" MiB held");
    }
    return run;
}

void print(const char *what, const Run &run)
{
    std::printf("  %-44s %7lld ms   peak +%5lld MiB   longest UI gap %5lld ms   %s\n", what,
                static_cast<long long>(run.ms), static_cast<long long>(run.peakAboveKiB / 1024),
                static_cast<long long>(run.longestGapMs), qPrintable(run.outcome));
}

}

// One figure, in this process: "endless", "oversized" or "plain".
int measure(const QString &what, qsizetype limit)
{
    if (what == QLatin1String("plain")) {
        print("plain: the limit's bytes written once", plainLimit(limit));
        return 0;
    }
    QTemporaryDir documents;
    qputenv("VMK_DOCUMENTS_DIR", documents.path().toUtf8());
    SampleServer server;
    if (!server.isRunning())
        qFatal("%s", qPrintable(server.errorString()));
    server.useForApp();
    Service::instance().setMaxAnswerSize(limit);
    if (what == QLatin1String("endless"))
        print("answer without end (gzip, never final)", refuse(server, what));
    else
        print("answer of 520 MiB without a length (gzip)", refuse(server, what));
    Service::instance().clearConnectionCache();
    return 0;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const QStringList arguments = app.arguments();
    const qsizetype limit = arguments.size() > 1 ? qsizetype(arguments.at(1).toLongLong()) * 1024 * 1024
                                                 : GzipInterceptor::maxInflatedSize;
    if (arguments.size() > 2)
        return measure(arguments.at(2), limit);

    std::printf("answers refused at the client's limit of %lld MiB (sample server on loopback TLS)\n",
                static_cast<long long>(limit / (1024 * 1024)));
    std::fflush(stdout);
    for (const char *what : {"endless", "oversized", "plain"}) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(QCoreApplication::applicationFilePath(),
                  {QString::number(limit / (1024 * 1024)), QString::fromLatin1(what)});
        if (!run.waitForFinished(-1) || run.exitCode() != 0)
            return 1;
    }
    return 0;
}

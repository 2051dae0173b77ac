/*
 * Runs the sample content server as a child process for tests. The constructor copies a sample
 * database into a temporary folder, creates an empty control file, and starts the server on port
 * 0. It then reads the server's standard output until a listening line gives the real port; any
 * failure leaves a message in errorString() and isRunning() false. Tests then steer the server
 * through the control file (a fault plan and page size, rewritten whole on each change), read the
 * requests it logged as JSON lines, and change the copied database through the admin binary.
 * useForApp points the app at this server through environment variables, and stop() or the
 * destructor ends the process.
 */
#include "sample_server.h"

#include "vmk_build_settings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>

namespace {
// This limit applies separately to starting the process and to waiting for the listening line.
constexpr int startTimeoutMs = 15000;
}

QString SampleServer::serverBinary() { return QStringLiteral(VMK_CONTENT_SERVER_BINARY); }
QString SampleServer::adminBinary() { return QStringLiteral(VMK_CONTENT_ADMIN_BINARY); }
QString SampleServer::sampleDatabase() { return QStringLiteral(VMK_SAMPLE_CONTENT_DIR "/content.db"); }
QString SampleServer::bigSampleDatabase() { return QStringLiteral(VMK_SAMPLE_CONTENT_DIR "/content-big.db"); }
QString SampleServer::caFile() { return QStringLiteral(VMK_SAMPLE_CONTENT_DIR "/certs/ca.crt"); }
QString SampleServer::signingConstant() { return QStringLiteral(VMK_DEFAULT_SIGNING_CONSTANT); }
QString SampleServer::gValue() { return QStringLiteral(VMK_DEFAULT_G_VALUE); }

SampleServer::SampleServer()
    : SampleServer(Options())
{
}

SampleServer::SampleServer(const Options &options)
{
    if (!_dir.isValid()) {
        _error = QStringLiteral("no temporary folder");
        return;
    }
    // An explicit database wins, then the big sample, then the default one.
    const QString source = !options.database.isEmpty() ? options.database
        : options.bigBook                               ? bigSampleDatabase()
                                                        : sampleDatabase();
    // QFile::copy does not overwrite an existing file, and the temporary folder is new, so this
    // fails on a missing or unreadable source.
    if (!QFile::copy(source, databasePath())) {
        _error = QStringLiteral("cannot copy %1 (is the sample content built?)").arg(source);
        return;
    }
    // The copy keeps the source's read-only mode when it comes from a read-only place.
    QFile::setPermissions(databasePath(), QFile::ReadOwner | QFile::WriteOwner);
    // Empty until a test sets a plan, so that a fault given on the command line holds.
    QFile control(_dir.filePath(QStringLiteral("control.json")));
    control.open(QIODevice::WriteOnly);

    const QString certificates = QStringLiteral(VMK_SAMPLE_CONTENT_DIR "/certs/");
    // Port 0 is passed and the actual port is read back from the server's output below.
    QStringList arguments {
        QStringLiteral("--db"), databasePath(),
        QStringLiteral("--cert"), certificates + QStringLiteral("server.crt"),
        QStringLiteral("--key"), certificates + QStringLiteral("server.key"),
        QStringLiteral("--port"), QStringLiteral("0"),
        QStringLiteral("--control"), _dir.filePath(QStringLiteral("control.json")),
        QStringLiteral("--request-log"), _dir.filePath(QStringLiteral("requests.jsonl")),
        QStringLiteral("--parent-pid"), QString::number(QCoreApplication::applicationPid()),
    };
    arguments += options.extraArguments;
    _process.setProgram(serverBinary());
    _process.setArguments(arguments);
    _process.start();
    if (!_process.waitForStarted(startTimeoutMs)) {
        _error = QStringLiteral("cannot start %1: %2").arg(serverBinary(), _process.errorString());
        return;
    }

    static const QRegularExpression listening(QStringLiteral("^listening on 127\\.0\\.0\\.1:(\\d+)"));
    QByteArray output;
    const QDeadlineTimer deadline(startTimeoutMs);
    // The loop ends on a found port, an expired deadline or a server that exited. Output
    // accumulates because the line may arrive in pieces.
    while (_port == 0 && !deadline.hasExpired()) {
        if (_process.state() != QProcess::Running)
            break;
        // qMax keeps each wait at least 1 ms as the deadline runs out.
        _process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        output += _process.readAllStandardOutput();
        // The pattern is anchored to the start of all output read so far, so the listening line
        // must come first.
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(output));
        if (match.hasMatch())
            _port = quint16(match.captured(1).toUInt());
    }
    if (_port == 0) {
        // A brief wait lets a server that exited leave its standard error for log().
        _process.waitForFinished(500);
        _error = QStringLiteral("the server did not start listening: %1").arg(log());
        stop();
    }
}

SampleServer::~SampleServer()
{
    stop();
}

void SampleServer::stop()
{
    if (_process.state() == QProcess::NotRunning)
        return;
    // terminate asks first; kill follows only if the process is still running 5 s later.
    _process.terminate();
    if (!_process.waitForFinished(5000)) {
        _process.kill();
        _process.waitForFinished(5000);
    }
}

bool SampleServer::isRunning() const
{
    // Both a learned port and a live process are required, so a server that exited after starting
    // reports false.
    return _port != 0 && _process.state() == QProcess::Running;
}

QString SampleServer::errorString() const
{
    return _error;
}

QString SampleServer::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(_port);
}

QString SampleServer::databasePath() const
{
    return _dir.filePath(QStringLiteral("content.db"));
}

void SampleServer::useForApp() const
{
    // qputenv changes this process's environment, so only code that reads these variables after
    // this call sees them.
    qputenv("VMK_CONTENT_HOST", host().toUtf8());
    qputenv("VMK_CONTENT_CA_FILE", caFile().toUtf8());
    qputenv("VMK_SIGNING_CONSTANT", signingConstant().toUtf8());
    qputenv("VMK_G_VALUE", gValue().toUtf8());
}

bool SampleServer::writeControl()
{
    // The fault fields and page_size are written every time. code and size are added only when
    // set, with 0 and negative values meaning unset.
    QJsonObject control {
        { QStringLiteral("fault"), _fault.fault },
        { QStringLiteral("after_requests"), _fault.afterRequests },
        { QStringLiteral("count"), _fault.count },
        { QStringLiteral("page"), _fault.page },
        { QStringLiteral("kind"), _fault.kind },
        { QStringLiteral("delay_ms"), _fault.delayMs },
        { QStringLiteral("page_size"), _pageSize },
    };
    if (_fault.code != 0)
        control.insert(QStringLiteral("code"), _fault.code);
    if (_fault.size >= 0)
        control.insert(QStringLiteral("size"), _fault.size);
    // Written whole and renamed, so the server never reads half a plan.
    QSaveFile file(_dir.filePath(QStringLiteral("control.json")));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(control).toJson(QJsonDocument::Compact));
    // commit moves the finished file into place; false from it or from open means the plan on disk
    // did not change.
    return file.commit();
}

bool SampleServer::setFault(const Fault &fault)
{
    _fault = fault;
    return writeControl();
}

bool SampleServer::clearFault()
{
    // A default Fault replaces the plan, and the kept page size is written again with it.
    return setFault(Fault());
}

bool SampleServer::setPageSize(int rows)
{
    _pageSize = rows;
    return writeControl();
}

QList<QJsonObject> SampleServer::receivedRequests() const
{
    QList<QJsonObject> requests;
    QFile file(_dir.filePath(QStringLiteral("requests.jsonl")));
    // A missing log file gives an empty list.
    if (!file.open(QIODevice::ReadOnly))
        return requests;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (!line.isEmpty())
            requests.append(QJsonDocument::fromJson(line).object());
    }
    return requests;
}

void SampleServer::clearReceivedRequests()
{
    // The file is truncated rather than removed, so it stays at the path the server was given.
    QFile::resize(_dir.filePath(QStringLiteral("requests.jsonl")), 0);
}

QString SampleServer::log()
{
    // Standard error is drained on each read, so it is gathered in _log to return the whole
    // history every time.
    _log += QString::fromUtf8(_process.readAllStandardError());
    return _log;
}

bool SampleServer::runAdmin(const QStringList &arguments)
{
    QProcess admin;
    // --db is appended last, so every admin command works on this server's copy.
    admin.start(adminBinary(), arguments + QStringList { QStringLiteral("--db"), databasePath() });
    // A timeout, a crash or a non-zero exit counts as failure, and the admin's standard error
    // becomes errorString().
    if (!admin.waitForFinished(30000) || admin.exitStatus() != QProcess::NormalExit || admin.exitCode() != 0) {
        _error = QString::fromUtf8(admin.readAllStandardError());
        return false;
    }
    return true;
}

bool SampleServer::touch(const QString &table, const QList<qint64> &ids)
{
    // Runs of consecutive ids go as "first-last", so that many fit on one command line.
    QStringList list;
    // For example, ids 3, 4, 5, 9 become "3-5,9", and a lone id stays a bare number.
    for (qsizetype i = 0; i < ids.size();) {
        qsizetype end = i;
        while (end + 1 < ids.size() && ids.at(end + 1) == ids.at(end) + 1)
            ++end;
        list.append(end > i ? QStringLiteral("%1-%2").arg(ids.at(i)).arg(ids.at(end)) : QString::number(ids.at(i)));
        i = end + 1;
    }
    return runAdmin({ QStringLiteral("touch"), QStringLiteral("--table"), table, QStringLiteral("--ids"), list.join(QLatin1Char(',')) });
}

bool SampleServer::addLines(const QString &bookTable, int count)
{
    return runAdmin({ QStringLiteral("add-lines"), QStringLiteral("--table"), bookTable, QStringLiteral("--count"), QString::number(count) });
}

bool SampleServer::truncate(const QString &bookTable, int lines)
{
    return runAdmin({ QStringLiteral("truncate"), QStringLiteral("--table"), bookTable, QStringLiteral("--lines"), QString::number(lines) });
}

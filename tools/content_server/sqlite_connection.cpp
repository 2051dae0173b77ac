/*
 * Wraps one sqlite3 handle. The constructor opens it in the chosen mode or throws, prepare hands
 * out SqliteStatement objects tied to this connection, and exec runs SQL text that returns no
 * rows. Every failure becomes a std::runtime_error with SQLite's message, and fail lets statements
 * report theirs the same way.
 */
#include "sqlite_connection.h"

#include "sqlite_statement.h"

#include <sqlite3.h>

#include <stdexcept>

SqliteConnection::SqliteConnection(const QString &path, Mode mode)
{
    // NOMUTEX leaves the handle without SQLite's own locking, so one connection must not be used
    // from two threads at once.
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
    case Mode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    case Mode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case Mode::Create:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    }
    const QByteArray file = path.toUtf8();
    // A failed open can still leave a handle that must be closed. A null handle means SQLite could
    // not allocate one.
    if (sqlite3_open_v2(file.constData(), &_db, flags, nullptr) != SQLITE_OK) {
        const std::string message = _db ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        _db = nullptr;
        throw std::runtime_error("cannot open " + file.toStdString() + ": " + message);
    }
    sqlite3_extended_result_codes(_db, 1);
    // The admin tool may write while the server reads; wait instead of failing.
    sqlite3_busy_timeout(_db, 5000);
}

SqliteConnection::~SqliteConnection()
{
    // close_v2 defers the actual close while statements prepared on this handle are still
    // unfinalized.
    sqlite3_close_v2(_db);
}

SqliteStatement SqliteConnection::prepare(const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    // Passing the byte size spares a scan for the terminator. Because no tail pointer is asked
    // for, only the first statement in the text is compiled.
    if (sqlite3_prepare_v2(_db, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK)
        fail("prepare failed for \"" + text.toStdString() + "\"");
    return SqliteStatement(*this, statement);
}

void SqliteConnection::exec(const QString &sql)
{
    char *error = nullptr;
    // sqlite3_exec runs every statement in the text. Its error text is allocated by SQLite and
    // must be released with sqlite3_free.
    if (sqlite3_exec(_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errmsg(_db);
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

qint64 SqliteConnection::changes() const
{
    return sqlite3_changes64(_db);
}

void SqliteConnection::fail(const std::string &what) const
{
    throw std::runtime_error(what + ": " + sqlite3_errmsg(_db));
}

QString quotedIdentifier(const QString &name)
{
    // Embedded quotes are doubled, so a"b becomes "a""b".
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

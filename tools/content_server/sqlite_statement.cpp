/*
 * Wraps one prepared sqlite3_stmt. Parameters are bound by 1-based index, step moves through the
 * result rows, and the column readers read the current row by 0-based column. The statement keeps
 * a pointer to its connection only to report errors through fail, so the connection must outlive
 * it. The destructor finalizes the statement.
 */
#include "sqlite_statement.h"

#include "sqlite_connection.h"

#include <sqlite3.h>

SqliteStatement::SqliteStatement(const SqliteConnection &connection, sqlite3_stmt *statement)
    : _connection(&connection)
    , _statement(statement)
{
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(_statement);
}

SqliteStatement::SqliteStatement(SqliteStatement &&other) noexcept
    : _connection(other._connection)
    , _statement(other._statement)
{
    // The source is left with a null pointer, and finalizing null is a no-op in SQLite, so the
    // statement is finalized exactly once.
    other._statement = nullptr;
}

void SqliteStatement::bind(int index, const QVariant &value)
{
    int rc = SQLITE_OK;
    if (value.isNull()) {
        rc = sqlite3_bind_null(_statement, index);
    } else {
        // Bool and the integer types bind as 64-bit integers and Double binds as a real. Every
        // other type binds as its toString text.
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(_statement, index, value.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(_statement, index, value.toDouble());
            break;
        default: {
            const QByteArray text = value.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, because text is destroyed when this
            // block ends.
            rc = sqlite3_bind_text(_statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        _connection->fail("bind failed");
}

void SqliteStatement::bindAll(const QVariantList &values)
{
    // Values bind in list order to parameters 1, 2 and onward, which matches the left-to-right
    // order of the ? marks.
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any other code, such as a busy timeout, throws. fail never returns, so no return statement
    // follows.
    _connection->fail("statement failed");
}

void SqliteStatement::reset()
{
    // Resetting rewinds the statement for another run. Clearing the bindings makes every parameter
    // NULL until it is bound again.
    sqlite3_reset(_statement);
    sqlite3_clear_bindings(_statement);
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(_statement);
}

QString SqliteStatement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(_statement, column));
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(_statement, column) == SQLITE_NULL;
}

int SqliteStatement::columnType(int column) const
{
    return sqlite3_column_type(_statement, column);
}

qint64 SqliteStatement::int64(int column) const
{
    return sqlite3_column_int64(_statement, column);
}

double SqliteStatement::real(int column) const
{
    return sqlite3_column_double(_statement, column);
}

QString SqliteStatement::text(int column) const
{
    return QString::fromUtf8(utf8(column));
}

QByteArray SqliteStatement::utf8(int column) const
{
    // The text pointer is fetched before the byte count, so the count is that of the UTF-8 form. A
    // NULL column gives a null pointer and therefore an empty array.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(_statement, column));
    const int size = sqlite3_column_bytes(_statement, column);
    return data ? QByteArray(data, size) : QByteArray();
}

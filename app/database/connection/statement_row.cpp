/*
 * Reads the current row of a stepped statement in place, through the loaded SQLite functions. kind
 * maps each column's SQLite storage class to a Kind. value uses that Kind to build a QVariant:
 * qint64, double, QString, QByteArray, or null for NULL and for out-of-range columns. Pointers
 * that SQLite returns for a column stay valid only until the statement steps, resets or is
 * finalized.
 */
#include "database/connection/statement_row.h"

#include "database/connection/sqlite_library.h"

#include <QByteArray>

StatementRow::Kind StatementRow::kind(int column) const
{
    // Indexes outside 0 to count-1 read as Null without reaching SQLite.
    if (column < 0 || column >= _columns)
        return Kind::Null;
    switch (_lib->sqlite3_column_type(_statement, column)) {
    case SQLITE_INTEGER:
        return Kind::Integer;
    case SQLITE_FLOAT:
        return Kind::Real;
    case SQLITE_TEXT:
        return Kind::Text;
    case SQLITE_BLOB:
        return Kind::Blob;
    default:
        return Kind::Null;
    }
}

QString StatementRow::columnName(int column) const
{
    // SQLite hands the name back as UTF-16, which QString takes without another conversion.
    return QString::fromUtf16(static_cast<const char16_t *>(_lib->sqlite3_column_name16(_statement, column)));
}

qint64 StatementRow::integer(int column) const
{
    return qint64(_lib->sqlite3_column_int64(_statement, column));
}

double StatementRow::real(int column) const
{
    return _lib->sqlite3_column_double(_statement, column);
}

QString StatementRow::text(int column) const
{
    // The pointer first, then the length: asking for the text settles its encoding.
    const auto *bytes = reinterpret_cast<const char *>(_lib->sqlite3_column_text(_statement, column));
    return QString::fromUtf8(bytes, _lib->sqlite3_column_bytes(_statement, column));
}

QByteArrayView StatementRow::utf8(int column) const
{
    const auto *bytes = reinterpret_cast<const char *>(_lib->sqlite3_column_text(_statement, column));
    // A NULL value gives a null pointer, which is returned as an empty view.
    if (!bytes)
        return QByteArrayView();
    // The view points into SQLite's own buffer, so it must not be kept past the next step.
    return QByteArrayView(bytes, _lib->sqlite3_column_bytes(_statement, column));
}

QVariant StatementRow::value(int column) const
{
    switch (kind(column)) {
    case Kind::Integer:
        return QVariant(integer(column));
    case Kind::Real:
        return QVariant(real(column));
    case Kind::Text:
        return QVariant(text(column));
    case Kind::Blob: {
        const auto *blob = static_cast<const char *>(_lib->sqlite3_column_blob(_statement, column));
        // The blob bytes are copied into the QByteArray, so the value outlives the step.
        return QVariant(QByteArray(blob, _lib->sqlite3_column_bytes(_statement, column)));
    }
    case Kind::Null:
        break;
    }
    return QVariant();
}

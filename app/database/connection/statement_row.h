#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>

class SqliteLibrary;
struct sqlite3_stmt;

// The current row of a statement that is being stepped, read column by column
// without a QVariant per value. Valid only inside the callback that receives it.
class StatementRow
{
public:
    enum class Kind { Integer, Real, Text, Blob, Null };

    StatementRow(const SqliteLibrary &library, sqlite3_stmt *statement, int columns)
        : _lib(&library)
        , _statement(statement)
        , _columns(columns)
    {
    }

    int columnCount() const { return _columns; }
    QString columnName(int column) const;
    // A column outside the row (such as -1 for a column the statement lacks) is NULL.
    Kind kind(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    // The stored UTF-8 text, decoded once.
    QString text(int column) const;
    // The stored UTF-8 bytes of a text, valid until the next step; null for NULL.
    QByteArrayView utf8(int column) const;
    // The value as a select's result set holds it (qint64, double, QString, QByteArray or null).
    QVariant value(int column) const;

private:
    const SqliteLibrary *_lib;
    sqlite3_stmt *_statement;
    int _columns;
};

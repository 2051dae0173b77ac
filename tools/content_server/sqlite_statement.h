#pragma once

#include <QString>
#include <QVariant>

struct sqlite3_stmt;
class SqliteConnection;

// A prepared statement; finalized when it goes out of scope.
class SqliteStatement final
{
public:
    SqliteStatement(const SqliteConnection &connection, sqlite3_stmt *statement);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement &&other) noexcept;
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;
    SqliteStatement &operator=(SqliteStatement &&) = delete;

    // Binds by 1-based index; a null QVariant binds NULL.
    void bind(int index, const QVariant &value);
    void bindAll(const QVariantList &values);

    // Steps once: true while a row is available.
    bool step();
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    bool isNull(int column) const;
    // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL
    int columnType(int column) const;
    qint64 int64(int column) const;
    double real(int column) const;
    QString text(int column) const;
    // The stored UTF-8 bytes without conversion, for writing JSON directly.
    QByteArray utf8(int column) const;

private:
    const SqliteConnection *_connection;
    sqlite3_stmt *_statement;
};

#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class SqliteConnection;

struct ContentColumn
{
    QString name;
    bool isInteger = false;
    // Update times are stored as "yyyy-MM-dd HH:mm:ss" texts in UTC, so that a
    // text comparison orders them in time.
    bool isDate = false;
};

struct ContentTable
{
    QString name;
    QList<ContentColumn> columns;
    // Rows leave the server in this order, so that paging is stable.
    QStringList orderColumns;
    bool isBookTable = false;

    const ContentColumn *column(const QString &name) const;
};

// What a request may name: the catalogue and content tables, and the line table of
// every book in the catalogue, each with the columns it really has. Anything else
// never reaches SQL.
class ContentSchema final
{
public:
    static ContentSchema load(SqliteConnection &connection);

    // A table that requests may read, or nullptr.
    const ContentTable *table(const QString &object) const;
    // The line table of a book of the catalogue, or nullptr.
    const ContentTable *bookTable(const QString &name) const;
    QStringList bookTables() const;

    static const QStringList &contentTables();
    static bool isDateKey(const QString &column);

private:
    QHash<QString, ContentTable> _tables;
};

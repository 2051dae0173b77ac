/*
 * Reads the layout of a SQLite content database into ContentTable records keyed by table name.
 * load first lists the tables that exist. It then reads the columns of each fixed content table
 * that is present, and of each distinct table named in book."table", marking the latter as book
 * tables. For each table, readTable records its columns with integer and date flags, plus the
 * order columns used to address rows. Callers then look tables up with table, bookTable and
 * bookTables, which only read the loaded map.
 */
#include "content_schema.h"

#include "sqlite_connection.h"
#include "sqlite_statement.h"

#include <QSet>

#include <algorithm>

// Exact, case-sensitive match by linear search; the pointer refers into columns and stays valid
// only while that list is unchanged.
const ContentColumn *ContentTable::column(const QString &name) const
{
    for (const ContentColumn &c : columns) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

const QStringList &ContentSchema::contentTables()
{
    static const QStringList tables {
        QStringLiteral("book"),
        QStringLiteral("section"),
        QStringLiteral("responses"),
        QStringLiteral("subsection"),
        QStringLiteral("internal_readings"),
        QStringLiteral("internal_days"),
        QStringLiteral("internal_sundays"),
    };
    return tables;
}

bool ContentSchema::isDateKey(const QString &column)
{
    return column == QLatin1String("updated_at") || column == QLatin1String("last_updated")
        || column == QLatin1String("date_updated") || column == QLatin1String("created_at");
}

namespace {

ContentTable readTable(SqliteConnection &connection, const QString &name, bool isBookTable)
{
    ContentTable table;
    table.name = name;
    table.isBookTable = isBookTable;
    QList<QPair<int, QString>> keys;
    SqliteStatement info = connection.prepare(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?)"));
    info.bind(1, name);
    while (info.step()) {
        ContentColumn column;
        column.name = info.text(0);
        column.isInteger = info.text(1).toUpper().contains(QLatin1String("INT"));
        column.isDate = ContentSchema::isDateKey(column.name);
        table.columns.append(column);
        if (info.int64(2) > 0)
            keys.append({int(info.int64(2)), column.name});
    }
    std::sort(keys.begin(), keys.end());
    for (const auto &key : keys)
        table.orderColumns.append(key.second);
    // Tables without a primary key fall back to line_id, then to SQLite's rowid, so orderColumns
    // is never empty and callers may take first().
    if (table.orderColumns.isEmpty() && table.column(QStringLiteral("line_id")))
        table.orderColumns.append(QStringLiteral("line_id"));
    if (table.orderColumns.isEmpty())
        table.orderColumns.append(QStringLiteral("rowid"));
    return table;
}

}

// When there is no book table, only the fixed content tables are loaded.
ContentSchema ContentSchema::load(SqliteConnection &connection)
{
    QSet<QString> existing;
    SqliteStatement master = connection.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    while (master.step())
        existing.insert(master.text(0));

    ContentSchema schema;
    for (const QString &name : contentTables()) {
        if (existing.contains(name))
            schema._tables.insert(name, readTable(connection, name, false));
    }
    if (!existing.contains(QStringLiteral("book")))
        return schema;

    SqliteStatement books = connection.prepare(QStringLiteral("SELECT DISTINCT \"table\" FROM book WHERE \"table\" IS NOT NULL"));
    while (books.step()) {
        const QString name = books.text(0);
        // Names that are fixed content tables, that do not exist, or that start with sqlite_ are
        // skipped, so each name is read once and internal tables are never treated as books.
        if (contentTables().contains(name) || !existing.contains(name) || name.startsWith(QLatin1String("sqlite_")))
            continue;
        schema._tables.insert(name, readTable(connection, name, true));
    }
    return schema;
}

const ContentTable *ContentSchema::table(const QString &object) const
{
    const auto it = _tables.constFind(object);
    // Returns a pointer into _tables; it stays valid while this schema is not changed.
    return it == _tables.constEnd() ? nullptr : &it.value();
}

const ContentTable *ContentSchema::bookTable(const QString &name) const
{
    const ContentTable *t = table(name);
    return t && t->isBookTable ? t : nullptr;
}

QStringList ContentSchema::bookTables() const
{
    QStringList names;
    for (const ContentTable &t : _tables) {
        if (t.isBookTable)
            names.append(t.name);
    }
    // Sorted so callers see the same order from one run to the next, whatever the hash order.
    names.sort();
    return names;
}

#pragma once

#include "database/table_column.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class ResultSet;

// What every table object knows: its SQL name, its columns in declaration order,
// its table constraints and, for a join, the alias it goes by. The generated table
// objects add one named accessor per column and the mapping of rows to records.
class TableInfo
{
public:
    struct ColumnSpec
    {
        QString name;
        TableColumn::Type type;
        QString constraint;
        QString fieldName;
    };

    virtual ~TableInfo() = default;

    const QString &sqlName() const { return _sqlName; }
    const std::optional<QString> &alias() const { return _alias; }
    // The alias when there is one, else the SQL name.
    const QString &nameInQuery() const { return _alias ? *_alias : _sqlName; }
    const QList<TableColumn> &columnList() const { return _columns; }
    const QStringList &tableConstraints() const { return _constraints; }
    // The column of that SQL name, or null when the table has none.
    const TableColumn *column(const QString &name) const;

    // "book", quoted for SQL.
    QString escapedName() const;
    // "book" AS "b" with an alias, else "book".
    QString fromClause() const;
    // CREATE TABLE IF NOT EXISTS "name" (definitions[, constraints]);
    QString createStatement() const;

    // Where each column's key ("name" or "prefix.name") stands among the named
    // columns of a statement (the first of a repeated name); -1 if absent.
    QList<int> columnPositions(const QStringList &columns, const QString &prefix) const;

    friend bool operator==(const TableInfo &a, const TableInfo &b);

protected:
    TableInfo(QString sqlName, std::optional<QString> alias, const QList<ColumnSpec> &columns,
              QStringList constraints);

    const TableColumn &columnAt(int index) const { return _columns.at(index); }
    // Where each column's key ("name" or "prefix.name") stands in a result; -1 if absent.
    QList<int> columnPositions(const ResultSet &rows, const QString &prefix) const;

private:
    QString _sqlName;
    std::optional<QString> _alias;
    QList<TableColumn> _columns;
    QStringList _constraints;
};

size_t qHash(const TableInfo &table, size_t seed = 0) noexcept;

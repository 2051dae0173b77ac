/*
 * Holds a table's name, optional alias, columns and constraints, and derives from them the FROM
 * and CREATE TABLE texts and where each column stands in a result. The columns are built once in
 * the constructor, each tagged with the name the query uses for the table; the other methods only
 * read them.
 */
#include "database/table_info.h"

#include "database/connection/result_set.h"
#include "database/sql_identifier.h"

#include <QHashFunctions>

#include <typeinfo>

TableInfo::TableInfo(QString sqlName, std::optional<QString> alias, const QList<ColumnSpec> &columns,
                     QStringList constraints)
    : _sqlName(std::move(sqlName))
    , _alias(std::move(alias))
    , _constraints(std::move(constraints))
{
    _columns.reserve(columns.size());
    // The members are set before the body runs, so nameInQuery() already gives the alias when
    // there is one: the columns of a table aliased "b" qualify as "b"."name".
    for (const ColumnSpec &spec : columns)
        _columns.append(TableColumn(spec.name, spec.type, spec.constraint, spec.fieldName, nameInQuery()));
}

const TableColumn *TableInfo::column(const QString &name) const
{
    // The first column of that name wins; the pointer stays valid while this object lives and its
    // columns are unchanged.
    for (const TableColumn &c : _columns) {
        if (c.name() == name)
            return &c;
    }
    return nullptr;
}

QString TableInfo::escapedName() const
{
    return SqlIdentifier::quote(_sqlName);
}

QString TableInfo::fromClause() const
{
    return _alias ? escapedName() + QStringLiteral(" AS ") + SqlIdentifier::quote(*_alias) : escapedName();
}

QString TableInfo::createStatement() const
{
    QStringList parts;
    parts.reserve(_columns.size() + _constraints.size());
    for (const TableColumn &c : _columns)
        parts << c.definition();
    parts << _constraints;
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + escapedName() + QStringLiteral(" (")
        + parts.join(QStringLiteral(", ")) + QStringLiteral(");");
}

QList<int> TableInfo::columnPositions(const ResultSet &rows, const QString &prefix) const
{
    QList<int> positions;
    positions.reserve(_columns.size());
    // With prefix "b", column "id" is looked up as "b.id"; an empty prefix looks up "id" alone.
    for (const TableColumn &c : _columns)
        positions << rows.columnIndex(prefix.isEmpty() ? c.name() : prefix + QLatin1Char('.') + c.name());
    return positions;
}

QList<int> TableInfo::columnPositions(const QStringList &columns, const QString &prefix) const
{
    QList<int> positions;
    positions.reserve(_columns.size());
    for (const TableColumn &c : _columns)
        positions << int(columns.indexOf(prefix.isEmpty() ? c.name() : prefix + QLatin1Char('.') + c.name()));
    return positions;
}

bool operator==(const TableInfo &a, const TableInfo &b)
{
    // typeid makes two different table classes unequal even when their names and aliases match.
    return typeid(a) == typeid(b) && a.sqlName() == b.sqlName() && a.nameInQuery() == b.nameInQuery();
}

size_t qHash(const TableInfo &table, size_t seed) noexcept
{
    return qHashMulti(seed, table.nameInQuery(), table.sqlName());
}

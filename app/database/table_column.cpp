/*
 * Turns one column's description into the SQL text that queries and CREATE TABLE need: its quoted
 * name, its name qualified by its table or alias, and its definition.
 */
#include "database/table_column.h"

#include "database/sql_identifier.h"

#include <QHashFunctions>

TableColumn::TableColumn(QString name, Type type, QString constraint, QString fieldName, QString tableName)
    : _name(std::move(name))
    , _type(type)
    , _constraint(std::move(constraint))
    , _fieldName(std::move(fieldName))
    , _tableName(std::move(tableName))
{
}

QString TableColumn::sqlType() const
{
    switch (_type) {
    case Type::Text:
        return QStringLiteral("TEXT");
    case Type::Real:
        return QStringLiteral("REAL");
    // Date-times share INTEGER storage with integers, as whole seconds; a value outside the listed
    // cases also ends at INTEGER.
    case Type::Integer:
    case Type::DateTime:
        break;
    }
    return QStringLiteral("INTEGER");
}

QString TableColumn::escapedName() const
{
    return SqlIdentifier::quote(_name);
}

QString TableColumn::nameInQuery() const
{
    return SqlIdentifier::quote(_tableName) + QLatin1Char('.') + escapedName();
}

QString TableColumn::definition() const
{
    QString text = escapedName() + QLatin1Char(' ') + sqlType();
    if (!_constraint.isEmpty())
        text += QLatin1Char(' ') + _constraint;
    return text;
}

// Hashes only the table name and column name, a subset of what operator== compares, so equal
// columns always hash alike.
size_t qHash(const TableColumn &column, size_t seed) noexcept
{
    return qHashMulti(seed, column.tableName(), column.name());
}

#pragma once

#include <QString>

// One column of a table as a query names it: its SQL name and type, its constraint
// text and the name of the table it belongs to (an alias, when the table has one).
class TableColumn
{
public:
    enum class Type { Integer, Text, Real, DateTime };

    TableColumn(QString name, Type type, QString constraint, QString fieldName, QString tableName);

    const QString &name() const { return _name; }
    Type type() const { return _type; }
    // INTEGER, TEXT or REAL: a date-time is stored as INTEGER seconds.
    QString sqlType() const;
    bool isDateTime() const { return _type == Type::DateTime; }
    // Empty when the column has none.
    const QString &constraint() const { return _constraint; }
    // The record field the column fills.
    const QString &fieldName() const { return _fieldName; }
    const QString &tableName() const { return _tableName; }

    // "name", quoted for SQL.
    QString escapedName() const;
    // "table"."name", for joins.
    QString nameInQuery() const;
    // The column definition of a CREATE TABLE: "name" TYPE [constraint].
    QString definition() const;

    friend bool operator==(const TableColumn &a, const TableColumn &b)
    {
        return a._name == b._name && a._tableName == b._tableName && a._type == b._type
            && a._constraint == b._constraint;
    }

private:
    QString _name;
    Type _type;
    QString _constraint;
    QString _fieldName;
    QString _tableName;
};

size_t qHash(const TableColumn &column, size_t seed = 0) noexcept;

#pragma once

#include "database/server_row.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>

// The one INSERT OR REPLACE that writes a slice of server rows: the first row's
// columns, one group of placeholders per row, and the values in row order.
class BulkInsertStatement
{
public:
    // Checks every key against the table's columns and every row against the first
    // row's keys, converts the values, and throws an ArgumentError on the first
    // thing that does not fit. Names reach the text only after the check, quoted.
    static BulkInsertStatement build(const QString &table, const QSet<QString> &columns,
                                     const QList<ServerRow> &rows);

    const QString &sql() const { return _sql; }
    const QVariantList &arguments() const { return _args; }

private:
    QString _sql;
    QVariantList _args;
};

#pragma once

#include "database/server_row.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>

class IsoDateText;
class StatementBinding;

// The one INSERT OR REPLACE that writes a slice of server rows: the first row's
// columns, one group of placeholders per row, and the values in row order.
class BulkInsertStatement
{
public:
    // Checks every key against the table's columns and every row against the first
    // row's keys, and throws an ArgumentError on the first thing that does not fit.
    // Names reach the text only after the check, quoted.
    static BulkInsertStatement build(const QString &table, const QSet<QString> &columns,
                                     const QList<ServerRow> &rows);

    const QString &sql() const { return _sql; }
    // The bound values in order: the date keys' texts as seconds (or null), booleans
    // as 1 or 0, everything else as it came. A value that cannot be stored throws
    // an ArgumentError.
    QVariantList arguments() const;
    // The same values bound straight into the statement, with no list in between;
    // the date texts go through the caller's memo (one for a whole page of rows).
    void bindTo(StatementBinding &binding, IsoDateText &dates) const;

private:
    template<typename Sink>
    void forEachValue(IsoDateText &dates, Sink &&sink) const;

    QString _table;
    QList<ServerRow> _rows;
    QStringList _keys;
    QList<bool> _isDate;
    // For each row, whether it repeats the first row's key order (else it is bound by name).
    QList<bool> _sameOrder;
    QString _sql;
};

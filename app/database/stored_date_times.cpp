/*
 * Integer columns are looked up in _known and converted only on a miss; any other kind goes
 * straight to StoredValue::toDateTime, uncached.
 */
#include "database/stored_date_times.h"

#include "database/connection/statement_row.h"
#include "database/stored_value.h"

std::optional<QDateTime> StoredDateTimes::read(const StatementRow &row, int column)
{
    if (row.kind(column) != StatementRow::Kind::Integer)
        return StoredValue::toDateTime(row.value(column));
    const qint64 seconds = row.integer(column);
    if (const auto it = _known.constFind(seconds); it != _known.constEnd())
        return *it;
    // A non-null integer yields a value or throws, so local is set here.
    std::optional<QDateTime> local = StoredValue::toDateTime(QVariant(seconds));
    _known.insert(seconds, *local);
    return local;
}

#pragma once

#include <QDateTime>
#include <QHash>

#include <optional>

class StatementRow;

// The local date-times of stored seconds for one read of many rows: each distinct
// value is converted once, since asking the system for local time costs more than
// everything else about a row, and the rows of a book share few update times.
class StoredDateTimes
{
public:
    // A column of a stepped statement, by the rules of StoredValue::toDateTime.
    std::optional<QDateTime> read(const StatementRow &row, int column);

private:
    QHash<qint64, QDateTime> _known;
};

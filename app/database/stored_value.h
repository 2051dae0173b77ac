#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class ResultSet;
class StatementRow;

// The conversions between what SQLite stores and the records' field types. A NULL
// or missing value reads as absent; a value of another storage class is converted
// to the column's type, and one that cannot be (text that is no number in an
// INTEGER column) fails the read with a FormatError.
class StoredValue
{
public:
    static std::optional<qint64> toInteger(const QVariant &value);
    static std::optional<QString> toText(const QVariant &value);
    static std::optional<double> toReal(const QVariant &value);
    // Whole seconds since 1970 UTC, read back as local time.
    static std::optional<QDateTime> toDateTime(const QVariant &value);
    // Stored seconds that a date-time can be made of, as they are; any others
    // fail with the FormatError of toDateTime. Once checked, the conversion
    // cannot fail, so a reader that makes its date-times later checks them here.
    static qint64 checkedSeconds(qint64 seconds);

    // The same for a column of a stepped statement, read in place (-1: a column
    // the statement lacks, absent). Date-times: StoredDateTimes.
    static std::optional<qint64> toInteger(const StatementRow &row, int column);
    static std::optional<QString> toText(const StatementRow &row, int column);
    static std::optional<double> toReal(const StatementRow &row, int column);

    // The stored form of a date-time: its milliseconds divided by 1000, truncated
    // towards zero, so a fraction of a second is dropped.
    static qint64 toStoredSeconds(const QDateTime &dateTime);

    // An argument of a statement: absent binds NULL.
    static QVariant bindable(const std::optional<qint64> &value);
    static QVariant bindable(const std::optional<QDateTime> &value);

    // The value at a position of a result row, or null for position -1.
    static const QVariant &at(const QVariantList &values, int position);
    // Where each name stands in a result; a name that occurs twice gives its later
    // position (a join of two tables that share a column name reads the second).
    static QList<int> lastPositions(const ResultSet &rows, const QStringList &names);
    // The integer column of every row (a count); NULL reads as 0.
    static QList<qint64> integerColumn(const ResultSet &rows, const QString &name);
};

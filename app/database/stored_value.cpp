/*
 * Converts stored values, either QVariants or StatementRow columns, into integers, texts, reals
 * and local date-times, throwing FormatError when a non-null value has no such form; NULL always
 * gives an absent result. The StatementRow overloads read a column of its native kind directly and
 * fall back to the QVariant conversions otherwise, and the ResultSet helpers map column names to
 * positions for reading whole rows.
 */
#include "database/stored_value.h"

#include "database/connection/result_set.h"
#include "database/connection/statement_row.h"
#include "enums/errors.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

std::optional<qint64> truncated(double value)
{
    // 2^63 is the first double outside qint64; anything at or beyond it has no integer form.
    constexpr double limit = 9223372036854775808.0;
    // Truncation goes towards zero: 2.9 gives 2 and -2.9 gives -2. -2^63 itself is representable
    // and passes, while NaN and infinities throw.
    if (!std::isfinite(value) || value >= limit || value < -limit)
        throw FormatError(QStringLiteral("the stored real number has no integer form"), QString::number(value));
    return qint64(std::trunc(value));
}

qint64 wholeNumber(const QString &text)
{
    bool ok = false;
    // Surrounding blanks are allowed, so " 42 " gives 42, while "4.2" is refused; the error
    // carries at most the first 64 characters.
    const qint64 number = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw FormatError(QStringLiteral("the stored text is not a whole number"), text.left(64));
    return number;
}

} // namespace

std::optional<qint64> StoredValue::toInteger(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Double:
        return truncated(value.toDouble());
    case QMetaType::QString:
        return wholeNumber(value.toString());
    case QMetaType::QByteArray:
        return wholeNumber(QString::fromUtf8(value.toByteArray()));
    default:
        break;
    }
    // Other types, such as bool or int, go through QVariant's own integer conversion.
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (!ok)
        throw FormatError(QStringLiteral("the stored value is not an integer"));
    return number;
}

std::optional<QString> StoredValue::toText(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Double:
        // The shortest form that reads back to the same double, so 0.1 gives "0.1".
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

std::optional<double> StoredValue::toReal(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::LongLong:
        return double(value.toLongLong());
    default:
        break;
    }
    bool ok = false;
    // Any other value is read as text, with UTF-8 bytes decoded, and parsed as a number after
    // trimming.
    const QString text = value.typeId() == QMetaType::QByteArray ? QString::fromUtf8(value.toByteArray())
                                                                 : value.toString();
    const double number = text.trimmed().toDouble(&ok);
    if (!ok)
        throw FormatError(QStringLiteral("the stored text is not a number"), text.left(64));
    return number;
}

std::optional<QDateTime> StoredValue::toDateTime(const QVariant &value)
{
    const std::optional<qint64> seconds = toInteger(value);
    if (!seconds)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(checkedSeconds(*seconds) * 1000);
}

qint64 StoredValue::checkedSeconds(qint64 seconds)
{
    // The bound keeps seconds * 1000 within qint64, so the conversion to milliseconds cannot
    // overflow.
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 1000;
    if (seconds > limit || seconds < -limit)
        throw FormatError(QStringLiteral("the stored date-time is out of range"), QString::number(seconds));
    return seconds;
}

std::optional<qint64> StoredValue::toInteger(const StatementRow &row, int column)
{
    switch (row.kind(column)) {
    case StatementRow::Kind::Integer:
        return row.integer(column);
    case StatementRow::Kind::Null:
        return std::nullopt;
    // Text, real or blob columns take the QVariant path, which parses or truncates.
    default:
        return toInteger(row.value(column));
    }
}

std::optional<QString> StoredValue::toText(const StatementRow &row, int column)
{
    switch (row.kind(column)) {
    case StatementRow::Kind::Text:
        return row.text(column);
    case StatementRow::Kind::Null:
        return std::nullopt;
    default:
        return toText(row.value(column));
    }
}

std::optional<double> StoredValue::toReal(const StatementRow &row, int column)
{
    switch (row.kind(column)) {
    case StatementRow::Kind::Real:
        return row.real(column);
    case StatementRow::Kind::Null:
        return std::nullopt;
    default:
        return toReal(row.value(column));
    }
}

qint64 StoredValue::toStoredSeconds(const QDateTime &dateTime)
{
    // Integer division truncates towards zero: -1500 ms gives -1 second, not -2.
    return dateTime.toMSecsSinceEpoch() / 1000;
}

QVariant StoredValue::bindable(const std::optional<qint64> &value)
{
    return value ? QVariant(*value) : QVariant();
}

QVariant StoredValue::bindable(const std::optional<QDateTime> &value)
{
    // An invalid date-time binds as NULL, like an absent one.
    return value && value->isValid() ? QVariant(toStoredSeconds(*value)) : QVariant();
}

const QVariant &StoredValue::at(const QVariantList &values, int position)
{
    static const QVariant null;
    // A negative position, as for a name not among the columns, reads as the shared null.
    return position < 0 ? null : values.at(position);
}

QList<int> StoredValue::lastPositions(const ResultSet &rows, const QStringList &names)
{
    QList<int> positions;
    positions.reserve(names.size());
    const QStringList &columns = rows.columns();
    for (const QString &name : names)
        positions << int(columns.lastIndexOf(name));
    return positions;
}

QList<qint64> StoredValue::integerColumn(const ResultSet &rows, const QString &name)
{
    const int position = rows.columnIndex(name);
    QList<qint64> values;
    values.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        values << toInteger(at(rows.rowValues(i), position)).value_or(0);
    return values;
}

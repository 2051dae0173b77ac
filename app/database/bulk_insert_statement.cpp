/*
 * Turns a slice of server rows into one multi-row INSERT OR REPLACE and the values bound to it.
 * build checks the rows once, records for each key whether it is a date key and for each row
 * whether it keeps the first row's key order, and writes the SQL text. arguments and bindTo then
 * walk the same values through forEachValue, which converts each one with boundValue. The value
 * conversion happens only then, not in build, so a value that cannot be stored throws the same
 * ArgumentError from either output.
 */
#include "database/bulk_insert_statement.h"

#include "database/connection/sql_executor.h"
#include "database/iso_date_text.h"
#include "database/sql_identifier.h"
#include "database/stored_value.h"
#include "enums/errors.h"

#include <QDateTime>

#include <limits>

namespace {

// Keys whose text values are read as dates and stored as seconds; they are matched by exact name,
// whatever the table.
const QSet<QString> &dateKeys()
{
    static const QSet<QString> keys = {QStringLiteral("last_updated"), QStringLiteral("date_updated"),
                                       QStringLiteral("created_at"), QStringLiteral("updated_at")};
    return keys;
}

// A server value as it is bound: the date keys' texts become seconds (or NULL),
// everything else must already be something SQLite stores.
struct BoundValue
{
    enum class Kind { Null, Integer, Real, Text, Blob };
    Kind kind = Kind::Null;
    qint64 integer = 0;
    double real = 0;
    // The server's own value is what gets bound (not a parsed date or a flag's 1 or 0).
    bool asSent = false;
};

// Chooses how one value is bound from its Qt type. Unknown and null variants bind NULL. A string
// under a date key goes through the caller's memo, and text that yields no seconds binds NULL
// rather than failing. `row` is zero-based and is reported one-based in the error.
BoundValue boundValue(const QVariant &value, bool dateKey, const QString &key, qsizetype row, IsoDateText &dates)
{
    using Kind = BoundValue::Kind;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return {};
    case QMetaType::QString:
        if (dateKey) {
            const std::optional<qint64> seconds =
                dates.storedSeconds(*static_cast<const QString *>(value.constData()));
            return seconds ? BoundValue{Kind::Integer, *seconds} : BoundValue{};
        }
        return {Kind::Text, 0, 0, true};
    case QMetaType::Bool:
        // Booleans become 1 or 0 with asSent false, so arguments() appends the integer rather than
        // the original bool.
        return {Kind::Integer, value.toBool() ? 1 : 0};
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return {Kind::Integer, value.toLongLong(), 0, true};
    case QMetaType::Double:
    case QMetaType::Float:
        return {Kind::Real, 0, value.toDouble(), true};
    case QMetaType::QByteArray:
        return {Kind::Blob, 0, 0, true};
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Unsigned 64-bit values fit only up to the qint64 maximum; 2^63 breaks out of the switch
        // and throws below.
        if (value.toULongLong() <= quint64(std::numeric_limits<qint64>::max()))
            return {Kind::Integer, value.toLongLong()};
        break;
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        if (!dateTime.isValid())
            return {};
        return {Kind::Integer, StoredValue::toStoredSeconds(dateTime)};
    }
    // Any other type binds NULL when the variant is null; a non-null value of an unlisted type,
    // such as a QVariantMap, throws.
    default:
        if (value.isNull())
            return {};
        break;
    }
    throw ArgumentError(QStringLiteral("the value of \"%1\" in server row %2 cannot be stored (%3)")
                            .arg(key)
                            .arg(row + 1)
                            .arg(QString::fromLatin1(value.typeName())),
                        QStringLiteral("rows"));
}

} // namespace

BulkInsertStatement BulkInsertStatement::build(const QString &table, const QSet<QString> &columns,
                                               const QList<ServerRow> &rows)
{
    // An empty slice, or a first row without keys, throws, because the statement needs at least
    // one column and one placeholder group.
    if (rows.isEmpty())
        throw ArgumentError(QStringLiteral("no server rows for \"%1\"").arg(table), QStringLiteral("rows"));
    const QStringList &keys = rows.first().keys();
    if (keys.isEmpty())
        throw ArgumentError(QStringLiteral("the first server row for \"%1\" has no columns").arg(table),
                            QStringLiteral("rows"));
    // The keys come only from the first row, and each must be a known column before it is quoted
    // into the SQL.
    for (const QString &key : keys) {
        if (!columns.contains(key))
            throw ArgumentError(QStringLiteral("\"%1\" is not a column of table \"%2\"").arg(key, table),
                                QStringLiteral("rows"));
    }

    BulkInsertStatement insert;
    insert._table = table;
    insert._rows = rows;
    insert._keys = keys;
    insert._isDate.reserve(keys.size());
    for (const QString &key : keys)
        insert._isDate << dateKeys().contains(key);
    insert._sameOrder.reserve(rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const ServerRow &row = rows.at(r);
        // Every row must have as many keys as the first. A row in another order must also contain
        // every first-row key, so the by-name lookup in forEachValue always finds an index.
        if (row.size() != keys.size())
            throw ArgumentError(QStringLiteral("server row %1 for \"%2\" has %3 columns, the first row %4")
                                    .arg(r + 1)
                                    .arg(table)
                                    .arg(row.size())
                                    .arg(keys.size()),
                                QStringLiteral("rows"));
        // Rows normally repeat the first row's order; one that does not is bound
        // by name, so no value lands in another column.
        const bool sameOrder = row.keys().constData() == keys.constData() || row.keys() == keys;
        if (!sameOrder) {
            for (const QString &key : keys) {
                if (row.indexOf(key) < 0)
                    throw ArgumentError(QStringLiteral("server row %1 for \"%2\" lacks the column \"%3\" of the first row")
                                            .arg(r + 1)
                                            .arg(table, key),
                                        QStringLiteral("rows"));
            }
        }
        insert._sameOrder << sameOrder;
    }

    QStringList quoted;
    quoted.reserve(keys.size());
    for (const QString &key : keys)
        quoted << SqlIdentifier::quote(key);
    // With three keys the group is "(?, ?, ?)"; two rows then give "VALUES (?, ?, ?), (?, ?, ?)",
    // six placeholders matched one to one by forEachValue's row-major order.
    QString group = QStringLiteral("(?");
    for (qsizetype k = 1; k < keys.size(); ++k)
        group += QStringLiteral(", ?");
    group += QLatin1Char(')');

    QString sql = QStringLiteral("INSERT OR REPLACE INTO ") + SqlIdentifier::quote(table) + QStringLiteral(" (")
        + quoted.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ");
    // Each group after the first also costs the two characters of ", ".
    sql.reserve(sql.size() + rows.size() * (group.size() + 2));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (r)
            sql += QStringLiteral(", ");
        sql += group;
    }
    insert._sql = std::move(sql);
    return insert;
}

template<typename Sink>
void BulkInsertStatement::forEachValue(IsoDateText &dates, Sink &&sink) const
{
    // The walk is row-major, so the value at row r and key k fills placeholder r*width+k+1 in
    // bindTo's numbering.
    const qsizetype width = _keys.size();
    for (qsizetype r = 0; r < _rows.size(); ++r) {
        const ServerRow &row = _rows.at(r);
        const QVariantList &values = row.values();
        const bool sameOrder = _sameOrder.at(r);
        for (qsizetype k = 0; k < width; ++k) {
            // A row out of order looks up each first-row key's position by name, so values never
            // shift columns.
            const QVariant &value = values.at(sameOrder ? k : row.indexOf(_keys.at(k)));
            sink(value, boundValue(value, _isDate.at(k), _keys.at(k), r, dates));
        }
    }
}

QVariantList BulkInsertStatement::arguments() const
{
    // Each call to arguments uses a fresh date memo of its own.
    IsoDateText dates;
    QVariantList args;
    args.reserve(_rows.size() * _keys.size());
    // Values marked asSent are appended as received, and dates and booleans as their integer. The
    // remaining case can only be Null, because Text, Real and Blob always come with asSent, so it
    // is appended as an invalid QVariant.
    forEachValue(dates, [&args](const QVariant &value, const BoundValue &bound) {
        if (bound.asSent)
            args.append(value);
        else if (bound.kind == BoundValue::Kind::Integer)
            args.append(QVariant(bound.integer));
        else
            args.append(QVariant());
    });
    return args;
}

void BulkInsertStatement::bindTo(StatementBinding &binding, IsoDateText &dates) const
{
    // The index is incremented before binding because SQLite parameter indices start at 1.
    int index = 0;
    forEachValue(dates, [&binding, &index](const QVariant &value, const BoundValue &bound) {
        ++index;
        switch (bound.kind) {
        case BoundValue::Kind::Null:
            binding.bindNull(index);
            break;
        case BoundValue::Kind::Integer:
            binding.bindInteger(index, bound.integer);
            break;
        case BoundValue::Kind::Real:
            binding.bindReal(index, bound.real);
            break;
        case BoundValue::Kind::Text:
            // Text kind arises only from QString variants, so the cast reads the string without a
            // conversion.
            binding.bindText(index, *static_cast<const QString *>(value.constData()));
            break;
        case BoundValue::Kind::Blob:
            binding.bindValue(index, value);
            break;
        }
    });
}

#include "database/bulk_insert_statement.h"

#include "database/iso_date_text.h"
#include "database/sql_identifier.h"
#include "database/stored_value.h"
#include "enums/errors.h"

#include <QDateTime>

#include <limits>

namespace {

const QSet<QString> &dateKeys()
{
    static const QSet<QString> keys = {QStringLiteral("last_updated"), QStringLiteral("date_updated"),
                                       QStringLiteral("created_at"), QStringLiteral("updated_at")};
    return keys;
}

// A server value as it is bound: the date keys' texts become seconds (or NULL),
// everything else must already be something SQLite stores.
QVariant boundValue(const QVariant &value, bool dateKey, const QString &key, qsizetype row, IsoDateText &dates)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return QVariant();
    case QMetaType::QString:
        if (dateKey) {
            const std::optional<qint64> seconds = dates.storedSeconds(value.toString());
            return seconds ? QVariant(*seconds) : QVariant();
        }
        return value;
    case QMetaType::Bool:
        return QVariant(qint64(value.toBool() ? 1 : 0));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QByteArray:
        return value;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        if (value.toULongLong() <= quint64(std::numeric_limits<qint64>::max()))
            return QVariant(value.toLongLong());
        break;
    case QMetaType::QDateTime:
        return StoredValue::bindable(std::optional<QDateTime>(value.toDateTime()));
    default:
        if (value.isNull())
            return QVariant();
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
    if (rows.isEmpty())
        throw ArgumentError(QStringLiteral("no server rows for \"%1\"").arg(table), QStringLiteral("rows"));
    const QStringList &keys = rows.first().keys();
    if (keys.isEmpty())
        throw ArgumentError(QStringLiteral("the first server row for \"%1\" has no columns").arg(table),
                            QStringLiteral("rows"));
    for (const QString &key : keys) {
        if (!columns.contains(key))
            throw ArgumentError(QStringLiteral("\"%1\" is not a column of table \"%2\"").arg(key, table),
                                QStringLiteral("rows"));
    }
    QList<bool> isDate;
    isDate.reserve(keys.size());
    for (const QString &key : keys)
        isDate << dateKeys().contains(key);

    IsoDateText dates;
    BulkInsertStatement insert;
    insert._args.reserve(rows.size() * keys.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const ServerRow &row = rows.at(r);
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
        for (qsizetype k = 0; k < keys.size(); ++k) {
            qsizetype at = k;
            if (!sameOrder) {
                at = row.indexOf(keys.at(k));
                if (at < 0)
                    throw ArgumentError(QStringLiteral("server row %1 for \"%2\" lacks the column \"%3\" of the first row")
                                            .arg(r + 1)
                                            .arg(table, keys.at(k)),
                                        QStringLiteral("rows"));
            }
            insert._args.append(boundValue(row.values().at(at), isDate.at(k), keys.at(k), r, dates));
        }
    }

    QStringList quoted;
    quoted.reserve(keys.size());
    for (const QString &key : keys)
        quoted << SqlIdentifier::quote(key);
    QString group = QStringLiteral("(?");
    for (qsizetype k = 1; k < keys.size(); ++k)
        group += QStringLiteral(", ?");
    group += QLatin1Char(')');

    QString sql = QStringLiteral("INSERT OR REPLACE INTO ") + SqlIdentifier::quote(table) + QStringLiteral(" (")
        + quoted.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ");
    sql.reserve(sql.size() + rows.size() * (group.size() + 2));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (r)
            sql += QStringLiteral(", ");
        sql += group;
    }
    insert._sql = std::move(sql);
    return insert;
}

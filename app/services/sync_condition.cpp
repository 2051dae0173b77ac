/*
 * Builds the conditions of a sync request through four named constructors and writes each one as a
 * JSON object whose keys always come in the same order, using the JsonText pieces. The value is a
 * variant: a date text or an integer compared with ">", a list of ids tested with "IN", or nothing
 * when the condition names a table and a column instead. Only inColumnOf sets the table and the
 * column, and toJson is appendJson into a fresh array.
 */
#include "services/sync_condition.h"

#include "services/json_text.h"

SyncCondition::SyncCondition(QString field, QString op, Value value)
    : _field(std::move(field))
    , _operator(std::move(op))
    , _value(std::move(value))
{
}

SyncCondition SyncCondition::after(const QString &field, const QString &dateText)
{
    return SyncCondition(field, QStringLiteral(">"), dateText);
}

SyncCondition SyncCondition::greaterThan(const QString &field, qint64 value)
{
    return SyncCondition(field, QStringLiteral(">"), value);
}

SyncCondition SyncCondition::in(const QString &field, const QList<qint64> &ids)
{
    return SyncCondition(field, QStringLiteral("IN"), ids);
}

SyncCondition SyncCondition::inColumnOf(const QString &field, const QString &table, const QString &column)
{
    // The empty variant makes "value" come out as null, with "table" and "column" written after
    // it.
    SyncCondition condition(field, QStringLiteral("IN"), std::monostate{});
    condition._table = table;
    condition._column = column;
    return condition;
}

void SyncCondition::appendJson(QByteArray &out) const
{
    out.append('{');
    JsonText::appendKey(out, QStringLiteral("field"));
    JsonText::appendString(out, _field);
    out.append(',');
    JsonText::appendKey(out, QStringLiteral("operator"));
    JsonText::appendString(out, _operator);
    out.append(',');
    JsonText::appendKey(out, QStringLiteral("value"));
    // Picks the writer by the variant's alternative; only the monostate case reaches the final
    // else and gives null.
    if (const auto *text = std::get_if<QString>(&_value)) {
        JsonText::appendString(out, *text);
    } else if (const auto *number = std::get_if<qint64>(&_value)) {
        JsonText::appendInteger(out, *number);
    } else if (const auto *ids = std::get_if<QList<qint64>>(&_value)) {
        out.append('[');
        // The comma goes before every element but the first, so ids {3, 7} give [3,7] and an empty
        // list gives [].
        for (qsizetype i = 0; i < ids->size(); ++i) {
            if (i)
                out.append(',');
            JsonText::appendInteger(out, ids->at(i));
        }
        out.append(']');
    } else {
        JsonText::appendNull(out);
    }
    // Each optional key is added only when set, and always after "value", so the order of keys
    // stays fixed.
    if (_table) {
        out.append(',');
        JsonText::appendKey(out, QStringLiteral("table"));
        JsonText::appendString(out, *_table);
    }
    if (_column) {
        out.append(',');
        JsonText::appendKey(out, QStringLiteral("column"));
        JsonText::appendString(out, *_column);
    }
    out.append('}');
}

QByteArray SyncCondition::toJson() const
{
    QByteArray out;
    appendJson(out);
    return out;
}

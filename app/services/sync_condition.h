#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

// One condition of a sync request: a column of the requested table compared with
// a value ("updated_at" > a watermark, "line_id" > the last stored line), or
// tested for membership in a list of ids or in a column of a book's line table.
class SyncCondition
{
public:
    // "field" > a date text ("yyyy-MM-dd HH:mm:ss", local time).
    static SyncCondition after(const QString &field, const QString &dateText);
    // "field" > an integer.
    static SyncCondition greaterThan(const QString &field, qint64 value);
    // "field" IN [ids].
    static SyncCondition in(const QString &field, const QList<qint64> &ids);
    // "field" IN the values of `column` in the book table `table`.
    static SyncCondition inColumnOf(const QString &field, const QString &table, const QString &column);

    const QString &field() const { return _field; }
    const QString &op() const { return _operator; }

    // {"field", "operator", "value"[, "table", "column"]}, in that order.
    void appendJson(QByteArray &out) const;
    QByteArray toJson() const;

    friend bool operator==(const SyncCondition &, const SyncCondition &) = default;

private:
    using Value = std::variant<std::monostate, QString, qint64, QList<qint64>>;

    SyncCondition(QString field, QString op, Value value);

    QString _field;
    QString _operator;
    Value _value;
    std::optional<QString> _table;
    std::optional<QString> _column;
};

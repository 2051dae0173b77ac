#include "database/server_row.h"

ServerRow::ServerRow(std::initializer_list<std::pair<QString, QVariant>> entries)
{
    for (const auto &[key, value] : entries)
        insert(key, value);
}

ServerRow ServerRow::fromJson(const QJsonObject &object)
{
    ServerRow row;
    for (auto it = object.begin(); it != object.end(); ++it)
        row.insert(it.key(), it.value().toVariant());
    return row;
}

ServerRow ServerRow::fromMap(const QVariantMap &map)
{
    ServerRow row;
    for (auto it = map.begin(); it != map.end(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

void ServerRow::insert(const QString &key, const QVariant &value)
{
    const qsizetype index = _keys.indexOf(key);
    if (index >= 0) {
        _values[index] = value;
        return;
    }
    _keys.append(key);
    _values.append(value);
}

QVariant ServerRow::value(const QString &key) const
{
    const qsizetype index = _keys.indexOf(key);
    return index < 0 ? QVariant() : _values.at(index);
}

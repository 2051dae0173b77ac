/*
 * Keys and values live in two parallel lists in arrival order, and every constructor and factory
 * builds through insert. A duplicate key keeps its first position with the last value, and a hash
 * of positions appears only once the row grows past a short scan.
 */
#include "database/server_row.h"

#include "enums/errors.h"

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

ServerRow ServerRow::fromJson(const QJsonObject &object, qsizetype maxKeys)
{
    if (object.size() > maxKeys)
        throw FormatError(QStringLiteral("a server row has %1 keys, more than the %2 columns of its table")
                              .arg(object.size())
                              .arg(maxKeys));
    return fromJson(object);
}

ServerRow ServerRow::fromMap(const QVariantMap &map)
{
    ServerRow row;
    for (auto it = map.begin(); it != map.end(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

namespace {
// Up to this many keys a scan of the key list beats hashing.
constexpr qsizetype scannedKeys = 32;
}

void ServerRow::insert(const QString &key, const QVariant &value)
{
    const qsizetype index = indexOf(key);
    if (index >= 0) {
        _values[index] = value;
        return;
    }
    _keys.append(key);
    _values.append(value);
    // Once built, the index is kept in step with every appended key; at the 33rd key it is built
    // from all keys at once, with room reserved for twice as many.
    if (!_index.isEmpty()) {
        _index.insert(key, _keys.size() - 1);
    } else if (_keys.size() > scannedKeys) {
        _index.reserve(_keys.size() * 2);
        for (qsizetype i = 0; i < _keys.size(); ++i)
            _index.insert(_keys.at(i), i);
    }
}

qsizetype ServerRow::indexOf(const QString &key) const
{
    // A hash lookup yields -1 for an absent key, as the list scan does.
    if (!_index.isEmpty())
        return _index.value(key, -1);
    return _keys.indexOf(key);
}

QVariant ServerRow::value(const QString &key) const
{
    const qsizetype index = indexOf(key);
    return index < 0 ? QVariant() : _values.at(index);
}

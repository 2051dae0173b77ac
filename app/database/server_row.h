#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <initializer_list>
#include <utility>

// One row as the content server sends it: column names with their values, in the
// order the keys arrived. Values are texts, numbers, booleans or null.
class ServerRow
{
public:
    ServerRow() = default;
    ServerRow(std::initializer_list<std::pair<QString, QVariant>> entries);

    // The members of a decoded JSON object (in the object's own key order).
    static ServerRow fromJson(const QJsonObject &object);
    // The same, refused with a FormatError before any member is read when the
    // object has more members than maxKeys (the columns of the row's table): a
    // hostile answer must not cost work per key.
    static ServerRow fromJson(const QJsonObject &object, qsizetype maxKeys);
    static ServerRow fromMap(const QVariantMap &map);

    // Replaces the value of an existing key, else appends the key. Constant time
    // on average, so a row of many keys is built in linear time.
    void insert(const QString &key, const QVariant &value);

    const QStringList &keys() const { return _keys; }
    const QVariantList &values() const { return _values; }
    qsizetype size() const { return _keys.size(); }
    bool contains(const QString &key) const { return indexOf(key) >= 0; }
    // A key the row lacks reads as null.
    QVariant value(const QString &key) const;
    qsizetype indexOf(const QString &key) const;

    friend bool operator==(const ServerRow &a, const ServerRow &b)
    {
        return a._keys == b._keys && a._values == b._values;
    }

private:
    QStringList _keys;
    QVariantList _values;
    // Key positions, kept only once a row outgrows a short scan (rows of the
    // schema's tables have at most a few dozen keys and never need it).
    QHash<QString, qsizetype> _index;
};

#pragma once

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
    static ServerRow fromMap(const QVariantMap &map);

    // Replaces the value of an existing key, else appends the key.
    void insert(const QString &key, const QVariant &value);

    const QStringList &keys() const { return _keys; }
    const QVariantList &values() const { return _values; }
    qsizetype size() const { return _keys.size(); }
    bool contains(const QString &key) const { return _keys.contains(key); }
    // A key the row lacks reads as null.
    QVariant value(const QString &key) const;
    qsizetype indexOf(const QString &key) const { return _keys.indexOf(key); }

    friend bool operator==(const ServerRow &, const ServerRow &) = default;

private:
    QStringList _keys;
    QVariantList _values;
};

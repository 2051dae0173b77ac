#pragma once

#include "enums/role.h"

#include <QList>
#include <QMetaType>
#include <QRgb>
#include <QString>

#include <optional>
#include <utility>

// A map keyed by Role that keeps the order in which its keys were first inserted.
// The colour and visibility settings are listed in a fixed role order (the settings
// rows, the stored keys), which a hash or a map sorted by index would lose.
template<typename V>
class RoleMap final
{
public:
    using Entry = std::pair<Role, V>;

    RoleMap() = default;
    RoleMap(std::initializer_list<Entry> entries)
    {
        for (const Entry &entry : entries)
            insert(entry.first, entry.second);
    }

    // Replaces the value of a key in place, or appends the key at the end.
    void insert(Role key, const V &value)
    {
        for (Entry &entry : _entries) {
            if (entry.first == key) {
                entry.second = value;
                return;
            }
        }
        _entries.append({key, value});
    }

    std::optional<V> value(Role key) const
    {
        for (const Entry &entry : _entries) {
            if (entry.first == key)
                return entry.second;
        }
        return std::nullopt;
    }

    V value(Role key, const V &fallback) const { return value(key).value_or(fallback); }

    bool contains(Role key) const { return value(key).has_value(); }

    QList<Role> keys() const
    {
        QList<Role> result;
        result.reserve(_entries.size());
        for (const Entry &entry : _entries)
            result.append(entry.first);
        return result;
    }

    qsizetype size() const { return _entries.size(); }
    bool isEmpty() const { return _entries.isEmpty(); }

    auto begin() const { return _entries.cbegin(); }
    auto end() const { return _entries.cend(); }

    // Same keys in the same order with the same values.
    bool operator==(const RoleMap &other) const { return _entries == other._entries; }

private:
    QList<Entry> _entries;
};

using RoleColorMap = RoleMap<QRgb>;
using RoleVisibilityMap = RoleMap<bool>;
using RoleKeyMap = RoleMap<QString>;

Q_DECLARE_METATYPE(RoleColorMap)
Q_DECLARE_METATYPE(RoleVisibilityMap)

#pragma once

#include "services/sync_condition.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

// A group of a request's filter: conditions, or nested groups, combined by
// "AND" or "OR" ("logic" is null for a group of one member).
class SyncFilterGroup
{
public:
    static SyncFilterGroup of(const SyncCondition &condition);
    static SyncFilterGroup allOf(const QList<SyncCondition> &conditions);
    static SyncFilterGroup anyOf(const std::vector<SyncFilterGroup> &groups);

    const std::optional<QString> &logic() const { return _logic; }
    const QList<SyncCondition> &conditions() const { return _conditions; }
    const std::vector<SyncFilterGroup> &groups() const { return _groups; }

    // {"logic", "filter"}, in that order.
    void appendJson(QByteArray &out) const;
    QByteArray toJson() const;

    friend bool operator==(const SyncFilterGroup &, const SyncFilterGroup &) = default;

private:
    std::optional<QString> _logic;
    // One of the two is used: a group holds conditions or groups, never both.
    QList<SyncCondition> _conditions;
    std::vector<SyncFilterGroup> _groups;
};

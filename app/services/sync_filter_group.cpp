/*
 * Builds filter groups through three factories and writes them as JSON: of wraps one condition
 * with no logic, allOf joins conditions with AND when there is more than one, and anyOf joins
 * nested groups with OR. appendJson recurses through nested groups into one shared buffer.
 */
#include "services/sync_filter_group.h"

#include "services/json_text.h"

SyncFilterGroup SyncFilterGroup::of(const SyncCondition &condition)
{
    SyncFilterGroup group;
    group._conditions.append(condition);
    return group;
}

SyncFilterGroup SyncFilterGroup::allOf(const QList<SyncCondition> &conditions)
{
    SyncFilterGroup group;
    group._conditions = conditions;
    // A single condition, or none, leaves logic unset, and it is written as null.
    if (conditions.size() > 1)
        group._logic = QStringLiteral("AND");
    return group;
}

SyncFilterGroup SyncFilterGroup::anyOf(const std::vector<SyncFilterGroup> &groups)
{
    SyncFilterGroup group;
    group._groups = groups;
    // OR is set even for one group or none; usedTextsSync avoids the one-group case by using that
    // group directly.
    group._logic = QStringLiteral("OR");
    return group;
}

void SyncFilterGroup::appendJson(QByteArray &out) const
{
    out.append('{');
    JsonText::appendKey(out, QStringLiteral("logic"));
    if (_logic)
        JsonText::appendString(out, *_logic);
    else
        JsonText::appendNull(out);
    out.append(',');
    JsonText::appendKey(out, QStringLiteral("filter"));
    out.append('[');
    // Conditions come before nested groups in the one "filter" array, and first carries the comma
    // rule across both loops.
    bool first = true;
    for (const SyncCondition &condition : _conditions) {
        if (!first)
            out.append(',');
        first = false;
        condition.appendJson(out);
    }
    for (const SyncFilterGroup &group : _groups) {
        if (!first)
            out.append(',');
        first = false;
        group.appendJson(out);
    }
    out.append(']');
    out.append('}');
}

QByteArray SyncFilterGroup::toJson() const
{
    QByteArray out;
    appendJson(out);
    return out;
}

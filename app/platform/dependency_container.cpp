/*
 * Creates held objects on first use and removes them newest first. materialise runs a factory
 * once, and adopt stamps each new object with the current route and a rising order number, then
 * runs onInit. removeKey unregisters an object before dispose runs onClose and the deleter;
 * routeRemoved and clear sort by order, descending.
 */
#include "platform/dependency_container.h"

#include <algorithm>

DependencyContainer &DependencyContainer::instance()
{
    // What it holds lives as long as the process; never destroyed, so nothing it
    // holds is dropped half-way through the end of the process without its hooks.
    static auto *container = new DependencyContainer;
    return *container;
}

void *DependencyContainer::materialise(Entry &entry)
{
    if (!entry.instance) {
        auto [object, deleter] = entry.factory();
        entry.instance = object;
        entry.deleter = std::move(deleter);
        adopt(entry);
    }
    return entry.instance;
}

void DependencyContainer::adopt(Entry &entry)
{
    entry.route = _currentRoute;
    entry.order = _nextOrder++;
    if (Lifecycle *hooks = entry.lifecycle(entry.instance))
        hooks->onInit();
}

void DependencyContainer::dispose(Entry &entry)
{
    if (!entry.instance)
        return;
    void *object = entry.instance;
    entry.instance = nullptr;
    if (Lifecycle *hooks = entry.lifecycle(object))
        hooks->onClose();
    entry.deleter(object);
}

void DependencyContainer::removeKey(std::type_index key)
{
    auto it = _entries.find(key);
    if (it == _entries.end())
        return;
    // The entry leaves the map before disposal, so during onClose a lookup of that type throws
    // DependencyNotFound.
    Entry entry = std::move(it->second);
    _entries.erase(it);
    dispose(entry);
}

void DependencyContainer::routeRemoved(const QString &routeKey)
{
    // Objects adopted before any route carry the empty route, so this early return keeps them.
    if (routeKey.isEmpty())
        return;
    // Newest first, so an object made from another one goes before it.
    std::vector<std::pair<quint64, std::type_index>> doomed;
    for (auto &[key, entry] : _entries) {
        // Registrations whose factory never ran are skipped and stay registered.
        if (entry.instance && entry.route == routeKey)
            doomed.emplace_back(entry.order, key);
    }
    std::sort(doomed.begin(), doomed.end(), [](auto &a, auto &b) { return a.first > b.first; });
    for (auto &[order, key] : doomed)
        removeKey(key);
}

void DependencyContainer::clear()
{
    std::vector<std::pair<quint64, std::type_index>> all;
    for (auto &[key, entry] : _entries)
        all.emplace_back(entry.order, key);
    std::sort(all.begin(), all.end(), [](auto &a, auto &b) { return a.first > b.first; });
    for (auto &[order, key] : all)
        removeKey(key);
    _entries.clear();
    _currentRoute.clear();
}

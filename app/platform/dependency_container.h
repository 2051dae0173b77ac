#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>
#include <vector>

// Optional life-cycle hooks of an object held by the container: onInit runs right
// after the container creates or receives it, onClose right before it is dropped.
class Lifecycle
{
public:
    virtual ~Lifecycle() = default;
    virtual void onInit() {}
    virtual void onClose() {}
};

class DependencyNotFound : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

// Shared objects found by type. An object that is first created (or put) while a
// route is current belongs to that route: when the navigator removes the route,
// the object is closed, deleted and unregistered, factory included. Objects that
// exist before the first route never go that way.
class DependencyContainer
{
public:
    static DependencyContainer &instance();

    // Registers a factory that runs on the first lookup of T. A type that is
    // already registered keeps what it has.
    template<class T>
    void lazyPut(std::function<T *()> factory)
    {
        const auto key = std::type_index(typeid(T));
        if (_entries.count(key))
            return;
        Entry entry;
        entry.factory = [factory]() -> std::pair<void *, std::function<void(void *)>> {
            T *object = factory();
            return {object, [](void *p) { deleteObject(static_cast<T *>(p)); }};
        };
        entry.lifecycle = [](void *p) -> Lifecycle * { return lifecycleOf(static_cast<T *>(p)); };
        _entries.emplace(key, std::move(entry));
    }

    // Registers an object the caller made. When T is registered already, the new
    // object is dropped and the registered one is returned.
    template<class T>
    T *put(std::unique_ptr<T> object)
    {
        const auto key = std::type_index(typeid(T));
        if (auto it = _entries.find(key); it != _entries.end())
            return static_cast<T *>(materialise(it->second));
        Entry entry;
        entry.lifecycle = [](void *p) -> Lifecycle * { return lifecycleOf(static_cast<T *>(p)); };
        entry.instance = object.release();
        entry.deleter = [](void *p) { deleteObject(static_cast<T *>(p)); };
        auto &placed = _entries.emplace(key, std::move(entry)).first->second;
        adopt(placed);
        return static_cast<T *>(placed.instance);
    }

    // The registered instance of T, created by its factory on the first lookup.
    template<class T>
    T *find()
    {
        const auto key = std::type_index(typeid(T));
        auto it = _entries.find(key);
        if (it == _entries.end())
            throw DependencyNotFound(std::string("no object registered for ") + typeid(T).name());
        return static_cast<T *>(materialise(it->second));
    }

    template<class T>
    bool isRegistered() const { return _entries.count(std::type_index(typeid(T))) > 0; }

    // True when T is registered and its instance exists (its factory has run).
    template<class T>
    bool isPrepared() const
    {
        auto it = _entries.find(std::type_index(typeid(T)));
        return it != _entries.end() && it->second.instance;
    }

    template<class T>
    void remove() { removeKey(std::type_index(typeid(T))); }

    // The navigator reports the route that is current (empty: none) and each removed route.
    void setCurrentRoute(const QString &routeKey) { _currentRoute = routeKey; }
    QString currentRoute() const { return _currentRoute; }
    void routeRemoved(const QString &routeKey);

    // Drops every object and registration (tests, the end of the process).
    void clear();

private:
    struct Entry
    {
        std::function<std::pair<void *, std::function<void(void *)>>()> factory;
        std::function<Lifecycle *(void *)> lifecycle;
        void *instance = nullptr;
        std::function<void(void *)> deleter;
        QString route;
        quint64 order = 0;
    };

    template<class T>
    static Lifecycle *lifecycleOf(T *p)
    {
        if constexpr (std::is_base_of_v<Lifecycle, T>)
            return p;
        else
            return nullptr;
    }
    template<class T>
    static void deleteObject(T *p);

    void *materialise(Entry &entry);
    void adopt(Entry &entry);
    void removeKey(std::type_index key);
    void dispose(Entry &entry);

    std::unordered_map<std::type_index, Entry> _entries;
    QString _currentRoute;
    quint64 _nextOrder = 1;
};

#include <QObject>

template<class T>
void DependencyContainer::deleteObject(T *p)
{
    if constexpr (std::is_base_of_v<QObject, T>)
        static_cast<QObject *>(p)->deleteLater();
    else
        delete p;
}

#pragma once

#include <memory>
#include <optional>
#include <utility>

// An optional record that copies share instead of duplicating: a book's lines and
// the reader's rows hand the same response and section around many times (every
// row list, every filter run, every settings change), and a record with its
// fifteen language columns is far larger than a pointer. The record is never
// changed through the handle; giving a line another record replaces the handle.
// Reads like std::optional, so a line's fields are used as before.
template<class T>
class SharedRecord final
{
public:
    SharedRecord() = default;
    SharedRecord(std::nullopt_t) { }
    SharedRecord(const T &value) : _record(std::make_shared<const T>(value)) { }
    SharedRecord(T &&value) : _record(std::make_shared<const T>(std::move(value))) { }
    SharedRecord(const std::optional<T> &value)
    {
        if (value)
            _record = std::make_shared<const T>(*value);
    }
    SharedRecord(std::optional<T> &&value)
    {
        if (value)
            _record = std::make_shared<const T>(std::move(*value));
    }

    bool has_value() const { return _record != nullptr; }
    explicit operator bool() const { return has_value(); }
    const T &operator*() const { return *_record; }
    const T *operator->() const { return _record.get(); }
    const T &value() const
    {
        if (!_record)
            throw std::bad_optional_access();
        return *_record;
    }
    template<class U>
    T value_or(U &&fallback) const
    {
        return _record ? *_record : T(std::forward<U>(fallback));
    }
    void reset() { _record.reset(); }

    // A copy of the record, for the callers that keep one of their own.
    operator std::optional<T>() const { return _record ? std::optional<T>(*_record) : std::nullopt; }

    // Whether both handles hold the very same record (not merely equal ones).
    bool sharesWith(const SharedRecord &other) const { return _record == other._record; }

    friend bool operator==(const SharedRecord &a, const SharedRecord &b)
    {
        if (a._record == b._record)
            return true;
        return a._record && b._record && *a._record == *b._record;
    }
    friend bool operator==(const SharedRecord &a, std::nullopt_t) { return !a._record; }

private:
    std::shared_ptr<const T> _record;
};

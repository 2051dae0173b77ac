#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QLocale>
#include <QString>

#include <optional>

// The pieces the generated records build their text form and hash from.
class RecordFields
{
public:
    static QString text(const std::optional<qint64> &value)
    {
        return value ? QString::number(*value) : null();
    }
    static QString text(const std::optional<double> &value)
    {
        return value ? QString::number(*value, 'g', QLocale::FloatingPointShortest) : null();
    }
    static QString text(const std::optional<QString> &value) { return value ? *value : null(); }
    static QString text(const std::optional<QDateTime> &value)
    {
        return value ? value->toString(Qt::ISODateWithMs) : null();
    }

    // Absent mixes in a marker of its own, so {} and {0} rarely collide.
    template<typename T>
    static size_t hash(size_t seed, const std::optional<T> &value) noexcept
    {
        return value ? QtPrivate::QHashCombine()(seed, *value) : QtPrivate::QHashCombine()(seed, absentMarker);
    }

private:
    static QString null() { return QStringLiteral("null"); }
    static constexpr size_t absentMarker = 0x9e3779b97f4a7c15ull;
};

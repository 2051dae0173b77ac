#pragma once

// Names, text forms and indexes of the content enumerations. Stored data reaches them
// three ways: by index (roles in book lines, lectionary kinds), by name (the contrast
// mode setting) and by text form, "Type.value" (the per-role preference keys), so each
// enumeration lists its value names once, in index order, in an EnumTraits
// specialisation next to its declaration.

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <string_view>
#include <type_traits>

template<typename E>
struct EnumTraits; // specialised per enumeration: typeName and names (index order)

template<typename E>
constexpr std::size_t enumCount()
{
    return EnumTraits<E>::names.size();
}

template<typename E>
constexpr int enumIndex(E value)
{
    return static_cast<int>(static_cast<std::underlying_type_t<E>>(value));
}

// Every value in index order.
template<typename E>
constexpr std::array<E, EnumTraits<E>::names.size()> enumValues()
{
    std::array<E, EnumTraits<E>::names.size()> values{};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<E>(i);
    return values;
}

// The value's name alone, such as "priest".
template<typename E>
QString enumName(E value)
{
    const auto index = static_cast<std::size_t>(enumIndex(value));
    if (index >= enumCount<E>())
        return {};
    const std::string_view name = EnumTraits<E>::names[index];
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// The type name, a point and the value's name, such as "Role.priest".
template<typename E>
QString enumTextForm(E value)
{
    const std::string_view type = EnumTraits<E>::typeName;
    return QString::fromLatin1(type.data(), qsizetype(type.size())) + QLatin1Char('.')
           + enumName(value);
}

template<typename E>
std::optional<E> enumFromIndex(qint64 index)
{
    if (index < 0 || index >= qint64(enumCount<E>()))
        return std::nullopt;
    return static_cast<E>(index);
}

template<typename E>
std::optional<E> enumFromName(QStringView name)
{
    for (std::size_t i = 0; i < enumCount<E>(); ++i) {
        const std::string_view candidate = EnumTraits<E>::names[i];
        if (name == QLatin1StringView(candidate.data(), qsizetype(candidate.size())))
            return static_cast<E>(i);
    }
    return std::nullopt;
}

template<typename E>
std::optional<E> enumFromTextForm(QStringView textForm)
{
    const std::string_view type = EnumTraits<E>::typeName;
    const QLatin1StringView prefix(type.data(), qsizetype(type.size()));
    if (!textForm.startsWith(prefix) || textForm.size() <= prefix.size()
        || textForm.at(prefix.size()) != QLatin1Char('.'))
        return std::nullopt;
    return enumFromName<E>(textForm.mid(prefix.size() + 1));
}

#pragma once

#include "enums/enum_text.h"

// The reader's colour set. The settings keep it by name ("light", "dark", "custom").
enum class ContrastMode : int {
    light,
    dark,
    custom,
};

template<>
struct EnumTraits<ContrastMode>
{
    static constexpr std::string_view typeName = "ContrastMode";
    static constexpr std::array<std::string_view, 3> names = {"light", "dark", "custom"};
};

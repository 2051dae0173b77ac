#pragma once

#include "enums/enum_text.h"

// The kind of lectionary in force. The index is the KataType of internal_readings.
enum class Lectionary : int {
    undefined,
    daily,
    sunday,
    lent,
    pentecost,
    feast,
};

template<>
struct EnumTraits<Lectionary>
{
    static constexpr std::string_view typeName = "Lectionary";
    static constexpr std::array<std::string_view, 6> names = {
        "undefined", "daily", "sunday", "lent", "pentecost", "feast",
    };
};

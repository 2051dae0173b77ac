#pragma once

#include "enums/enum_text.h"

// Who says a book line, or (the last three) which part of the reader a colour setting
// paints. book_contents.role stores the index, so the order is the order of stored
// data: append, never reorder.
enum class Role : int {
    undefined,
    congregationNorth,
    congregationSouth,
    priest,
    bishop,
    deacon,
    comment,
    sectionEnd,
    priestInaudible,
    refrain,
    sectionTitle,
    bible,
    background,
    role,
    divider,
};

template<>
struct EnumTraits<Role>
{
    static constexpr std::string_view typeName = "Role";
    static constexpr std::array<std::string_view, 15> names = {
        "undefined", "congregationNorth", "congregationSouth", "priest",       "bishop",
        "deacon",    "comment",           "sectionEnd",        "priestInaudible", "refrain",
        "sectionTitle", "bible",          "background",        "role",         "divider",
    };
};

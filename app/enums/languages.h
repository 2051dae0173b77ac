#pragma once

#include "enums/enum_text.h"

// The seventeen content languages. Each value's name is the iso code of its Language
// (models/language.h), which is how the settings store a language.
enum class LANGUAGES : int {
    ar,
    ar_t,
    cop,
    cop_t,
    de,
    en,
    es,
    fr,
    id,
    it,
    nl,
    pt,
    th,
    tr,
    ur,
    zh_Hans,
    zh_Hant,
};

template<>
struct EnumTraits<LANGUAGES>
{
    static constexpr std::string_view typeName = "LANGUAGES";
    static constexpr std::array<std::string_view, 17> names = {
        "ar", "ar_t", "cop", "cop_t", "de", "en", "es",      "fr",     "id",
        "it", "nl",   "pt",  "th",    "tr", "ur", "zh_Hans", "zh_Hant",
    };
};

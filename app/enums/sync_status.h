#pragma once

#include "enums/enum_text.h"

// The stage of a running download; the home screen picks its progress text by index.
enum class SyncStatus : int {
    loading,
    downloadingBooks,
    downloadingKatamares,
    downloadingReadings,
    downloadingSundays,
    downloadingBible,
    savingBible,
    done,
};

template<>
struct EnumTraits<SyncStatus>
{
    static constexpr std::string_view typeName = "SyncStatus";
    static constexpr std::array<std::string_view, 8> names = {
        "loading",          "downloadingBooks", "downloadingKatamares", "downloadingReadings",
        "downloadingSundays", "downloadingBible", "savingBible",        "done",
    };
};

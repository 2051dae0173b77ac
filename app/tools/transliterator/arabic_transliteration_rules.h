#pragma once

#include "transliteration_rule_table.h"

#include <memory>

// Arabic to Latin letters.
class ArabicTransliterationRules final
{
public:
    // Built on first use (thread-safe) and shared by every caller for the
    // rest of the process.
    static std::shared_ptr<const TransliterationRuleTable> arabicToEnglishRules();
};

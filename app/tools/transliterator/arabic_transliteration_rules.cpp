/*
 * Holds the Arabic-to-Latin transliteration rules as a constant table of pattern and replacement
 * pairs, and builds from it, once per process, a TransliterationRuleTable that all callers share.
 * Most patterns are a single Arabic letter, presentation form, mark or digit. A few carry context:
 * separators between two digits, waw at the start, and waw and yeh after a character outside
 * $vowels. These context rules sit ahead of the plain rules for the same characters, for example 6
 * and 7 before 118 and 8 before 123. Some replacements are empty, so those characters are dropped
 * from the output.
 */
#include "arabic_transliteration_rules.h"

#include <iterator>

namespace {

using RuleText = TransliterationRuleTable::RuleText;

// Written with escapes so that no combining mark or invisible character can be
// lost or reordered by an editor. Numbers are the rules' places in the table.
constexpr RuleText kRules[] = {
    // Punctuation, the digit separators, waw and yeh by position, and the hamza forms.
    {u"\u060C", u","}, // 1
    {u"\u061B", u";"}, // 2
    {u"\u061F", u"?"}, // 3
    {u"[:Nd:]{\u066B}[:Nd:]", u","}, // 4
    {u"[:Nd:]{\u066C}[:Nd:]", u"."}, // 5
    {u"^\u0648", u"w"}, // 6
    {u"(?<=[^$vowels])\u0648", u"\u016B"}, // 7
    {u"(?<=[^$vowels])\u064A", u"y"}, // 8
    {u"\u0621", u"\u02BE"}, // 9
    {u"\u0622", u"\u0101"}, // 10
    {u"\u0623", u"a"}, // 11
    {u"\u0624", u"u"}, // 12
    {u"\u0625", u"i"}, // 13
    {u"\u0626", u"i\u2019"}, // 14

    // Letters: presentation forms, then the base letter.
    {u"\uFE8D", u"\u0101"}, // 15
    {u"\uFE8E", u"\u0101"}, // 16
    {u"\u0627", u"\u0101"}, // 17
    {u"\uFE91", u"b"}, // 18
    {u"\uFE92", u"b"}, // 19
    {u"\uFE90", u"b"}, // 20
    {u"\u0628", u"b"}, // 21
    {u"\uFE97", u"t"}, // 22
    {u"\uFE98", u"t"}, // 23
    {u"\uFE96", u"t"}, // 24
    {u"\u0629", u"h"}, // 25
    {u"\u062A", u"t"}, // 26
    {u"\uFE9B", u"th"}, // 27
    {u"\uFE9C", u"th"}, // 28
    {u"\uFE9A", u"th"}, // 29
    {u"\u062B", u"th"}, // 30
    {u"\uFE9F", u"g"}, // 31
    {u"\uFEA0", u"g"}, // 32
    {u"\uFE9E", u"g"}, // 33
    {u"\u062C", u"g"}, // 34
    {u"\uFEA3", u"\u1E25"}, // 35
    {u"\uFEA4", u"\u1E25"}, // 36
    {u"\uFEA2", u"\u1E25"}, // 37
    {u"\u062D", u"\u1E25"}, // 38
    {u"\uFEA7", u"kh"}, // 39
    {u"\uFEA8", u"kh"}, // 40
    {u"\uFEA6", u"kh"}, // 41
    {u"\u062E", u"kh"}, // 42
    {u"\uFEA9", u"d"}, // 43
    {u"\uFEAA", u"d"}, // 44
    {u"\u062F", u"d"}, // 45
    {u"\uFEAB", u"z"}, // 46
    {u"\uFEAC", u"z"}, // 47
    {u"\u0630", u"z"}, // 48
    {u"\uFEAD", u"r"}, // 49
    {u"\uFEAE", u"r"}, // 50
    {u"\u0631", u"r"}, // 51
    {u"\uFEAF", u"z"}, // 52
    {u"\uFEB0", u"z"}, // 53
    {u"\u0632", u"z"}, // 54
    {u"\uFEB3", u"s"}, // 55
    {u"\uFEB4", u"s"}, // 56
    {u"\uFEB2", u"s"}, // 57
    {u"\u0633", u"s"}, // 58
    {u"\uFEB7", u"sh"}, // 59
    {u"\uFEB8", u"sh"}, // 60
    {u"\uFEB6", u"sh"}, // 61
    {u"\u0634", u"sh"}, // 62
    {u"\uFEBB", u"\u1E63"}, // 63
    {u"\uFEBC", u"\u1E63"}, // 64
    {u"\uFEBA", u"\u1E63"}, // 65
    {u"\u0635", u"\u1E63"}, // 66
    {u"\uFEBF", u"\u1E0D"}, // 67
    {u"\uFEC0", u"\u1E0D"}, // 68
    {u"\uFEBE", u"\u1E0D"}, // 69
    {u"\u0636", u"\u1E0D"}, // 70
    {u"\uFEC3", u"\u1E6D"}, // 71
    {u"\uFEC4", u"\u1E6D"}, // 72
    {u"\uFEC2", u"\u1E6D"}, // 73
    {u"\u0637", u"\u1E6D"}, // 74
    {u"\uFEC7", u"\u1E93"}, // 75
    {u"\uFEC8", u"\u1E93"}, // 76
    {u"\uFEC6", u"\u1E93"}, // 77
    {u"\u0638", u"\u1E93"}, // 78
    {u"\uFECB", u"3"}, // 79
    {u"\uFECC", u"3"}, // 80
    {u"\uFECA", u"3"}, // 81
    {u"\u0639", u"3"}, // 82
    {u"\uFECF", u"gh"}, // 83
    {u"\uFED0", u"gh"}, // 84
    {u"\uFECE", u"gh"}, // 85
    {u"\u063A", u"gh"}, // 86
    {u"\u0640", u""}, // 87
    {u"\uFED3", u"f"}, // 88
    {u"\uFED4", u"f"}, // 89
    {u"\uFED2", u"f"}, // 90
    {u"\u0641", u"f"}, // 91
    {u"\uFED7", u"q"}, // 92
    {u"\uFED8", u"q"}, // 93
    {u"\uFED6", u"q"}, // 94
    {u"\u0642", u"q"}, // 95
    {u"\uFEDB", u"k"}, // 96
    {u"\uFEDC", u"k"}, // 97
    {u"\uFEDA", u"k"}, // 98
    {u"\u0643", u"k"}, // 99
    {u"\uFEDF", u"l"}, // 100
    {u"\uFEE0", u"l"}, // 101
    {u"\uFEDE", u"l"}, // 102
    {u"\u0644", u"l"}, // 103
    {u"\uFEE3", u"m"}, // 104
    {u"\uFEE4", u"m"}, // 105
    {u"\uFEE2", u"m"}, // 106
    {u"\u0645", u"m"}, // 107
    {u"\uFEE7", u"n"}, // 108
    {u"\uFEE8", u"n"}, // 109
    {u"\uFEE6", u"n"}, // 110
    {u"\u0646", u"n"}, // 111
    {u"\uFEEB", u"h"}, // 112
    {u"\uFEEC", u"h"}, // 113
    {u"\uFEEA", u"h"}, // 114
    {u"\u0647", u"h"}, // 115
    {u"\uFEED", u"w"}, // 116
    {u"\uFEEE", u"oo"}, // 117
    {u"\u0648", u"u"}, // 118
    {u"\u0649", u"\u0101"}, // 119
    {u"\uFEF3", u"y"}, // 120
    {u"\uFEF4", u"y"}, // 121
    {u"\uFEF2", u"y"}, // 122
    {u"\u064A", u"y"}, // 123

    // Vowel signs and other combining marks.
    {u"\u064B", u"an"}, // 124
    {u"\u064C", u"un"}, // 125
    {u"\u064D", u"in"}, // 126
    {u"\u064E", u"a"}, // 127
    {u"\u064F", u"u"}, // 128
    {u"\u0650", u"i"}, // 129
    {u"\u0651", u"\u02C9"}, // 130
    {u"\u0652", u""}, // 131
    {u"\u0653", u"\u0302"}, // 132
    {u"\u0654", u"\u0309"}, // 133
    {u"\u0655", u"2"}, // 134
    {u"\u0656", u"a"}, // 135
    {u"\u0657", u"a"}, // 136
    {u"\u0658", u"t"}, // 137
    {u"\u0659", u"l"}, // 138
    {u"\u065A", u"m"}, // 139
    {u"\u065B", u"n"}, // 140
    {u"\u065C", u"y"}, // 141
    {u"\u065D", u"m"}, // 142
    {u"\u065E", u"a"}, // 143
    {u"\u065F", u"l"}, // 144

    // Arabic-Indic digits and signs.
    {u"\u0660", u"0"}, // 145
    {u"\u0661", u"1"}, // 146
    {u"\u0662", u"2"}, // 147
    {u"\u0663", u"3"}, // 148
    {u"\u0664", u"4"}, // 149
    {u"\u0665", u"5"}, // 150
    {u"\u0666", u"6"}, // 151
    {u"\u0667", u"7"}, // 152
    {u"\u0668", u"8"}, // 153
    {u"\u0669", u"9"}, // 154
    {u"\u066A", u"%"}, // 155
    {u"\u066B", u"."}, // 156
    {u"\u066C", u","}, // 157
    {u"\u066D", u"*"}, // 158
};

// Ties the entry count to the trailing numbers: adding or removing a rule needs this count and the
// numbers below it changed together, or the build fails.
static_assert(std::size(kRules) == 158);

} // namespace

std::shared_ptr<const TransliterationRuleTable> ArabicTransliterationRules::arabicToEnglishRules()
{
    // A function-local static, initialised once even under concurrent first calls. Each call
    // returns a copy of the same shared pointer, so every caller shares one table that lives until
    // static destruction.
    static const std::shared_ptr<const TransliterationRuleTable> table = TransliterationRuleTable::fromTexts(kRules);
    return table;
}

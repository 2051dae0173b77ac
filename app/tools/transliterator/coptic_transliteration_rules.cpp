/*
 * Builds the Coptic-to-Latin rule table from 306 pairs of UTF-16 strings, each pair a form to find
 * and the text that replaces it, and hands it out as one shared TransliterationRuleTable. The
 * pairs run from most specific to least: marked abbreviations and symbols spelled out as Coptic
 * words, proper names with fixed Latin spellings, two-letter combinations, letters carrying the
 * combining grave accent, a Latin "ee" cut to "e", single letters in both cases, and last "@". The
 * group comments rely on the rules being taken in table order, so moving a rule changes what later
 * rules see. For instance, rule 148 gives "ve", and a following accented letter gives "ed" by rule
 * 196, which makes "veed"; rule 241 then leaves "ved", which it could not do if it came after the
 * accent rules were gone. The array sits in an anonymous namespace, so unicodeToEnglishRules is
 * the only way to reach it.
 */
#include "coptic_transliteration_rules.h"

#include <iterator>

namespace {

using RuleText = TransliterationRuleTable::RuleText;

// Written with escapes so that no combining mark or invisible character can be
// lost or reordered by an editor. Numbers are the rules' places in the table.
constexpr RuleText kRules[] = {
    // Abbreviations (letters under a macron or overline) and symbols become whole words first,
    // so the letter rules below transliterate them like any other word.
    {u"\u2C80\uFE26\u2C97\uFE26", u"\u2C80\u2C97\u2C97\u2C8F\u2C97\u2C9F\u2CA9\u2C93\u2C81"}, // 1
    {u"\u2C81\uFE26\u2C97\uFE26", u"\u2C81\u2C97\u2C97\u2C8F\u2C97\u2C9F\u2CA9\u2C93\u2C81"}, // 2
    {u"\u2C80\uFE26\u2C99\uFE26", u"\u2C80\u2C99\u2C8F\u2C9B"}, // 3
    {u"\u2C81\uFE26\u2C99\uFE26", u"\u2C81\u2C99\u2C8F\u2C9B"}, // 4
    {u"\u2C80\uFE26\u2CA1\uFE26\u2C9F\uFE26\u2CA5\uFE26", u"\u2C80\u2CA1\u2C9F\u2CA5\u2CA7\u2C9F\u2C97\u2C9F\u2CA5"}, // 5
    {u"\u2C81\uFE26\u2CA1\uFE26\u2C9F\uFE26\u2CA5\uFE26", u"\u2C81\u2CA1\u2C9F\u2CA5\u2CA7\u2C9F\u2C97\u2C9F\u2CA5"}, // 6
    {u"\u2C80\uFE26\u2CA3\uFE26\u2C93\uFE26", u"\u2C80\u2CA3\u2C93\u2CA1\u0300\u2CA3\u2C89\u2CA5\u2C83\u2C89\u2CA9\u2C93\u2C9B"}, // 7
    {u"\u2C81\uFE26\u2CA3\uFE26\u2C93\uFE26", u"\u2C81\u2CA3\u2C93\u2CA1\u0300\u2CA3\u2C89\u2CA5\u2C83\u2C89\u2CA9\u2C93\u2C9B"}, // 8
    {u"\u2C86\uFE26\u2C81\uFE26\u2C87\uFE26", u"\u2C86\u2C81\u2CA9\u2C93\u2C87"}, // 9
    {u"\u2C87\uFE26\u2C81\uFE26\u2C87\uFE26", u"\u2C87\u2C81\u2CA9\u2C93\u2C87"}, // 10
    {u"\u2C86\u0305\u2C9F\u0305", u"\u2C86\u2C9F\u2C9D\u2C81"}, // 11
    {u"\u2C87\u0305\u2C9F\u0305", u"\u2C87\u2C9F\u2C9D\u2C81"}, // 12
    {u"\u2C86\u033F\u2C9F\uFE26\u2C9D\uFE26", u"\u2C86\u2C9F\u2C9D\u2C81\u2CA5\u2C93"}, // 13
    {u"\u2C87\uFE26\u2C9F\uFE26\u2C9D\uFE26", u"\u2C87\u2C9F\u2C9D\u2C81\u2CA5\u2C93"}, // 14
    {u"\u2C88\uFE26\u2C91\uFE26\u2CA9\uFE26", u"\u2C88\u2C91\u2C9F\u2CA9\u2C81\u2C83"}, // 15
    {u"\u2C89\uFE26\u2C91\uFE26\u2CA9\uFE26", u"\u2C89\u2C91\u2C9F\u2CA9\u2C81\u2C83"}, // 16
    {u"\u2C88\uFE26\u2CA9\uFE26\u2C81\uFE26\u2C85\uFE26", u"\u2C88\u2CA9\u2C81\u2C9B\u2C85\u2C85\u2C89\u2C97\u2C93\u2C9F\u2C9B"}, // 17
    {u"\u2C89\uFE26\u2CA9\uFE26\u2C81\uFE26\u2C85\uFE26", u"\u2C89\u2CA9\u2C81\u2C9B\u2C85\u2C85\u2C89\u2C97\u2C93\u2C9F\u2C9B"}, // 18
    {u"Z\u0305", u"\u03E2\u2C81\u03E3\u03E5"}, // 19
    {u"\u2C8D\u0305", u"\u03E3\u2C81\u03E3\u03E5"}, // 20
    {u"\u2C90\uFE26\u2CA5\uFE26", u"\u2C90\u2C89\u2C9F\u2CA5"}, // 21
    {u"\u2C91\uFE26\u2CA5\uFE26", u"\u2C91\u2C89\u2C9F\u2CA5"}, // 22
    {u"\u2C90\uFE26\u2CA9\uFE26", u"\u2C90\u2C89\u2C9F\u2CA9"}, // 23
    {u"\u2C91\uFE26\u2CA9\u0305", u"\u2C91\u2C89\u2C9F\u2CA9"}, // 24
    {u"\u2C92\u2C97\uFE26\u2C8F\uFE26\u2C99\uFE26", u"\u2C92\u2C89\u2CA3\u2C9F\u2CA9\u2CA5\u2C81\u2C97\u2C8F\u2C99"}, // 25
    {u"\u2C93\u2C97\uFE26\u2C8F\uFE26\u2C99\uFE26", u"\u2C93\u2C89\u2CA3\u2C9F\u2CA9\u2CA5\u2C81\u2C97\u2C8F\u2C99"}, // 26
    {u"\u2C92\uFE26\u2C8F\uFE26\u2CA5\uFE26", u"\u2C92\u2C8F\u2CA5\u2C9F\u2CA9\u2CA5"}, // 27
    {u"\u2C93\uFE26\u2C8F\uFE26\u2CA5\uFE26", u"\u2C93\u2C8F\u2CA5\u2C9F\u2CA9\u2CA5"}, // 28
    {u"\u2C92\u2CA5\uFE26\u2C97\uFE26", u"\u2C92\u2CA5\u2CA3\u2C81\u2C8F\u2C97"}, // 29
    {u"\u2C93\u2CA5\uFE26\u2C97\uFE26", u"\u2C93\u2CA5\u2CA3\u2C81\u2C8F\u2C97"}, // 30
    {u"\u2C92\u2CB1\uFE26\u2C81\uFE26", u"\u2C92\u2CB1\u2C81\u2C9B\u2C9B\u2C8F\u2CA5"}, // 31
    {u"\u2C93\u2CB1\uFE26\u2C81\uFE26", u"\u2C93\u2CB1\u2C81\u2C9B\u2C9B\u2C8F\u2CA5"}, // 32
    {u"\u2C92\u2CB1\uFE26\u2C9B\uFE26", u"\u2C92\u2CB1\u2C81\u2C9B\u2C9B\u2C8F\u2C9B"}, // 33
    {u"\u2C93\u2CB1\uFE26\u2C9B\uFE26", u"\u2C93\u2CB1\u2C81\u2C9B\u2C9B\u2C8F\u2C9B"}, // 34
    {u"\u2C94\uFE26\u2C89\uFE26\u2CAB\uFE26", u"\u2C94\u2C89\u2CAB\u2C81\u2C97\u2C89\u2C9F\u2C9B"}, // 35
    {u"\u2C95\uFE26\u2C89\uFE26\u2CAB\uFE26", u"\u2C95\u2C89\u2CAB\u2C81\u2C97\u2C89\u2C9F\u2C9B"}, // 36
    {u"\u2C94\uFE26\u2C89\uFE26", u"\u2C94\u2CA9\u2CA3\u2C93\u2C89"}, // 37
    {u"\u2C95\uFE26\u2C89\uFE26", u"\u2C95\u2CA9\u2CA3\u2C93\u2C89"}, // 38
    {u"\u2C94\uFE26\u2C89\uFE26\u2C9B\uFE26", u"\u2C94\u2CA9\u2CA3\u2C93\u2C89 \u2C89\u0300\u2C97\u2C89\u2C8F\u2CA5\u2C9F\u2C9B"}, // 39
    {u"\u2C95\uFE26\u2C89\uFE26\u2C9B\uFE26", u"\u2C95\u2CA9\u2CA3\u2C93\u2C89 \u2C89\u0300\u2C97\u2C89\u2C8F\u2CA5\u2C9F\u2C9B"}, // 40
    {u"\u2C94\uFE26\u2CA5\uFE26", u"\u2C94\u2CA9\u2CA3\u2C93\u2C9F\u2CA5"}, // 41
    {u"\u2C95\uFE26\u2CA5\uFE26", u"\u2C95\u2CA9\u2CA3\u2C93\u2C9F\u2CA5"}, // 42
    {u"\u2C94\uFE26\u2CA9\uFE26", u"\u2C94\u2CA9\u2CA3\u2C93\u2C9F\u2CA9"}, // 43
    {u"\u2C95\uFE26\u2CA9\uFE26", u"\u2C95\u2CA9\u2CA3\u2C93\u2C9F\u2CA9"}, // 44
    {u"\u2C94\uFE26\u2C9B\uFE26", u"\u2C94\u2CA9\u2CA3\u2C93\u2C9F\u2C9B"}, // 45
    {u"\u2C95\uFE26\u2C9B\uFE26", u"\u2C95\u2CA9\u2CA3\u2C93\u2C9F\u2C9B"}, // 46
    {u"\u2C96\u2C9F\uFE26\u2CA9\uFE26\u2C95\uFE26", u"\u2C96\u2C9F\u2CA9\u2C95\u2C81\u2CA5"}, // 47
    {u"\u2C97\u2C9F\uFE26\u2CA9\uFE26\u2C95\uFE26", u"\u2C97\u2C9F\u2CA9\u2C95\u2C81\u2CA5"}, // 48
    {u"\u2C98\u2C81\uFE26\u2CA3\uFE26", u"\u2C98\u2C81\u2CA3\u2C95\u2C9F\u2CA5"}, // 49
    {u"\u2C99\u2C81\uFE26\u2CA3\uFE26", u"\u2C99\u2C81\u2CA3\u2C95\u2C9F\u2CA5"}, // 50
    {u"\u2CE5", u"\u2C99\u2C81\u2CA3\u2CA7\u2CA9\u2CA3\u2C9F\u2CA5"}, // 51
    {u"\u2C98\u2C81\uFE26\u2CA7\uFE26", u"\u2C98\u2C81\u2C91\u2C89\u2C9F\u2CA5"}, // 52
    {u"\u2C99\u2C81\uFE26\u2CA7\uFE26", u"\u2C99\u2C81\u2C91\u2C89\u2C9F\u2CA5"}, // 53
    {u"\u2C98\uFE26\u2C89\uFE26", u"\u2C98\u2C89\u2C9B\u2C89\u2C9B\u2CA5\u2C81"}, // 54
    {u"\u2C99\uFE26\u2C89\uFE26", u"\u2C99\u2C89\u2C9B\u2C89\u2C9B\u2CA5\u2C81"}, // 55
    {u"\u2C98\u2C93\u2CAD\uFE26\u2C81\uFE26", u"\u2C98\u2C93\u2CAD\u2C81\u2C8F\u2C97"}, // 56
    {u"\u2C99\u2C93\u2CAD\uFE26\u2C81\uFE26", u"\u2C99\u2C93\u2CAD\u2C81\u2C8F\u2C97"}, // 57
    {u"\u2CA0\u2C81\uFE26\u2CA9\uFE26", u"\u2CA0\u2C81\u2CA9\u2C97\u2C9F\u2CA5"}, // 58
    {u"\u2CA1\u2C81\uFE26\u2CA9\uFE26", u"\u2CA1\u2C81\u2CA9\u2C97\u2C9F\u2CA5"}, // 59
    {u"\u2CA0\u2C89\uFE26\u2CA7\uFE26", u"\u2CA0\u2C89\u2CA7\u2CA3\u2C9F\u2CA5"}, // 60
    {u"\u2CA1\u2C89\uFE26\u2CA7\uFE26", u"\u2CA1\u2C89\u2CA7\u2CA3\u2C9F\u2CA5"}, // 61
    {u"\u2CA0\u03ED\uFE26\u2CA5\uFE26", u"\u2CA0\u03ED\u2C9F\u2C93\u2CA5"}, // 62
    {u"\u2CA1\u03ED\uFE26\u2CA5\uFE26", u"\u2CA1\u03ED\u2C9F\u2C93\u2CA5"}, // 63
    {u"\u2CA0\u2C9F\uFE26\u2CA5\uFE26", u"\u2CA0\u03ED\u2C9F\u2C93\u2CA5"}, // 64
    {u"\u2CA1\u2C9F\uFE26\u2CA5\uFE26", u"\u2CA1\u03ED\u2C9F\u2C93\u2CA5"}, // 65
    {u"\u2CA0\u2CEA", u"\u2CA0\u03ED\u2C9F\u2C93\u2CA5"}, // 66
    {u"\u2CA1\u2CEA", u"\u2CA1\u03ED\u2C9F\u2C93\u2CA5"}, // 67
    {u"\u2CA0\u2CAD\u0305\u2CA5\u0305", u"\u2CA0\u2C93\u2CAD\u0300\u2CA3\u2C93\u2CA5\u2CA7\u2C9F\u2CA5"}, // 68
    {u"\u2CA1\u2CAD\u0305\u2CA5\u0305", u"\u2CA1\u2C93\u2CAD\u0300\u2CA3\u2C93\u2CA5\u2CA7\u2C9F\u2CA5"}, // 69
    {u"\u2CE6", u"\u2CA1\u2C81\u2CA3\u2C91\u2C89\u2C9B\u2C9F\u2CA5"}, // 70
    {u"\u2CA0\uFE26\u2C81\uFE26\u2CA3\uFE26", u"\u2CA0\u2C81\u2CA3\u2C91\u2C89\u2C9B\u2C9F\u2CA5"}, // 71
    {u"\u2CA1\uFE26\u2C81\uFE26\u2CA3\uFE26", u"\u2CA1\u2C81\u2CA3\u2C91\u2C89\u2C9B\u2C9F\u2CA5"}, // 72
    {u"\u2CA0\uFE26\u2C9B\uFE26\u2C81\uFE26", u"\u2CA0\u0300\u2C9B\u2C89\u2CA9\u2C99\u2C81"}, // 73
    {u"\u2CA1\uFE26\u2C9B\uFE26\u2C81\uFE26", u"\u2CA1\u0300\u2C9B\u2C89\u2CA9\u2C99\u2C81"}, // 74
    {u"\u2CA0\uFE26\u2CA3\uFE26", u"\u2CA0\u2C81\u2CA7\u2C8F\u2CA3"}, // 75
    {u"\u2CA1\uFE26\u2CA3\uFE26", u"\u2CA1\u2C81\u2CA7\u2C8F\u2CA3"}, // 76
    {u"\u2CA0\uFE26\u2CA3\uFE26\u2C81\uFE26", u"\u2CA0\u2CA3\u2C81\u2C9D\u2C93\u2CA5"}, // 77
    {u"\u2CA1\uFE26\u2CA3\uFE26\u2C81\uFE26", u"\u2CA1\u2CA3\u2C81\u2C9D\u2C93\u2CA5"}, // 78
    {u"\u2CE7", u"\u2CA5\u0300\u2CA7\u2C81\u2CA9\u2CA3\u2C9F\u2CA5"}, // 79
    {u"\u2CA4\uFE26\u2CA3\uFE26\u2CA5\uFE26", u"\u2CA4\u0300\u2CA7\u2C81\u2CA9\u2CA3\u2C9F\u2CA5"}, // 80
    {u"\u2CA5\uFE26\u2CA3\uFE26\u2CA5\uFE26", u"\u2CA5\u0300\u2CA7\u2C81\u2CA9\u2CA3\u2C9F\u2CA5"}, // 81
    {u"\u2CA4\uFE26\u2CA9\uFE26\u2C9B\uFE26", u"\u2CA4\u2CA9\u2C9B \u2C91\u2C89\u2CB1"}, // 82
    {u"\u2CA5\uFE26\u2CA9\uFE26\u2C9B\uFE26", u"\u2CA5\u2CA9\u2C9B \u2C91\u2C89\u2CB1"}, // 83
    {u"\u2CA4\uFE26\u2CB1\uFE26\u2CA3\uFE26", u"\u2CA4\u2CB1\u2CA7\u2C8F\u2CA3"}, // 84
    {u"\u2CA5\uFE26\u2CB1\uFE26\u2CA3\uFE26", u"\u2CA5\u2CB1\u2CA7\u2C8F\u2CA3"}, // 85
    {u"\u2CE8", u"\u2CA7\u2C81\u2CA9\u2CA3"}, // 86
    {u"\u2CA6\uFE26\u2CB1\uFE26\u2C83\uFE26", u"\u2CA6\u2CB1\u2C83\u03E9"}, // 87
    {u"\u2CA7\uFE26\u2CB1\uFE26\u2C83\uFE26", u"\u2CA7\u2CB1\u2C83\u03E9"}, // 88
    {u"\u2CA8\uFE26\u2CA5\uFE26", u"\u2CA8\u2C93\u2C9F\u2CA5"}, // 89
    {u"\u2CA9\uFE26\u2CA5\u0305", u"\u2CA9\u2C93\u2C9F\u2CA5"}, // 90
    {u"\u2CA8\uFE26\u2CA9\uFE26", u"\u2CA8\u2C93\u2C9F\u2CA9"}, // 91
    {u"\u2CA9\uFE26\u2CA9\uFE26", u"\u2CA9\u2C93\u2C9F\u2CA9"}, // 92
    {u"\u2CAA\u03EF", u"\u2CAA\u0300\u2C9B\u2C9F\u2CA9\u03EF"}, // 93
    {u"\u2CAB\u03EF", u"\u2CAB\u0300\u2C9B\u2C9F\u2CA9\u03EF"}, // 94
    {u"\u2CAC\uFE26\u2C89\u0305", u"\u2CAC\u2C89\u2CA3\u2C89"}, // 95
    {u"\u2CAD\u0305\u2C89\u0305", u"\u2CAD\u2C89\u2CA3\u2C89"}, // 96
    {u"\u2CAC\uFE26\u2C89\u0305\u2CA3\uFE26", u"\u2CAC\u2C89\u2CA3\u2C9F\u2CA9\u2C83\u2C93\u2C99"}, // 97
    {u"\u2CAD\u0305\u2C89\u0305\u2CA3\uFE26", u"\u2CAD\u2C89\u2CA3\u2C9F\u2CA9\u2C83\u2C93\u2C99"}, // 98
    {u"\u2CAC\uFE26\u2CA3\uFE26", u"\u2CAC\u2CA3\u2C9F\u2C9B\u2C9F\u2CA5"}, // 99
    {u"\u2CAD\u0305\u2CA3\uFE26", u"\u2CAD\u2CA3\u2C9F\u2C9B\u2C9F\u2CA5"}, // 100
    {u"\u2CE9", u"\u2CAD\u2CA3\u2C93\u2CA5\u2CA7\u2C9F\u2CA5"}, // 101
    {u"\u2CAC\uFE26\u2CA5\u0305", u"\u2CAC\u2CA3\u2C93\u2CA5\u2CA7\u2C9F\u2CA5"}, // 102
    {u"\u2CAD\u0305\u2CA5\u0305", u"\u2CAD\u2CA3\u2C93\u2CA5\u2CA7\u2C9F\u2CA5"}, // 103
    {u"\u03E3\uFE26\u2C83\uFE26\u2C97\uFE26", u"\u03E3\u2C81 \u2C89\u0300\u2C83\u2C9F\u2C97"}, // 104
    {u"\u03E2\uFE26\u2C97\uFE26", u"\u03E2\uFE26\u2C97\u2CA9\u2C97"}, // 105
    {u"\u03E3\uFE26\u2C97\uFE26", u"\u03E3\u0300\u2C97\u2CA9\u2C97"}, // 106
    {u"\u2CEA", u"\u03ED\u2C9F\u2C93\u2CA5"}, // 107
    {u"\u2C9F\uFE26\u2CA5\uFE26", u"\u03ED\u2C9F\u2C93\u2CA5"}, // 108
    {u"\u03ED\uFE26\u2CA5\uFE26", u"\u03ED\u2C9F\u2C93\u2CA5"}, // 109
    {u"\u2CE4", u"\u2C9F\u2CA9"}, // 110

    // Proper names whose usual Latin spelling the letter rules would not give.
    {u"\u2C80\u2C83\u2C87\u2C89\u2C9B\u2C81\u2C85\u2CB1", u"Abdenag\u014D"}, // 111
    {u"\u2C80\u2C87\u2C81\u2C99", u"Adam"}, // 112
    {u"\u2C80\u2C87\u2CB1\u2C9B\u2C81\u2C93", u"Ad\u014Dnai"}, // 113
    {u"\u2C80\u2C97\u2C89\u2C9D\u2C81\u2C9B\u2C87\u2CA3\u2C93\u2C81\u2CA5", u"Alexandrias"}, // 114
    {u"\u2C80\u2C9B\u2C87\u2CA3\u2C89\u2C81\u2CA5", u"Andreas"}, // 115
    {u"\u2C82\u2C8F\u2C91\u2CA5\u2C81\u2C93\u2C87\u2C81", u"V\u0113thsaida"}, // 116
    {u"\u2CA4\u2C89\u2C87\u2CA3\u2C81\u2C95", u"Sedrak"}, // 117
    {u"\u2C86\u2C81\u2C99\u2C81\u2CA5\u2C95\u2C9F\u2CA5", u"Damaskos"}, // 118
    {u"\u2C86\u2C81\u2C9B\u2C93\u2C8F\u2C97", u"Dani\u0113l"}, // 119
    {u"\u2C86\u2C81\u2CA9\u2C93\u2C87", u"Daved"}, // 120
    {u"\u2C86\u2C89\u2CA9\u2CA7\u2C89\u2CA3\u2C9F\u2C9B\u2C9F\u2C99\u2C93\u2C9F\u2C9B", u"Devteronomion"}, // 121
    {u"\u2C86\u2C93\u2C87\u2CA9\u2C99\u2C9F\u2CA5", u"Didimos"}, // 122
    {u"\u2C86\u2C93\u2C9F\u2CA5\u2C95\u2C9F\u2CA3\u2C9F\u2CA5", u"Dioskoros"}, // 123
    {u"\u2C86\u2C9F\u2C99\u2C89\u2CA7\u2C93\u2C9F\u2CA5", u"Dometious"}, // 124
    {u"\u2C86\u2CA9\u2C99\u2C93\u2C81\u2C9B\u2C8F", u"Demian\u0113"}, // 125
    {u"\u2C88\u2C9D\u2C9F\u2C87\u2C9F\u2CA5", u"Exodos"}, // 126
    {u"\u2C90\u2C81\u2C87\u2C87\u2C89\u2C9F\u2CA5", u"Thaddeos"}, // 127
    {u"\u2C90\u2C89\u2C9F\u0300\u2C87\u2CB1\u2CA3\u2C81", u"Theod\u014Dra"}, // 128
    {u"\u2C90\u2C89\u2C9F\u0300\u2C87\u2CB1\u2CA3\u2C9F\u2CA5", u"Theod\u014Dros"}, // 129
    {u"\u2C90\u2C89\u2C9F\u2C87\u2CB1\u2CA3\u2C9F\u2CA5", u"Theod\u014Dros"}, // 130
    {u"\u2C92\u2C9F\u2CA9\u2C87\u2C81\u2C93", u"Ioudai"}, // 131
    {u"\u2C92\u2C9F\u2CA9\u2C87\u2C81\u2CA5", u"Ioudas"}, // 132
    {u"\u2C92\u2C9F\u2CA9\u2C87\u2C89\u2C81\u0300", u"Ioud\u0113a"}, // 133
    {u"\u2C92\u2C9F\u2CA9\u2C87\u2C93\u2CA7", u"Ioudit"}, // 134
    {u"\u2C92\u2C9F\u2CA3\u2C87\u2C81\u2C9B\u2C8F\u2CA5", u"Iordan\u0113s"}, // 135
    {u"\u2C94\u2C97\u2C81\u2CA9\u2C87\u2C93\u2C9F\u2CA5", u"Klavdios"}, // 136
    {u"\u2C98\u2C89\u2C97\u2CAD\u2C93\u2CA5\u2C89\u2C87\u2C89\u2C95", u"Melshisedek"}, // 137
    {u"\u2CA0\u2C81\u2CA3\u2C81\u2C87\u2C93\u2CA5\u2C9F\u2CA5", u"Paradis\u014Ds"}, // 138
    {u"\u2CA0\u2CA3\u2C9F\u2C87\u2CA3\u2C9F\u2C99\u2C9F\u2CA5", u"Prodromos"}, // 139
    {u"\u2CA4\u2C9F\u2C87\u2C9F\u2C99\u2C81", u"Sodoma"}, // 140
    {u"\u2CAE\u2C81\u2C97\u2C99\u2C9F\u2C87\u2C93\u2C81", u"Psalm\u014Ddia"}, // 141
    {u"\u2CB0\u2C83\u2C87\u2C93\u2C9F\u2C9B", u"\u014Cbdion"}, // 142
    {u"\u03EE\u2C92\u2C9F\u2CA9\u2C87\u2C89\u2C81\u0300", u"TiIoud\u0113a"}, // 143

    // Letter pairs, ahead of the single letters they would otherwise become.
    {u"\u2C82\u2C81", u"Va"}, // 144
    {u"\u2C83\u2C81", u"va"}, // 145
    {u"\u2C81\u2C83\u2C83\u2C81", u"avva"}, // 146
    {u"\u2C82\u2C89", u"Ve"}, // 147
    {u"\u2C83\u2C89", u"ve"}, // 148
    {u"\u2C82\u2C8F", u"V\u0113"}, // 149
    {u"\u2C83\u2C8F", u"v\u0113"}, // 150
    {u"\u2C82\u2CA9", u"Ve"}, // 151
    {u"\u2C83\u2CA9", u"ve"}, // 152
    {u"\u2C82\u2C93", u"Vi"}, // 153
    {u"\u2C83\u2C93", u"vi"}, // 154
    {u"\u2C82\u2C9F", u"Vo"}, // 155
    {u"\u2C83\u2C9F", u"vo"}, // 156
    {u"\u2C82\u2CB1", u"V\u014D"}, // 157
    {u"\u2C83\u2CB1", u"v\u014D"}, // 158
    {u"\u2C84\u2C85", u"Ng"}, // 159
    {u"\u2C85\u2C85", u"ng"}, // 160
    {u"\u2CAC\u2C89", u"She"}, // 161
    {u"\u2CAD\u2C89", u"she"}, // 162
    {u"\u2CAC\u2C8F", u"Sh\u0113"}, // 163
    {u"\u2CAD\u2C8F", u"sh\u0113"}, // 164
    {u"\u2CAC\u2C93", u"Shi"}, // 165
    {u"\u2CAD\u2C93", u"shi"}, // 166
    {u"\u2CAC\u2CA9", u"She"}, // 167
    {u"\u2CAD\u2CA9", u"she"}, // 168
    {u"\u2C80\u2CA9", u"Av"}, // 169
    {u"\u2C81\u2CA9", u"av"}, // 170
    {u"\u2C88\u2CA9", u"Ev"}, // 171
    {u"\u2C89\u2CA9", u"ev"}, // 172
    {u"\u2C9E\u2CA9", u"Ou"}, // 173
    {u"\u2C9F\u2CA9", u"ou"}, // 174
    {u"\u03EA\u2C89", u"Je"}, // 175
    {u"\u03EB\u2C89", u"je"}, // 176
    {u"\u03EA\u2C8F", u"J\u0113"}, // 177
    {u"\u03EB\u2C8F", u"j\u0113"}, // 178
    {u"\u03EA\u2C93", u"Ji"}, // 179
    {u"\u03EB\u2C93", u"ji"}, // 180

    // Letters with the grave accent (the jenkim); 227 to 230 carry the accent before the letter,
    // as the texts write them.
    {u"\u2C80\u0300", u"A"}, // 181
    {u"\u2C81\u0300", u"a"}, // 182
    {u"\u2C88\u0300", u"\u00C9"}, // 183
    {u"\u2C89\u0300", u"\u00E9"}, // 184
    {u"\u2C92\u0300", u"I"}, // 185
    {u"\u2C93\u0300", u"i"}, // 186
    {u"\u2C9E\u0300", u"O"}, // 187
    {u"\u2C9F\u0300", u"o"}, // 188
    {u"\u2CA8\u0300", u"I"}, // 189
    {u"\u2CA9\u0300", u"i"}, // 190
    {u"\u2CB0\u0300", u"\u014C"}, // 191
    {u"\u2CB1\u0300", u"\u014D"}, // 192
    {u"\u2C82\u0300", u"eV"}, // 193
    {u"\u2C83\u0300", u"ev"}, // 194
    {u"\u2C86\u0300", u"eD"}, // 195
    {u"\u2C87\u0300", u"ed"}, // 196
    {u"\u2C8C\u0300", u"eZ"}, // 197
    {u"\u2C8D\u0300", u"ez"}, // 198
    {u"\u2C8E\u0300", u"\u0112"}, // 199
    {u"\u2C8F\u0300", u"\u0113"}, // 200
    {u"\u2C90\u0300", u"eTh"}, // 201
    {u"\u2C91\u0300", u"eth"}, // 202
    {u"\u2C94\u0300", u"eK"}, // 203
    {u"\u2C95\u0300", u"ek"}, // 204
    {u"\u2C96\u0300", u"eL"}, // 205
    {u"\u2C97\u0300", u"el"}, // 206
    {u"\u2C98\u0300", u"eM"}, // 207
    {u"\u2C99\u0300", u"em"}, // 208
    {u"\u2C9A\u0300", u"eN"}, // 209
    {u"\u2C9B\u0300", u"en"}, // 210
    {u"\u2C9C\u0300", u"eX"}, // 211
    {u"\u2C9D\u0300", u"ex"}, // 212
    {u"\u2CA0\u0300", u"eP"}, // 213
    {u"\u2CA1\u0300", u"ep"}, // 214
    {u"\u2CA2\u0300", u"eR"}, // 215
    {u"\u2CA3\u0300", u"er"}, // 216
    {u"\u2CA4\u0300", u"eS"}, // 217
    {u"\u2CA5\u0300", u"es"}, // 218
    {u"\u2CA6\u0300", u"eT"}, // 219
    {u"\u2CA7\u0300", u"et"}, // 220
    {u"\u2CAA\u0300", u"ePh"}, // 221
    {u"\u2CAB\u0300", u"eph"}, // 222
    {u"\u2CAC\u0300", u"eKh"}, // 223
    {u"\u2CAD\u0300", u"ekh"}, // 224
    {u"\u2CAE\u0300", u"ePs"}, // 225
    {u"\u2CAF\u0300", u"eps"}, // 226
    {u"\u0300\u03E2", u"eSh"}, // 227
    {u"\u0300\u03E3", u"esh"}, // 228
    {u"\u0300\u03E4", u"eF"}, // 229
    {u"\u0300\u03E5", u"ef"}, // 230
    {u"\u03E6\u0300", u"eKh"}, // 231
    {u"\u03E7\u0300", u"ekh"}, // 232
    {u"\u03E8\u0300", u"eH"}, // 233
    {u"\u03E9\u0300", u"eh"}, // 234
    {u"\u03EA\u0300", u"eG"}, // 235
    {u"\u03EB\u0300", u"eg"}, // 236
    {u"\u03EC\u0300", u"eSh"}, // 237
    {u"\u03ED\u0300", u"esh"}, // 238
    {u"\u03EE\u0300", u"eTi"}, // 239
    {u"\u03EF\u0300", u"eti"}, // 240

    // A doubled e left by an accented letter after an "e".
    {u"ee", u"e"}, // 241

    // Single letters.
    {u"\u2C80", u"A"}, // 242
    {u"\u2C81", u"a"}, // 243
    {u"\u2C82", u"B"}, // 244
    {u"\u2C83", u"b"}, // 245
    {u"\u2C84", u"G"}, // 246
    {u"\u2C85", u"g"}, // 247
    {u"\u2C86", u"Z"}, // 248
    {u"\u2C87", u"z"}, // 249
    {u"\u2C88", u"E"}, // 250
    {u"\u2C89", u"e"}, // 251
    {u"\u2C8A", u"Coou"}, // 252
    {u"\u2C8B", u"coou"}, // 253
    {u"\u2C8C", u"Z"}, // 254
    {u"\u2C8D", u"z"}, // 255
    {u"\u2C8E", u"\u0112"}, // 256
    {u"\u2C8F", u"\u0113"}, // 257
    {u"\u2C90", u"Th"}, // 258
    {u"\u2C91", u"th"}, // 259
    {u"\u2C92", u"I"}, // 260
    {u"\u2C93", u"i"}, // 261
    {u"\u2C94", u"K"}, // 262
    {u"\u2C95", u"k"}, // 263
    {u"\u2C96", u"L"}, // 264
    {u"\u2C97", u"l"}, // 265
    {u"\u2C98", u"M"}, // 266
    {u"\u2C99", u"m"}, // 267
    {u"\u2C9A", u"N"}, // 268
    {u"\u2C9B", u"n"}, // 269
    {u"\u2C9C", u"X"}, // 270
    {u"\u2C9D", u"x"}, // 271
    {u"\u2C9E", u"O"}, // 272
    {u"\u2C9F", u"o"}, // 273
    {u"\u2CA0", u"P"}, // 274
    {u"\u2CA1", u"p"}, // 275
    {u"\u2CA2", u"R"}, // 276
    {u"\u2CA3", u"r"}, // 277
    {u"\u2CA4", u"S"}, // 278
    {u"\u2CA5", u"s"}, // 279
    {u"\u2CA6", u"T"}, // 280
    {u"\u2CA7", u"t"}, // 281
    {u"\u2CA8", u"E"}, // 282
    {u"\u2CA9", u"e"}, // 283
    {u"\u2CAA", u"Ph"}, // 284
    {u"\u2CAB", u"ph"}, // 285
    {u"\u2CAC", u"Kh"}, // 286
    {u"\u2CAD", u"kh"}, // 287
    {u"\u2CAE", u"Ps"}, // 288
    {u"\u2CAF", u"ps"}, // 289
    {u"\u2CB0", u"\u014C"}, // 290
    {u"\u2CB1", u"\u014D"}, // 291
    {u"\u03E2", u"Sh"}, // 292
    {u"\u03E3", u"sh"}, // 293
    {u"\u03E4", u"F"}, // 294
    {u"\u03E5", u"f"}, // 295
    {u"\u03E6", u"Kh"}, // 296
    {u"\u03E7", u"kh"}, // 297
    {u"\u03E8", u"H"}, // 298
    {u"\u03E9", u"h"}, // 299
    {u"\u03EA", u"G"}, // 300
    {u"\u03EB", u"g"}, // 301
    {u"\u03EC", u"Ch"}, // 302
    {u"\u03ED", u"ch"}, // 303
    {u"\u03EE", u"Ti"}, // 304
    {u"\u03EF", u"ti"}, // 305

    // The texts write ":" as "@".
    {u"@", u":"}, // 306
};

// Pins the array to 306 entries so that the trailing "// N" numbers and the group comment that
// cites rules by number stay true: adding or removing a pair stops the build until this count, and
// the numbering after it, are updated together.
static_assert(std::size(kRules) == 306);

} // namespace

// Every call returns a shared pointer to the same const table, so callers share ownership of one
// instance and cannot change the rules through it.
std::shared_ptr<const TransliterationRuleTable> CopticTransliterationRules::unicodeToEnglishRules()
{
    // A function-local static is initialised once, on the first call, and C++ makes that
    // initialisation safe when several threads call at once; if fromTexts throws, the static is
    // left uninitialised and the next call tries again.
    static const std::shared_ptr<const TransliterationRuleTable> table = TransliterationRuleTable::fromTexts(kRules);
    return table;
}

#pragma once

#include "ecma_pattern.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <memory>
#include <span>
#include <utility>

// An ordered table of rewrite rules: each pattern (ECMAScript syntax) with the
// text that replaces its matches. Every pattern is compiled once, when the
// table is built, and order is kept because each rule rewrites the output of
// the rules before it.
class TransliterationRuleTable final
{
public:
    struct Rule
    {
        QString pattern;
        QString replacement;
        EcmaPattern compiled;
        // A replacement with a space turns one word into several for the rules after it.
        bool replacementSplitsWord = false;
        // The bit of a code unit every match needs, in the 64-bit signature
        // of codeUnitSignature(); 0 when the pattern has no such unit.
        quint64 requiredSignature = 0;
    };

    // One rule as a built-in table writes it.
    struct RuleText
    {
        const char16_t *pattern;
        const char16_t *replacement;
    };

    TransliterationRuleTable() = default;

    // Throws FormatError for an invalid pattern and ArgumentError for a
    // pattern that occurs twice (a map cannot hold both, and silently keeping
    // one would change what the table does).
    explicit TransliterationRuleTable(const QList<std::pair<QString, QString>> &entries,
                                      EcmaPattern::Engine engine = EcmaPattern::Engine::Jit);

    // A shared table built once from a built-in list of rules.
    static std::shared_ptr<const TransliterationRuleTable> fromTexts(std::span<const RuleText> texts);

    bool isEmpty() const { return _rules.isEmpty(); }
    qsizetype size() const { return _rules.size(); }
    const QList<Rule> &rules() const { return _rules; }

    // A cheap summary of which code units a text holds (one bit per code
    // unit modulo 64, so the 64 letters of the Coptic block never share one).
    static quint64 codeUnitSignature(QStringView text);
    static quint64 codeUnitSignature(char16_t unit) { return quint64(1) << (unit & 63); }

    // The (pattern, replacement) pairs in table order.
    QList<std::pair<QString, QString>> entries() const;

private:
    QList<Rule> _rules;
};

/*
 * Builds the rule table by compiling each (pattern, replacement) pair once, in table order, and
 * rejecting a repeated pattern. Each rule also records whether its replacement holds a space and
 * which signature bit its required code unit sets. The signature helpers fold a text's code units
 * into 64 bits, so a caller can skip any rule whose bit the text lacks.
 */
#include "transliteration_rule_table.h"

#include "enums/errors.h"

#include <QSet>

std::shared_ptr<const TransliterationRuleTable> TransliterationRuleTable::fromTexts(std::span<const RuleText> texts)
{
    QList<std::pair<QString, QString>> entries;
    entries.reserve(qsizetype(texts.size()));
    for (const RuleText &rule : texts)
        entries.append({QString::fromUtf16(rule.pattern), QString::fromUtf16(rule.replacement)});
    return std::make_shared<const TransliterationRuleTable>(entries);
}

TransliterationRuleTable::TransliterationRuleTable(const QList<std::pair<QString, QString>> &entries,
                                                   EcmaPattern::Engine engine)
{
    QSet<QString> seen;
    seen.reserve(entries.size());
    _rules.reserve(entries.size());
    for (const auto &[pattern, replacement] : entries) {
        // A repeat throws mid-build, so no table exists at all rather than one with either rule
        // dropped.
        if (seen.contains(pattern))
            throw ArgumentError(QStringLiteral("pattern \"%1\" occurs twice").arg(pattern),
                                QStringLiteral("rulesMap"));
        seen.insert(pattern);
        EcmaPattern compiled(pattern, engine);
        const auto required = compiled.requiredCodeUnit();
        // A signature of 0 means no required unit, which rewriteWord treats as "always try this
        // rule".
        _rules.append(Rule{pattern, replacement, std::move(compiled), replacement.contains(u' '),
                           required ? codeUnitSignature(*required) : 0});
    }
}

quint64 TransliterationRuleTable::codeUnitSignature(QStringView text)
{
    quint64 signature = 0;
    // For "ab", 'a' (97) sets bit 97 & 63 = 33 and 'b' sets bit 34.
    for (const QChar c : text)
        signature |= codeUnitSignature(c.unicode());
    return signature;
}

QList<std::pair<QString, QString>> TransliterationRuleTable::entries() const
{
    QList<std::pair<QString, QString>> result;
    result.reserve(_rules.size());
    for (const Rule &rule : _rules)
        result.append({rule.pattern, rule.replacement});
    return result;
}

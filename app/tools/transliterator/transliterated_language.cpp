#include "transliterated_language.h"

#include <QStringList>

namespace {

using Rule = TransliterationRuleTable::Rule;

// Takes one word through the rules from `firstRule` on. Words never affect one
// another, so running each word through the whole table gives what running
// the table over the whole text gives, rule by rule; a replacement with a
// space hands each of its words to the rules after it.
void rewriteWord(const QList<Rule> &rules, QString word, qsizetype firstRule, QStringList &out)
{
    quint64 signature = TransliterationRuleTable::codeUnitSignature(word);
    for (qsizetype r = firstRule; r < rules.size(); ++r) {
        const Rule &rule = rules.at(r);
        // Most rules cannot match most words; this skips them without a search.
        if (rule.requiredSignature && !(signature & rule.requiredSignature))
            continue;
        QString rewritten = rule.compiled.replaceAll(word, rule.replacement);
        if (rewritten.isSharedWith(word))
            continue;
        if (rule.replacementSplitsWord && rewritten.contains(u' ')) {
            for (const QString &part : rewritten.split(u' '))
                rewriteWord(rules, part, r + 1, out);
            return;
        }
        word = std::move(rewritten);
        signature = TransliterationRuleTable::codeUnitSignature(word);
    }
    out.append(std::move(word));
}

} // namespace

TransliteratedLanguage::TransliteratedLanguage(QString langKey,
                                               std::shared_ptr<const TransliterationRuleTable> rulesMap)
    : _langKey(std::move(langKey))
    , _rulesMap(rulesMap ? std::move(rulesMap) : std::make_shared<const TransliterationRuleTable>())
{
}

const TransliterationRuleTable &TransliteratedLanguage::rulesMap() const
{
    return *_rulesMap;
}

QString TransliteratedLanguage::transliterate(const QString &text) const
{
    if (_rulesMap->isEmpty())
        return QStringLiteral("Error transliterating");

    // Only U+0020 separates words; empty words between two spaces are kept.
    const QStringList words = text.split(u' ');
    QStringList out;
    out.reserve(words.size());
    for (const QString &word : words)
        rewriteWord(_rulesMap->rules(), word, 0, out);
    return out.join(u' ');
}

#include "transliterated_language.h"

#include <QStringList>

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

    // Splitting once and splitting again only where a replacement brought in a
    // space gives the same words as re-splitting the whole text for each rule.
    QStringList words = text.split(u' ');
    for (const TransliterationRuleTable::Rule &rule : _rulesMap->rules()) {
        for (qsizetype i = 0; i < words.size(); ++i) {
            QString rewritten = rule.compiled.replaceAll(words.at(i), rule.replacement);
            if (rule.replacementSplitsWord && rewritten.contains(u' ')) {
                const QStringList parts = rewritten.split(u' ');
                words[i] = parts.first();
                for (qsizetype k = 1; k < parts.size(); ++k)
                    words.insert(i + k, parts.at(k));
                i += parts.size() - 1;
            } else {
                words[i] = std::move(rewritten);
            }
        }
    }
    return words.join(u' ');
}

#pragma once

#include "transliteration_rule_table.h"

#include <QString>

#include <memory>

// A language column shown in Latin letters ("coptic-t", "arabic-t"), made by
// rewriting the base language's text with an ordered rule table. The tables
// are shared and never change, so copies are cheap and safe to hand around.
class TransliteratedLanguage final
{
public:
    TransliteratedLanguage(QString langKey, std::shared_ptr<const TransliterationRuleTable> rulesMap);

    const QString &langKey() const { return _langKey; }
    const TransliterationRuleTable &rulesMap() const;

    // Applies every rule in table order to each space-separated word of what
    // the earlier rules left; only U+0020 separates words, so runs of spaces
    // survive and other white space stays inside its word. Answers
    // "Error transliterating" when the table is empty.
    QString transliterate(const QString &text) const;

private:
    QString _langKey;
    std::shared_ptr<const TransliterationRuleTable> _rulesMap;
};

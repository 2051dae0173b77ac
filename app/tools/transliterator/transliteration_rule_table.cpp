#include "transliteration_rule_table.h"

#include "enums/errors.h"

#include <QSet>

TransliterationRuleTable::TransliterationRuleTable(const QList<std::pair<QString, QString>> &entries,
                                                   EcmaPattern::Engine engine)
{
    QSet<QString> seen;
    seen.reserve(entries.size());
    _rules.reserve(entries.size());
    for (const auto &[pattern, replacement] : entries) {
        if (seen.contains(pattern))
            throw ArgumentError(QStringLiteral("pattern \"%1\" occurs twice").arg(pattern),
                                QStringLiteral("rulesMap"));
        seen.insert(pattern);
        _rules.append(Rule{pattern, replacement, EcmaPattern(pattern, engine), replacement.contains(u' ')});
    }
}

QList<std::pair<QString, QString>> TransliterationRuleTable::entries() const
{
    QList<std::pair<QString, QString>> result;
    result.reserve(_rules.size());
    for (const Rule &rule : _rules)
        result.append({rule.pattern, rule.replacement});
    return result;
}

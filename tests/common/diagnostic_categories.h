#pragma once

// Turns on the diagnostic lines of the named categories ("vmk.sync") for a test that
// reads them: a release build leaves them off. Replaces the rules set before.

#include <QLoggingCategory>
#include <QStringList>

#include <initializer_list>

inline void enableDiagnostics(std::initializer_list<const char *> categories)
{
    QStringList rules;
    for (const char *category : categories)
        rules << QString::fromLatin1(category) + QStringLiteral(".debug=true");
    QLoggingCategory::setFilterRules(rules.join(QLatin1Char('\n')));
}

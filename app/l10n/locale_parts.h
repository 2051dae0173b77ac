#pragma once

#include <QString>
#include <QStringView>

class QLocale;

// The subtags that choose a text variant. A QLocale always carries a script
// (Qt fills in the likely one), so only the name form gives a script at all;
// the QLocale form has language and territory. Both forms canonicalise the
// language ("in" becomes "id").
struct LocaleParts
{
    QString language;  // canonical, lower case; empty when there is none
    QString script;    // as given ("Hans"); compared with case
    QString territory; // as given ("TW", "419")
    QString rest;      // whatever follows and selects nothing ("t" of "ar_t")

    static LocaleParts fromQLocale(const QLocale &locale);
    // Accepts "zh_Hant_TW", "zh-Hant-TW", "pt_BR", "in"; variants and
    // extensions after the territory are ignored.
    static LocaleParts fromName(QStringView name);

    // language[_Script][_TERRITORY], for messages.
    QString name() const;
};

#pragma once

// The columns the app asks for, in its order, by request object: the strict sample
// server refuses any other list. Tests that speak to the server themselves send
// these; any object that is not one of the named tables is a book's line table.

#include <QString>
#include <QStringList>

namespace ExchangeFields {

inline const QStringList &languages()
{
    static const QStringList names{"english", "arabic", "coptic", "german", "french", "dutch", "spanish", "italian",
                                   "turkish", "simplified_chinese", "traditional_chinese", "portuguese", "urdu",
                                   "indonesian", "thai"};
    return names;
}

inline QStringList of(const QString &object)
{
    if (object == QLatin1String("book")) {
        QStringList names{"id", "table", "lines"};
        QStringList titles = languages();
        titles.removeOne(QStringLiteral("coptic"));
        names += titles;
        for (const QString &title : std::as_const(titles))
            names.append(QStringLiteral("description_") + title);
        return names + QStringList{"price", "released", "updated_at"};
    }
    if (object == QLatin1String("section"))
        return QStringList{"id"} + languages() + QStringList{"is_collapsed", "updated_at"};
    if (object == QLatin1String("responses"))
        return QStringList{"response_id"} + languages() + QStringList{"bible_reference", "updated_at"};
    if (object == QLatin1String("subsection"))
        return QStringList{"id"} + languages() + QStringList{"updated_at"};
    if (object == QLatin1String("internal_readings"))
        return {"id", "KataType", "DayID", "ReadingTime", "Order1", "ReadingType", "BookID", "StartChapter",
                "StartVerse", "EndChapter", "EndVerse", "StartSkipWords", "EndSkipWords", "updated_at"};
    if (object == QLatin1String("internal_days"))
        return {"_id", "MonthID", "Day", "FromMonth", "FromDay", "updated_at"};
    if (object == QLatin1String("internal_sundays"))
        return {"_id", "Month", "Week", "updated_at"};
    QStringList lines{"line_id", "response_id", "role", "season", "section", "subsection", "updated_at"};
    if (object == QLatin1String("bible"))
        lines += QStringList{"chapter", "verse"};
    return lines;
}

}

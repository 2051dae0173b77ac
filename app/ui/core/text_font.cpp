#include "ui/core/text_font.h"

#include "services/font_provider.h"

#include <QRawFont>
#include <QStringList>

#include <algorithm>

QFont fontForText(QFont font, const QString &text)
{
    QList<char32_t> letters;
    for (char32_t codePoint : text.toUcs4())
        if (QChar::isLetter(codePoint))
            letters << codePoint;
    QStringList families = font.families();
    if (families.isEmpty())
        families << font.family();
    if (letters.isEmpty() || families.size() < 2)
        return font;
    qsizetype dropped = 0;
    while (families.size() - dropped > 1) {
        QFont first(font);
        first.setFamilies({families.at(dropped)});
        // The face itself, without the fallbacks the font database would add.
        const QRawFont face = QRawFont::fromFont(first);
        if (!face.isValid())
            break;
        const bool drawsSome = std::any_of(letters.cbegin(), letters.cend(),
                                           [&face](char32_t letter) { return face.supportsCharacter(letter); });
        if (drawsSome)
            break;
        ++dropped;
    }
    // Through the provider: the face it picks for the new first family (Urdu's is
    // pinned to the regular one) goes with it.
    if (dropped > 0)
        FontProvider::setFamilies(font, families.mid(dropped));
    return font;
}

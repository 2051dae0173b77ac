#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// Gives the families in which content text is drawn. The four Noto families come from
// the fonts shipped beside the program (assets/fonts) or installed on the system; the
// families the language table only names ("CSAvvaShenoudaUnicode", "NotoSerifSC",
// "NotoSerifTC") resolve to an installed font that covers their script when the named
// font itself is absent, so a column never shows empty boxes.
//
// familyName() needs no GUI; everything that looks at installed fonts needs a
// QGuiApplication and runs on its thread.
class FontProvider final
{
public:
    enum class Family {
        notoSerif,
        notoNaskhArabic,
        notoNastaliqUrdu,
        notoSerifThai,
    };

    // The family name that selects the regular style of a Noto family.
    static QString familyName(Family family);

    // The families to set on a font, most specific first, for a family name as a
    // Language or the text theme carries it. Families that are not installed are left
    // out as long as something installed covers the script; a script font is followed
    // by the Latin serif for the digits and Latin letters mixed into its texts.
    static QStringList resolveFamilies(const QString &fontFamily);
    // Sets the families on the font, in the one face that draws correctly where the
    // first of them has a face that does not (see the source).
    static void setFamilies(QFont &font, const QStringList &families);

    // A regular-style font in the resolved families.
    static QFont font(const QString &fontFamily, qreal pointSize);

    // Registers every .ttf/.otf file of a folder as an application font. The folder
    // assets/fonts beside the executable is registered on first use without asking.
    static int addFontFolder(const QString &folder);
};

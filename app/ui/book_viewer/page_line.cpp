#include "ui/book_viewer/page_line.h"

#include "ui/book_viewer/reader_style.h"

#include <algorithm>

PageLine::PageLine(BookLine line, bool isHeader, bool showRole)
    : isHeader(isHeader)
    , line(std::move(line))
    , showRole(showRole)
{ }

bool PageLine::showsRoleLabel(const ReaderStyle &style) const
{
    return !isHeader && showRole && style.roleLabelsShown() && line.role.has_value();
}

bool PageLine::namesSpeaker(const std::optional<Role> &role)
{
    if (!role)
        return false;
    switch (*role) {
    case Role::congregationNorth:
    case Role::congregationSouth:
    case Role::priest:
    case Role::bishop:
    case Role::deacon:
    case Role::priestInaudible:
    case Role::refrain:
        return true;
    default:
        return false;
    }
}

Qt::LayoutDirection PageLine::cellDirection(const Language &language)
{
    static const QStringList rightToLeft = {QStringLiteral("ar"), QStringLiteral("fa"), QStringLiteral("he"),
                                            QStringLiteral("ps"), QStringLiteral("ur")};
    return rightToLeft.contains(language.iso()) ? Qt::RightToLeft : Qt::LeftToRight;
}

QList<PageLine::Cell> PageLine::createPageLine(const BookLine &line, const ReaderStyle &style)
{
    QList<Language> languages = style.languages;
    if (style.isMainRightToLeft())
        std::reverse(languages.begin(), languages.end());

    const bool commentWithoutDividers = line.role == Role::comment && style.collapseMissingColumns;
    QList<Cell> cells;
    cells.reserve(languages.size());
    for (qsizetype i = 0; i < languages.size(); ++i) {
        const Language &language = languages.at(i);
        std::optional<QString> text = line.getLocalizedResponse(language.langKey());
        if (!text && style.collapseMissingColumns)
            continue;
        Cell cell;
        cell.language = language;
        cell.direction = cellDirection(language);
        if (text) {
            // The prefix is asked by the language's name, as the columns have
            // always done: the transliterations' names are no language keys,
            // so they number in the English way.
            if (std::optional<QString> prefix = line.getVerseString(language.langName()))
                cell.prefix = prefix->trimmed();
        }
        cell.text = std::move(text);
        cell.dividerAfter = i != languages.size() - 1 && !commentWithoutDividers && style.showLanguageDivider;
        cells.append(std::move(cell));
    }
    if (!cells.isEmpty())
        cells.last().dividerAfter = false;
    return cells;
}

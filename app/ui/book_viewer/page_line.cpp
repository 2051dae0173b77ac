/*
 * Builds a row's language cells and answers its label and direction questions. cellsOf holds the
 * single algorithm, and the two createPageLine overloads feed it text and verse lookups from
 * either a BookLine or a stored RowView.
 */
#include "ui/book_viewer/page_line.h"

#include "ui/book_viewer/book_rows.h"
#include "ui/book_viewer/reader_style.h"

#include <algorithm>

PageLine::PageLine(BookLine line, bool isHeader, bool showRole)
    : isHeader(isHeader)
    , line(std::move(line))
    , showRole(showRole)
{ }

bool PageLine::showsRoleLabel(const RowView &row, const ReaderStyle &style)
{
    // All four conditions must hold; a header never shows a role label.
    return !row.isHeader() && row.showRole() && style.roleLabelsShown() && row.role().has_value();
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
    // Only these five ISO codes get right-to-left cells; every other language is laid out left to
    // right.
    static const QStringList rightToLeft = {QStringLiteral("ar"), QStringLiteral("fa"), QStringLiteral("he"),
                                            QStringLiteral("ps"), QStringLiteral("ur")};
    return rightToLeft.contains(language.iso()) ? Qt::RightToLeft : Qt::LeftToRight;
}

namespace {

// The cells of a line, whatever the line's texts are read from.
template<class TextOf, class VerseOf>
QList<PageLine::Cell> cellsOf(const std::optional<Role> &role, TextOf textOf, VerseOf verseOf, const ReaderStyle &style)
{
    // The list is copied so that reversing it leaves the style's own order untouched.
    QList<Language> languages = style.languages;
    if (style.isMainRightToLeft())
        std::reverse(languages.begin(), languages.end());

    // In collapsing mode, comment lines get no dividers at all.
    const bool commentWithoutDividers = role == Role::comment && style.collapseMissingColumns;
    QList<PageLine::Cell> cells;
    cells.reserve(languages.size());
    for (qsizetype i = 0; i < languages.size(); ++i) {
        const Language &language = languages.at(i);
        std::optional<QString> text = textOf(language.langKey());
        // A language with no text is dropped only when missing columns collapse; otherwise it
        // keeps an empty cell of one line's height.
        if (!text && style.collapseMissingColumns)
            continue;
        PageLine::Cell cell;
        cell.language = language;
        cell.direction = PageLine::cellDirection(language);
        if (text) {
            // The prefix is asked by the language's name, as the columns have
            // always done: the transliterations' names are no language keys,
            // so they number in the English way.
            if (std::optional<QString> prefix = verseOf(language.langName()))
                cell.prefix = prefix->trimmed();
        }
        cell.text = std::move(text);
        // `i` counts against all the languages, so if later languages were skipped, the last cell
        // kept could still carry a divider; the step after the loop clears it.
        cell.dividerAfter = i != languages.size() - 1 && !commentWithoutDividers && style.showLanguageDivider;
        cells.append(std::move(cell));
    }
    if (!cells.isEmpty())
        cells.last().dividerAfter = false;
    return cells;
}

} // namespace

QList<PageLine::Cell> PageLine::createPageLine(const BookLine &line, const ReaderStyle &style)
{
    return cellsOf(
        line.role, [&line](const QString &key) { return line.getLocalizedResponse(key); },
        [&line](const QString &key) { return line.getVerseString(key); }, style);
}

QList<PageLine::Cell> PageLine::createPageLine(const RowView &row, const ReaderStyle &style)
{
    return cellsOf(
        row.role(), [&row](const QString &key) { return row.localizedResponse(key); },
        [&row](const QString &key) { return row.verseString(key); }, style);
}

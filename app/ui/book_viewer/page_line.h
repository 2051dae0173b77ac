#pragma once

#include "models/book_line.h"
#include "models/language.h"

#include <QList>
#include <QString>

#include <optional>

class ReaderStyle;
class RowView;

// One row of the reader's list: the header of a section, or one line of the book
// in every selected language, with or without the label of its role.
class PageLine final
{
public:
    // One language column of a line, in the row's reading order.
    struct Cell
    {
        Language language;
        // Absent: the cell stays empty but keeps one line's height.
        std::optional<QString> text;
        // The raised chapter and verse prefix of a Bible line, without its blank.
        std::optional<QString> prefix;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool dividerAfter = false;
    };

    PageLine(BookLine line, bool isHeader, bool showRole = false);

    bool isHeader = false;
    // For a header: role sectionTitle, the run's section, and the line id and
    // response of the run's first line.
    BookLine line;
    bool showRole = false;
    // The row's place among all rows of the open book, before any filtering: the
    // list keeps its position and its laid-out rows by it across filter changes.
    int rowKey = -1;

    // The label above the cells is drawn: asked for, role labels shown, and the
    // line has a role.
    static bool showsRoleLabel(const RowView &row, const ReaderStyle &style);

    // The cells of the language columns with their dividers, in reading order:
    // the languages as chosen, reversed when the main language is written right
    // to left (the row is then laid out from the right, so the columns keep
    // their places).
    static QList<Cell> createPageLine(const BookLine &line, const ReaderStyle &style);
    // The same of a row read from the book's store.
    static QList<Cell> createPageLine(const RowView &row, const ReaderStyle &style);

    // Whether the role is someone who says the line (the people, a priest, a
    // bishop, a deacon, the refrain), so that its label means something.
    static bool namesSpeaker(const std::optional<Role> &role);

    // Right to left for the languages written that way.
    static Qt::LayoutDirection cellDirection(const Language &language);
};

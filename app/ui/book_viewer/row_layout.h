#pragma once

#include "ui/book_viewer/page_line.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QVarLengthArray>

#include <memory>
#include <vector>

class QPainter;
class QTextLayout;
class ReaderStyle;
class RowView;

// One row of the reader laid out for a width: the role label and the language
// cells of a line, or the chevron, crosses and name of a section header. Built
// only for the rows near the viewport; every other row has an estimated height.
class RowLayout final
{
public:
    // Spacing of rows and cells, in pixels.
    static constexpr int horizontalPadding = 12;
    static constexpr int verticalPadding = 6;
    static constexpr int cellPadding = 6;

    RowLayout(const RowView &row, const ReaderStyle &style, int width);
    RowLayout(const PageLine &row, const ReaderStyle &style, int width);
    ~RowLayout();
    RowLayout(const RowLayout &) = delete;
    RowLayout &operator=(const RowLayout &) = delete;

    int height() const { return _height; }
    void paint(QPainter &painter, const QPointF &topLeft) const;

    // Lays out and paints, out of sight, a header and lines of each kind in
    // the style's languages, so that the fonts they need are found and loaded
    // before the first rows of a book are: the reader does it while the book
    // is read from the database.
    // In two steps (0: lines in their plain type, 1: comments and headers),
    // each short enough not to hold the screen.
    static void prepareFonts(const ReaderStyle &style, int width, int step);

    // The lowest place at or above y (from the row's top) where the row can be cut
    // without cutting a line of text in any of its cells: a row shown from there
    // starts with whole lines. A header is never cut.
    qreal lineTopAtOrAbove(qreal y) const;

    // Heights from the text lengths alone, without laying anything out, for the
    // rows of one style and width.
    class Estimate final
    {
    public:
        Estimate(const ReaderStyle &style, int width);
        // From the lengths of the row's texts in the style's languages, in their
        // order (a header needs none).
        int height(bool header, bool roleLabel, const int *lengths) const;
        // What a role label adds to a line's height.
        int labelHeight() const;

    private:
        qreal _size = 0;
        bool _collapseMissing = true;
        int _width = 0;
        // Per language: its line height, and the characters a line of the full
        // row width holds.
        QVarLengthArray<qreal, 8> _lineHeights;
        QVarLengthArray<qreal, 8> _charWidths;
    };

    // For tests and the report of what is drawn.
    struct CellGeometry
    {
        QString languageCode;
        QRectF rect;
        bool dividerAfter = false;
    };
    const std::vector<CellGeometry> &cellGeometry() const { return _geometry; }
    // A cell's text as it is painted (justified), in the cell's coordinates.
    const QTextLayout &cellText(std::size_t index) const;
    bool hasRoleLabel() const { return _roleLabel != nullptr; }
    // A header's chevron points sideways (collapsed) or down (expanded).
    bool showsCollapsed() const { return _collapsed; }
    // Where the header's chevron is drawn, in the row's coordinates.
    QRectF chevronRect() const { return _chevronRect; }
    QString roleLabelText() const;

    // Lays out a justified paragraph, with the right-to-left lines flush at the
    // right edge (see the implementation). Returns the height.
    static qreal layoutParagraph(QTextLayout &layout, qreal width);
    // Justifies a paragraph laid out flush at its start (left, or right for a
    // right-to-left one) by widening the blanks between its words only: a line of
    // one word and the last line stay as they are, and no letter is ever moved
    // apart from its neighbours (joined scripts stay joined). The characters
    // before textStart are left alone. The line breaks do not change.
    static void justifyByWordSpaces(QTextLayout &layout, qreal width, int textStart = 0);

private:
    struct Cell
    {
        std::unique_ptr<QTextLayout> layout;
        QRectF rect;
        QColor color;
        bool dividerAfter = false;
        qreal textWidth = 0;
        // Where the text starts after the verse prefix.
        int textStart = 0;
    };
    // Justification does not move a line break, so a row measured and thrown
    // away never needs it: it is done when the row is first painted.
    void justifyCells() const;

    void buildHeader(const RowView &row, const ReaderStyle &style, int width);
    void buildLine(const RowView &row, const ReaderStyle &style, int width);

    bool _isHeader = false;
    int _height = 0;
    std::vector<Cell> _cells;
    mutable bool _justified = false;
    std::vector<CellGeometry> _geometry;
    std::unique_ptr<QTextLayout> _roleLabel;
    QRectF _roleLabelRect;
    QColor _roleColor;
    QColor _dividerColor;
    // Header parts.
    std::unique_ptr<QTextLayout> _crosses;
    std::unique_ptr<QTextLayout> _name;
    QRectF _chevronRect;
    bool _chevronMirrored = false;
    bool _collapsed = false;
    QColor _headerColor;
};

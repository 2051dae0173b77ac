#include "ui/book_viewer/row_layout.h"

#include "ui/book_viewer/ui_thread.h"
#include "models/book_store.h"
#include "ui/book_viewer/book_rows.h"
#include "ui/book_viewer/reader_style.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QVarLengthArray>

#include <cmath>

namespace {

// Keeps the raised prefix tight against its text: a joiner never breaks and,
// unlike a blank, is not stretched by justification.
const QChar wordJoiner(0x2060);

bool isItalicRole(const std::optional<Role> &role)
{
    return role == Role::comment || role == Role::priestInaudible;
}

QTextOption paragraphOption(Qt::Alignment alignment, Qt::LayoutDirection direction)
{
    QTextOption option;
    option.setAlignment(alignment);
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

std::unique_ptr<QTextLayout> paragraph(const QString &text, const QFont &font, Qt::Alignment alignment,
                                       Qt::LayoutDirection direction, qreal width, qreal *height)
{
    auto layout = std::make_unique<QTextLayout>(text, font);
    layout->setTextOption(paragraphOption(alignment, direction));
    *height = RowLayout::layoutParagraph(*layout, width);
    return layout;
}

// Line height as a multiple of the size, by script: the Arabic and Urdu cells are
// usually the tallest of a row.
qreal lineFactor(const Language &language)
{
    if (language.iso() == QLatin1String("ur"))
        return 2.5;
    if (language.iso() == QLatin1String("ar"))
        return 1.75;
    return 1.4;
}

qreal charWidthFactor(const Language &language)
{
    const QString iso = language.iso();
    if (iso.startsWith(QLatin1String("zh")))
        return 1.0;
    if (iso == QLatin1String("ar") || iso == QLatin1String("ur"))
        return 0.42;
    return 0.5;
}

// Letters of a broken word that go on to the next line together, at least.
constexpr int minimumWordPiece = 3;

// The graphemes that begin with a letter or a digit in [from, to).
int lettersBetween(QTextBoundaryFinder &graphemes, int from, int to)
{
    int letters = 0;
    graphemes.setPosition(from);
    for (int at = from; at < to;) {
        const int next = int(graphemes.toNextBoundary());
        if (graphemes.string().at(at).isLetterOrNumber())
            ++letters;
        if (next < 0)
            break;
        at = next;
    }
    return letters;
}

// The toolkit breaks a word only when the word alone is wider than the line, and
// then fills the line up to its last letter: the next line may start with a lone
// stop, or a letter or two of the word. The line is narrowed so that a few
// letters go on together, with the word's punctuation, while as many stay; a
// narrowed right-to-left line is moved to keep its right edge. Returns where the
// line goes across.
qreal keepBrokenWordPiecesWhole(QTextLine &line, const QString &text, qreal width, bool rightToLeft)
{
    const int start = line.textStart();
    const int end = start + line.textLength();
    if (end <= start || end >= text.size() || text.at(end - 1).isSpace() || text.at(end).isSpace())
        return 0;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    breaks.setPosition(end);
    if (breaks.isAtBoundary())
        return 0;
    const qsizetype next = breaks.toNextBoundary();
    const int wordEnd = next < 0 ? int(text.size()) : int(next);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int cut = end;
    while (lettersBetween(graphemes, cut, wordEnd) < minimumWordPiece) {
        graphemes.setPosition(cut);
        const qsizetype previous = graphemes.toPreviousBoundary();
        if (previous <= start || lettersBetween(graphemes, start, int(previous)) < minimumWordPiece)
            return 0;
        cut = int(previous);
    }
    if (cut == end)
        return 0;
    // The piece that stays, and a hair more: the line then ends right after it.
    const qreal piece = qAbs(line.cursorToX(cut) - line.cursorToX(start)) + 0.01;
    line.setLineWidth(piece);
    return rightToLeft ? width - piece : 0;
}

} // namespace

RowLayout::RowLayout(const RowView &row, const ReaderStyle &style, int width)
    : _isHeader(row.isHeader())
{
    // Fonts and text layouts are the UI thread's.
    VMK_ASSERT_UI_THREAD();
    if (_isHeader)
        buildHeader(row, style, width);
    else
        buildLine(row, style, width);
}

RowLayout::RowLayout(const PageLine &row, const ReaderStyle &style, int width)
    : RowLayout(RowView(row), style, width)
{
}

RowLayout::~RowLayout() = default;

void RowLayout::prepareFonts(const ReaderStyle &style, int width, int step)
{
    // Each language's own name, with a verse prefix, in every style a line can
    // take: plain, a comment (italic) and with a role label; and a header.
    Response::Fields texts;
    for (const Language &language : style.languages) {
        const int column = BookStore::columnOfKey(language.langKey());
        if (column >= 0 && column < BookStore::languageCount)
            BookStore::setText(texts, column, language.langNameNative() + QStringLiteral(" 1:1"));
    }
    const SharedRecord<Response> response{Response(texts)};
    const UISection section(SectionData::Fields{.id = 0, .english = style.mainLanguage.langNameNative(),
                                                .arabic = style.mainLanguage.langNameNative()});
    const QPointer<BookReaderController> none;
    QList<PageLine> rows;
    if (step == 0) {
        rows.append(PageLine(BookLine(response, Role::priest, {.chapter = 1, .verse = 1, .section = section}, none),
                             false, true));
    } else {
        rows.append(PageLine(BookLine(response, Role::sectionTitle, {.section = section}, none), true));
        rows.append(PageLine(BookLine(response, Role::comment, {.section = section}, none), false));
    }
    QImage canvas(qMax(1, width), 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    for (const PageLine &row : rows) {
        const RowLayout layout(row, style, qMax(1, width));
        layout.paint(painter, QPointF(0, 0));
    }
}

qreal RowLayout::layoutParagraph(QTextLayout &layout, qreal width)
{
    const bool rightToLeft = layout.textOption().textDirection() == Qt::RightToLeft;
    const bool justified = layout.textOption().alignment() & Qt::AlignJustify;
    const QString &text = layout.text();
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        const qreal x = keepBrokenWordPiecesWhole(line, text, width, rightToLeft);
        const int start = line.textStart();
        const int length = line.textLength();
        // Qt 6.4 ends every justified right-to-left line but the last one
        // trailing-space short of the right edge. Laying the same line out again
        // with the space's advance added to the alignment width puts it flush,
        // provided the break stays where it was (a plain wider line width moves
        // the break on a good share of lines).
        if (rightToLeft && justified && start + length < text.size() && length > 1
            && text.at(start + length - 1).isSpace()) {
            int spaces = 0;
            while (spaces < length && text.at(start + length - 1 - spaces).isSpace())
                ++spaces;
            const qreal spaceAdvance = QFontMetricsF(layout.font()).horizontalAdvance(QLatin1Char(' ')) * spaces;
            bool kept = false;
            for (int columns = length; columns > qMax(1, length - 8) && !kept; --columns) {
                line.setNumColumns(columns, width + spaceAdvance);
                kept = line.textLength() == length;
            }
            if (!kept)
                line.setLineWidth(width);
        }
        line.setPosition(QPointF(x, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

void RowLayout::buildHeader(const RowView &row, const ReaderStyle &style, int width)
{
    const qreal size = style.fontSize * 1.2;
    const QFont font = style.mainFont(size);
    _headerColor = QColor::fromRgba(style.partColor(Role::sectionTitle));
    const SharedRecord<UISection> section = row.section();
    const std::optional<qint64> sectionId = section ? section->id() : std::nullopt;
    _collapsed = sectionId && style.isSectionCollapsed(*sectionId);

    const qreal icon = size;
    const qreal textWidth = qMax<qreal>(20, width - 2 * (horizontalPadding + icon + cellPadding));
    const qreal textLeft = (width - textWidth) / 2;
    const Qt::LayoutDirection direction = style.mainLanguage.textDirection();
    qreal crossesHeight = 0;
    qreal nameHeight = 0;
    _crosses = paragraph(QStringLiteral("\u2671\u2671\u2671"), font, Qt::AlignHCenter | Qt::AlignAbsolute, direction,
                         textWidth, &crossesHeight);
    const QString name = section ? section->_getSectionForLanguage(style.mainLanguage) : QString();
    _name = paragraph(name, font, Qt::AlignHCenter | Qt::AlignAbsolute, direction, textWidth, &nameHeight);
    if (name.isEmpty())
        nameHeight = QFontMetricsF(font).height();

    const qreal top = verticalPadding + 2;
    _crosses->setPosition(QPointF(textLeft, top));
    _name->setPosition(QPointF(textLeft, top + crossesHeight));
    const qreal contentHeight = crossesHeight + nameHeight;
    // The chevron comes first in reading order: at the right edge in a
    // right-to-left interface, pointing the other way when collapsed.
    _chevronMirrored = direction == Qt::RightToLeft;
    const qreal chevronLeft = _chevronMirrored ? width - horizontalPadding - icon : horizontalPadding;
    _chevronRect = QRectF(chevronLeft, top + (contentHeight - icon) / 2, icon, icon);
    _height = int(std::ceil(top + contentHeight + verticalPadding + 2));
}

void RowLayout::buildLine(const RowView &row, const ReaderStyle &style, int width)
{
    const qreal size = style.fontSize;
    const bool rightToLeftRow = style.isMainRightToLeft();
    const qreal inner = qMax(1, width - 2 * horizontalPadding);
    qreal y = verticalPadding;

    const std::optional<Role> role = row.role();
    if (PageLine::showsRoleLabel(row, style)) {
        _roleColor = QColor::fromRgba(style.partColor(Role::role));
        const QString label = style.roleLabels.value(enumIndex(*role)) + QLatin1Char(':');
        const Qt::Alignment alignment = (rightToLeftRow ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
        qreal labelHeight = 0;
        _roleLabel =
            paragraph(label, style.mainFont(size), alignment, style.mainLanguage.textDirection(), inner, &labelHeight);
        _roleLabelRect = QRectF(horizontalPadding, y, inner, labelHeight);
        y += labelHeight + 2;
    }

    const QList<PageLine::Cell> cells = PageLine::createPageLine(row, style);
    int dividers = 0;
    for (const PageLine::Cell &cell : cells)
        dividers += cell.dividerAfter ? 1 : 0;
    const qreal cellWidth = cells.isEmpty() ? 0 : (inner - dividers) / cells.size();
    const QColor color = QColor::fromRgba(style.lineColor(role));
    const bool italic = isItalicRole(role);
    _dividerColor = QColor::fromRgba(style.partColor(Role::divider));

    qreal tallest = 0;
    // Cells follow the reading order: from the right edge in a right-to-left UI.
    qreal x = rightToLeftRow ? width - horizontalPadding : horizontalPadding;
    for (const PageLine::Cell &cell : cells) {
        const QFont font = ReaderStyle::fontFor(cell.language, size, italic);
        QString text = cell.text.value_or(QString());
        QList<QTextLayout::FormatRange> formats;
        if (cell.text && cell.prefix) {
            const qsizetype prefixLength = cell.prefix->size();
            text = *cell.prefix + wordJoiner + text;
            // Half size, raised to the top of the line. A superscript alignment
            // would shrink the font once more, so the size is set outright.
            QFont small = ReaderStyle::fontFor(cell.language, size / 2, italic);
            const QFontMetricsF full(font);
            const QFontMetricsF half(small);
            QTextCharFormat prefixFormat;
            prefixFormat.setFont(small, QTextCharFormat::FontPropertiesAll);
            prefixFormat.setBaselineOffset((full.ascent() - half.ascent()) / half.height() * 100.0);
            formats.append({0, int(prefixLength), prefixFormat});
            QTextCharFormat joinerFormat = prefixFormat;
            joinerFormat.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            joinerFormat.setFontLetterSpacing(size / 4);
            formats.append({int(prefixLength), 1, joinerFormat});
        }
        Cell laid;
        laid.layout = std::make_unique<QTextLayout>(text, font);
        // Laid out flush at the start and justified by its blanks when painted:
        // the toolkit's own justification spreads the letters of a line without
        // blanks, and of every Arabic line.
        const Qt::Alignment start = (cell.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
        laid.layout->setTextOption(paragraphOption(start, cell.direction));
        laid.layout->setFormats(formats);
        laid.textStart = cell.text && cell.prefix ? int(cell.prefix->size()) + 1 : 0;
        const qreal textWidth = qMax<qreal>(8, cellWidth - 2 * cellPadding);
        laid.textWidth = textWidth;
        qreal height = layoutParagraph(*laid.layout, textWidth);
        if (text.isEmpty())
            height = QFontMetricsF(font).height();
        const qreal left = rightToLeftRow ? x - cellWidth : x;
        laid.rect = QRectF(left, y, cellWidth, height);
        laid.layout->setPosition(QPointF(left + cellPadding, y));
        laid.color = color;
        laid.dividerAfter = cell.dividerAfter;
        tallest = qMax(tallest, height);
        _geometry.push_back({cell.language.iso(), laid.rect, cell.dividerAfter});
        _cells.push_back(std::move(laid));
        x = rightToLeftRow ? x - cellWidth - (cell.dividerAfter ? 1 : 0) : x + cellWidth + (cell.dividerAfter ? 1 : 0);
    }
    // Cells share the tallest one's height, so the dividers run the full height.
    for (std::size_t i = 0; i < _cells.size(); ++i) {
        _cells[i].rect.setHeight(tallest);
        _geometry[i].rect.setHeight(tallest);
    }
    _height = int(std::ceil(y + tallest + verticalPadding));
}

qreal RowLayout::lineTopAtOrAbove(qreal y) const
{
    if (_isHeader || y <= 0)
        return 0;
    // Every line's span, from all cells and the label: a cut may fall only where
    // none of them is open.
    QVarLengthArray<QPair<qreal, qreal>, 64> spans;
    const auto addLines = [&spans](const QTextLayout &layout, qreal top) {
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            spans.append({top + line.y(), top + line.y() + line.height()});
        }
    };
    if (_roleLabel)
        addLines(*_roleLabel, _roleLabelRect.top());
    for (const Cell &cell : _cells)
        addLines(*cell.layout, cell.layout->position().y());
    qreal best = 0;
    for (const auto &candidate : spans) {
        const qreal cut = candidate.first;
        if (cut > y || cut <= best)
            continue;
        bool open = false;
        for (const auto &span : spans) {
            // A hair of overlap between lines of a cell is not a cut line.
            if (span.first < cut - 0.5 && span.second > cut + 0.5) {
                open = true;
                break;
            }
        }
        if (!open)
            best = cut;
    }
    return best;
}

void RowLayout::justifyByWordSpaces(QTextLayout &layout, qreal width, int textStart)
{
    const int lines = layout.lineCount();
    if (lines < 2)
        return;
    const QString &text = layout.text();
    const QList<QTextLayout::FormatRange> plain = layout.formats();
    struct Widening
    {
        int from = 0;
        int length = 0;
        int blanks = 0;
        qreal missing = 0;
    };
    QVarLengthArray<QPair<int, int>, 16> breaks;
    QVarLengthArray<Widening, 16> widenings;
    for (int i = 0; i < lines; ++i) {
        const QTextLine line = layout.lineAt(i);
        breaks.append({line.textStart(), line.textLength()});
        if (i == lines - 1)
            break;
        int end = line.textStart() + line.textLength();
        while (end > line.textStart() && text.at(end - 1).isSpace())
            --end;
        const int from = qMax(line.textStart(), textStart);
        int blanks = 0;
        for (int k = from; k < end; ++k)
            blanks += text.at(k).isSpace() ? 1 : 0;
        const qreal missing = width - line.naturalTextWidth();
        if (blanks > 0 && missing > 0)
            widenings.append({from, end - from, blanks, missing});
    }
    if (widenings.isEmpty())
        return;
    const bool rightToLeft = layout.textOption().textDirection() == Qt::RightToLeft;
    const auto layOut = [&layout, &text, width, rightToLeft] {
        qreal y = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            const qreal x = keepBrokenWordPiecesWhole(line, text, width, rightToLeft);
            line.setPosition(QPointF(x, y));
            y += line.height();
        }
        layout.endLayout();
    };
    const auto keptBreaks = [&layout, &breaks, lines] {
        if (layout.lineCount() != lines)
            return false;
        for (int i = 0; i < lines; ++i) {
            if (layout.lineAt(i).textStart() != breaks[i].first || layout.lineAt(i).textLength() != breaks[i].second)
                return false;
        }
        return true;
    };
    // The line breaker counts the overhang of a line's last glyph, so a line
    // widened to the very edge can lose its last word: a hair of room is kept,
    // a little more when that is not enough.
    for (const qreal room : {0.25, 1.5}) {
        QList<QTextLayout::FormatRange> formats = plain;
        for (const Widening &widening : widenings) {
            const qreal extra = widening.missing - room;
            if (extra <= 0)
                continue;
            QTextCharFormat wider;
            // Whole 1/64 px, the layout's own unit, rounded down.
            wider.setFontWordSpacing(std::floor(extra / widening.blanks * 64) / 64);
            formats.append({widening.from, widening.length, wider});
        }
        layout.setFormats(formats);
        layOut();
        if (keptBreaks())
            return;
    }
    // Never a different break than the one the row was measured with.
    layout.setFormats(plain);
    layOut();
}

void RowLayout::justifyCells() const
{
    _justified = true;
    for (const Cell &cell : _cells) {
        const QPointF position = cell.layout->position();
        justifyByWordSpaces(*cell.layout, cell.textWidth, cell.textStart);
        cell.layout->setPosition(position);
    }
}

const QTextLayout &RowLayout::cellText(std::size_t index) const
{
    if (!_justified)
        justifyCells();
    return *_cells.at(index).layout;
}

QString RowLayout::roleLabelText() const
{
    return _roleLabel ? _roleLabel->text() : QString();
}

void RowLayout::paint(QPainter &painter, const QPointF &topLeft) const
{
    painter.save();
    painter.translate(topLeft);
    if (_isHeader) {
        painter.setPen(_headerColor);
        _crosses->draw(&painter, QPointF());
        _name->draw(&painter, QPointF());
        // A chevron, right-pointing when collapsed and downward when expanded.
        const QRectF r = _chevronRect.adjusted(_chevronRect.width() * 0.25, _chevronRect.height() * 0.25,
                                               -_chevronRect.width() * 0.25, -_chevronRect.height() * 0.25);
        QPainterPath chevron;
        if (_collapsed && _chevronMirrored) {
            chevron.moveTo(r.right() - r.width() * 0.3, r.top());
            chevron.lineTo(r.left() + r.width() * 0.2, r.center().y());
            chevron.lineTo(r.right() - r.width() * 0.3, r.bottom());
        } else if (_collapsed) {
            chevron.moveTo(r.left() + r.width() * 0.3, r.top());
            chevron.lineTo(r.right() - r.width() * 0.2, r.center().y());
            chevron.lineTo(r.left() + r.width() * 0.3, r.bottom());
        } else {
            chevron.moveTo(r.left(), r.top() + r.height() * 0.3);
            chevron.lineTo(r.center().x(), r.bottom() - r.height() * 0.2);
            chevron.lineTo(r.right(), r.top() + r.height() * 0.3);
        }
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(_headerColor, qMax<qreal>(1.5, _chevronRect.width() / 10));
        painter.setPen(pen);
        painter.drawPath(chevron);
        painter.restore();
        return;
    }
    if (!_justified)
        justifyCells();
    if (_roleLabel) {
        painter.setPen(_roleColor);
        _roleLabel->draw(&painter, _roleLabelRect.topLeft());
    }
    for (const Cell &cell : _cells) {
        painter.setPen(cell.color);
        cell.layout->draw(&painter, QPointF());
        if (cell.dividerAfter) {
            const bool rightToLeft = _geometry.size() > 1 && _geometry[1].rect.left() < _geometry[0].rect.left();
            const qreal x = rightToLeft ? cell.rect.left() - 1 : cell.rect.right();
            painter.fillRect(QRectF(x, cell.rect.top(), 1, cell.rect.height()), _dividerColor);
        }
    }
    painter.restore();
}

RowLayout::Estimate::Estimate(const ReaderStyle &style, int width)
    : _size(style.fontSize)
    , _collapseMissing(style.collapseMissingColumns)
    , _width(width)
{
    for (const Language &language : style.languages) {
        _lineHeights.append(_size * lineFactor(language));
        _charWidths.append(_size * charWidthFactor(language));
    }
}

int RowLayout::Estimate::labelHeight() const
{
    return int(std::ceil(_size * 1.4 + 2));
}

int RowLayout::Estimate::height(bool header, bool roleLabel, const int *lengths) const
{
    if (header)
        return int(std::ceil(2 * (verticalPadding + 2) + 2 * _size * 1.2 * 1.4));
    const int label = roleLabel ? labelHeight() : 0;
    const qreal y = 2 * verticalPadding;
    const qsizetype languages = _lineHeights.size();
    int columns = 0;
    for (qsizetype i = 0; i < languages; ++i)
        columns += !_collapseMissing || lengths[i] > 0 ? 1 : 0;
    if (columns == 0)
        return int(y) + label;
    const qreal cellWidth = qMax<qreal>(8, qreal(_width - 2 * horizontalPadding) / columns - 2 * cellPadding);
    qreal tallest = 0;
    for (qsizetype i = 0; i < languages; ++i) {
        if (_collapseMissing && lengths[i] == 0)
            continue;
        const qreal perLine = qMax<qreal>(1, std::floor(cellWidth / _charWidths[i]));
        const qreal lines = qMax<qreal>(1, std::ceil(qreal(lengths[i]) / perLine));
        tallest = qMax(tallest, lines * _lineHeights[i]);
    }
    return int(std::ceil(y + tallest)) + label;
}

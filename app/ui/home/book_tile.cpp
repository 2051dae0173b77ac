/*
 * Draws one book tile and turns presses into taps and long presses. paintEvent fills a rounded
 * square in the tile colour and adds either the bundle's cross image, tinted and cached per size
 * and tint, or a drawn cross. It then writes the name in a translucent footer whose lines come
 * from footerLines, which fits up to two lines around the download badge. The badge widget exists
 * only while the tile is marked downloaded, and it is moved on resize and direction change. A
 * single-shot timer tells a held press from a click.
 */
#include "ui/home/book_tile.h"

#include "engine/engine_host.h"
#include "ui/core/app_theme.h"
#include "ui/core/text_font.h"
#include "ui/home/download_button.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QImage>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>
#include <QTextLayout>

namespace {

// The tile image: a cross with arms of equal length and flared ends, tinted.
void drawCross(QPainter &painter, const QRectF &box, const QColor &color)
{
    // The cross spans 62% of the shorter side: a 150 box gives side 93, arms 46.5 long, a core
    // 8.37 wide on each side of the centre and flared ends reaching 18.6 to each side.
    const qreal side = std::min(box.width(), box.height()) * 0.62;
    const QPointF c = box.center();
    const qreal arm = side / 2;
    const qreal inner = side * 0.09;
    const qreal flare = side * 0.2;
    QPainterPath cross;
    // Each limb is built pointing up from the origin, then turned by a multiple of 90 degrees and
    // moved to the centre.
    for (int i = 0; i < 4; ++i) {
        QPainterPath limb;
        limb.moveTo(-inner, 0);
        limb.lineTo(-inner, -arm * 0.72);
        limb.lineTo(-flare, -arm);
        limb.lineTo(flare, -arm);
        limb.lineTo(inner, -arm * 0.72);
        limb.lineTo(inner, 0);
        limb.closeSubpath();
        QTransform turn;
        turn.translate(c.x(), c.y());
        turn.rotate(i * 90);
        cross.addPath(turn.map(limb));
    }
    // The centre square covers the join of the four limbs, and simplified merges the overlapping
    // pieces into one outline before the fill.
    cross.addRect(QRectF(c.x() - inner, c.y() - inner, 2 * inner, 2 * inner));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(cross.simplified());
}

// The tile image of the bundle's assets, read once; null where the bundle has none
// (tests, a tool), and the tiles then draw their own cross.
const QImage &tileImage()
{
    // The static initialiser runs on the first call only, so a missing host or file is not looked
    // for again later.
    static const QImage image = [] {
        EngineHost *host = EngineHost::current();
        if (!host)
            return QImage();
        const QString path = host->assetsPath() + QStringLiteral("/assets/images/cross.png");
        // Converted once to premultiplied ARGB, so the image carries an alpha channel for the
        // SourceIn tint.
        return QFileInfo::exists(path) ? QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied) : QImage();
    }();
    return image;
}

// The image tinted with one colour (its alpha kept), scaled to cover a box of that size.
QImage tintedCover(const QImage &image, QSize box, const QColor &color)
{
    // KeepAspectRatioByExpanding gives the smallest size that covers the box: a 100×50 image for a
    // 150×150 box becomes 300×150.
    const QSize covered = image.size().scaled(box, Qt::KeepAspectRatioByExpanding);
    QImage tinted = image.scaled(covered, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter tint(&tinted);
    // SourceIn keeps each pixel's alpha and replaces its colour, so the shape stays and only its
    // colour changes.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(tinted.rect(), color);
    return tinted;
}

// Lays the text out in at most two lines of the given widths, the second cut with
// an ellipsis.
QStringList twoLines(const QString &text, const QFont &font, qreal firstWidth, qreal secondWidth)
{
    QStringList lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    // Empty text yields no valid line and an empty list.
    if (!first.isValid()) {
        layout.endLayout();
        return lines;
    }
    first.setLineWidth(firstWidth);
    QTextLine second = layout.createLine();
    // The second line is valid only if text remains after the first.
    if (second.isValid())
        second.setLineWidth(secondWidth);
    layout.endLayout();
    // The first line is taken as laid out, with the spaces at its break trimmed.
    lines << text.mid(first.textStart(), first.textLength()).trimmed();
    if (second.isValid()) {
        const QString rest = text.mid(second.textStart());
        // Everything after the first line is collapsed to single spaces and elided to the second
        // width, so a name longer than two lines ends in an ellipsis.
        lines << QFontMetrics(font).elidedText(rest.simplified(), Qt::ElideRight, int(secondWidth));
    }
    return lines;
}

}

BookTile::BookTile(UIBook book, QWidget *parent)
    : QWidget(parent)
    , _book(std::move(book))
    , _color(QColor::fromRgba(AppTheme::current().secondaryContainer))
{
    setObjectName(QStringLiteral("BookTile"));
    _hold.setSingleShot(true);
    // The hold interval is the platform's press-and-hold delay.
    _hold.setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    connect(&_hold, &QTimer::timeout, this, [this] {
        // Clearing _pressed here keeps the release that follows a long press from also counting as
        // a tap.
        _pressed = false;
        Q_EMIT longPressed(_pressPosition);
    });
}

QString BookTile::name() const
{
    return _book.getBookName();
}

void BookTile::setDownloaded(bool downloaded)
{
    // Calls that repeat the current state are ignored, so a downloaded tile has one badge at a
    // time.
    if (downloaded == isDownloaded())
        return;
    if (downloaded) {
        // The badge is a child widget, so it is drawn over the tile and deleted with it.
        _badge = new DownloadButton(_book, this);
        placeBadge();
        _badge->show();
    } else {
        delete _badge;
        _badge = nullptr;
    }
}

void BookTile::setColor(const QColor &color)
{
    if (_color == color)
        return;
    _color = color;
    update();
}

void BookTile::setOpenable(bool openable)
{
    setCursor(openable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QRect BookTile::badgeRect() const
{
    const int size = DownloadButton::badgeSize;
    // Left to right the badge sits badgeRightInset from the right edge; right to left it sits the
    // same distance from the left edge.
    const int x = isRightToLeft() ? badgeRightInset : width() - badgeRightInset - size;
    return QRect(x, height() - badgeBottomInset - size, size, size);
}

void BookTile::placeBadge()
{
    if (_badge)
        _badge->setGeometry(badgeRect());
}

QFont BookTile::nameFont() const
{
    return fontForText(font(), name());
}

QList<BookTile::FooterLine> BookTile::footerLines() const
{
    return footerLines(nameFont());
}

QList<BookTile::FooterLine> BookTile::footerLines(const QFont &font) const
{
    const QFontMetrics metrics(font);
    const int padding = footerPadding;
    const int full = width() - 2 * padding;
    const QRect badge = _badge ? badgeRect() : QRect();
    // The lines' boxes for a footer of n lines, each cut back where it meets the badge.
    const auto boxes = [&](int n) {
        QList<QRect> result;
        // Lines are stacked upward from the bottom padding, so n lines start n line spacings above
        // it.
        int y = height() - n * metrics.lineSpacing() - padding;
        for (int i = 0; i < n; ++i, y += metrics.lineSpacing()) {
            QRect box(padding, y, full, metrics.lineSpacing());
            // A corner of the round badge over the line's leading is no matter.
            const int shared = std::min(box.bottom(), badge.bottom()) - std::max(box.top(), badge.top());
            if (!badge.isNull() && shared > metrics.lineSpacing() / 4) {
                if (isRightToLeft())
                    box.setLeft(badge.right() + 1 + padding / 2);
                else
                    box.setRight(badge.left() - 1 - padding / 2);
            }
            result << box;
        }
        return result;
    };
    QList<QRect> rects = boxes(2);
    QStringList lines = twoLines(name(), font, rects[0].width(), rects[1].width());
    // A name that fits on one line in the two-line layout is laid out again in the single, lower
    // box. That box may meet the badge differently, so the one-line result is kept only if it
    // still takes one line there.
    if (lines.size() == 1) {
        // One line sits lower, where the badge may leave it a different width.
        const QList<QRect> one = boxes(1);
        const QStringList single = twoLines(name(), font, one[0].width(), full);
        if (single.size() == 1) {
            rects = one;
            lines = single;
        }
    }
    QList<FooterLine> result;
    for (int i = 0; i < lines.size(); ++i)
        result << FooterLine{rects[i], lines[i]};
    return result;
}

void BookTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The badge's rect depends on the tile's width and height, so it moves with each resize.
    placeBadge();
}

void BookTile::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        placeBadge();
}

void BookTile::paintEvent(QPaintEvent *)
{
    const AppTheme::ColorScheme &scheme = AppTheme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    // Clipping to the rounded shape keeps the image and the footer inside the corners.
    painter.setClipPath(shape);
    painter.fillPath(shape, _color);
    const QColor tint = QColor::fromRgba(scheme.onPrimaryContainer);
    if (const QImage &image = tileImage(); !image.isNull()) {
        // Scaling and tinting every paint would cost each scroll step; the result
        // changes only with the size and the theme.
        if (_image.isNull() || _imageBox != size() || _imageTint != tint) {
            _image = tintedCover(image, size(), tint);
            _imageBox = size();
            _imageTint = tint;
        }
        // Centred, so a cover larger than the tile is cropped evenly on both sides by the clip
        // path.
        painter.drawImage(QPointF((width() - _image.width()) / 2.0, (height() - _image.height()) / 2.0), _image);
    } else
        drawCross(painter, QRectF(rect()), tint);

    // The footer: the name in up to two lines on the surface colour.
    const QFont font = nameFont();
    const QList<FooterLine> lines = footerLines(font);
    // With no lines, as for an empty name, the footer keeps the height of one line with its
    // padding.
    const int footerTop = lines.isEmpty() ? height() - 2 * footerPadding - QFontMetrics(font).lineSpacing()
                                          : lines.first().rect.top() - footerPadding;
    const QRect footer(0, footerTop, width(), height() - footerTop);
    QColor surface = QColor::fromRgba(scheme.surface);
    // At 0.9 opacity the image shows faintly through the footer.
    surface.setAlphaF(0.9f);
    painter.fillRect(footer, surface);
    painter.setPen(QColor::fromRgba(scheme.onSurface));
    painter.setFont(font);
    for (const FooterLine &line : lines)
        painter.drawText(line.rect, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, line.text);
}

void BookTile::mousePressEvent(QMouseEvent *event)
{
    // Other buttons go to the base class; only the left button starts a tap or a hold.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    _pressed = true;
    // The global position is kept for longPressed, which reports where the press began rather than
    // where the pointer is when the timer fires.
    _pressPosition = event->globalPosition().toPoint();
    _hold.start();
    event->accept();
}

void BookTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    _hold.stop();
    // A tap needs the press still pending, with no long press fired, and the release inside the
    // tile; releasing outside it gives no tap.
    const bool tap = _pressed && rect().contains(event->position().toPoint());
    _pressed = false;
    event->accept();
    if (tap)
        Q_EMIT tapped();
}

void BookTile::contextMenuEvent(QContextMenuEvent *event)
{
    _hold.stop();
    _pressed = false;
    event->accept();
    // The context menu reports a long press at once, and the hold timer is stopped so that the
    // long press is reported only once.
    Q_EMIT longPressed(event->globalPos());
}

/*
 * Paints the pager's dots and turns a release over one into a dotTapped signal. dotRect works out
 * each dot's place afresh from the count, the current index and the window width, so painting,
 * hit-testing and sizeHint agree without any stored geometry; setCurrent only repaints.
 */
#include "ui/introduction/page_dots.h"

#include "ui/core/app_theme.h"

#include <QMouseEvent>
#include <QPainter>


namespace {
constexpr int dotMargin = 5;
} // namespace

QColor PageDots::dotColor()
{
    const AppTheme::ColorScheme &scheme = AppTheme::current();
    // A zero primaryContainer is taken as a scheme without one, and the primary colour is used
    // instead.
    return QColor::fromRgba(scheme.primaryContainer ? scheme.primaryContainer : scheme.primary);
}

QColor PageDots::linkColor()
{
    return QColor::fromRgba(AppTheme::current().primary);
}

PageDots::PageDots(int count, QWidget *parent)
    : QWidget(parent)
    , _count(count)
{
    setObjectName(QStringLiteral("pageDots"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PageDots::setCurrent(int index)
{
    if (index == _current)
        return;
    _current = index;
    update();
}

int PageDots::dotHeight(qreal windowWidth)
{
    if (windowWidth > 900)
        return 16;
    if (windowWidth > 600)
        return 14;
    if (windowWidth > 400)
        return 12;
    return 6;
}

int PageDots::dotHeight() const
{
    // Goes by the top-level window's width, not this widget's own size.
    return dotHeight(window()->width());
}

QRect PageDots::dotRect(int index) const
{
    const int d = dotHeight();
    const int top = (height() - d) / 2;
    int x = 0;
    // Each earlier dot takes its own width plus a margin on either side, and the current one
    // counts double; with d = 12, current 0 and index 2: x = (10 + 24) + (10 + 12) + 5 = 61.
    for (int i = 0; i < index; ++i)
        x += 2 * dotMargin + (i == _current ? 2 * d : d);
    x += dotMargin;
    const int w = index == _current ? 2 * d : d;
    // Right to left the first page's dot is the rightmost, as the pages run.
    if (layoutDirection() == Qt::RightToLeft)
        x = width() - x - w;
    return QRect(x, top, w, d);
}

QSize PageDots::sizeHint() const
{
    const int d = dotHeight();
    // Room for count dots with their margins, plus one more d for the current pill's doubled
    // width; 7 dots at d = 12 give 7 × 22 + 12 = 166 by 22.
    return QSize(_count * (d + 2 * dotMargin) + (_count > 0 ? d : 0), d + 2 * dotMargin);
}

void PageDots::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor active = dotColor();
    for (int i = 0; i < _count; ++i) {
        const QRectF dot = dotRect(i);
        painter.setBrush(i == _current ? active : QColor(Qt::gray));
        // A corner radius of half the height makes the plain dots circles and gives the pill round
        // ends.
        painter.drawRoundedRect(dot, dot.height() / 2, dot.height() / 2);
    }
}

void PageDots::mouseReleaseEvent(QMouseEvent *event)
{
    for (int i = 0; i < _count; ++i) {
        // A little slack around each dot: the small ones are hard to hit.
        if (dotRect(i).adjusted(-dotMargin, -dotMargin, dotMargin, dotMargin).contains(event->position().toPoint())) {
            Q_EMIT dotTapped(i);
            return;
        }
    }
}

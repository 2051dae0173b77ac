/*
 * Draws one line of text at the largest font size that fits the contents box, stepping down from
 * the maximum. It reports size hints measured at the two extreme sizes. paintEvent asks
 * fittedFontSize for the size on each paint, so a resize alone changes the drawn size.
 */
#include "ui/core/fit_text_label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

FitTextLabel::FitTextLabel(const QString &text, int minFontSize, int maxFontSize, int stepGranularity,
                           QWidget *parent)
    : QWidget(parent)
    , _text(text)
    , _minFontSize(std::max(1, std::min(minFontSize, maxFontSize)))
    , _maxFontSize(std::max(minFontSize, maxFontSize))
    , _step(std::max(1, stepGranularity))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void FitTextLabel::setText(const QString &text)
{
    if (_text == text)
        return;
    _text = text;
    // The size hints depend on the text, so the layout is asked to recompute them.
    updateGeometry();
    update();
}

void FitTextLabel::setAlignment(Qt::Alignment alignment)
{
    _alignment = alignment;
    update();
}

QFont FitTextLabel::fontOfSize(int pixelSize) const
{
    QFont f = font();
    f.setPixelSize(pixelSize);
    return f;
}

int FitTextLabel::fittedFontSize() const
{
    const QRectF box = contentsRect();
    // Below the maximum only whole steps are tried: max 20, min 10, step 3 tries 20, 17, 14 and
    // 11, then falls back to 10 without measuring it.
    for (int size = _maxFontSize; size > _minFontSize; size -= _step) {
        const QFontMetricsF metrics(fontOfSize(size));
        if (metrics.horizontalAdvance(_text) <= box.width() && metrics.height() <= box.height())
            return size;
    }
    return _minFontSize;
}

QSize FitTextLabel::sizeHint() const
{
    const QFontMetricsF metrics(fontOfSize(_maxFontSize));
    const QMargins margins = contentsMargins();
    return QSize(int(std::ceil(metrics.horizontalAdvance(_text))) + margins.left() + margins.right(),
                 int(std::ceil(metrics.height())) + margins.top() + margins.bottom());
}

QSize FitTextLabel::minimumSizeHint() const
{
    const QFontMetricsF metrics(fontOfSize(_minFontSize));
    const QMargins margins = contentsMargins();
    return QSize(int(std::ceil(metrics.horizontalAdvance(_text))) + margins.left() + margins.right(),
                 int(std::ceil(metrics.height())) + margins.top() + margins.bottom());
}

void FitTextLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFont f = fontOfSize(fittedFontSize());
    painter.setFont(f);
    painter.setPen(palette().color(foregroundRole()));
    const QRect box = contentsRect();
    // At the smallest size a text still wider than the box is cut here with an ellipsis.
    const QString shown = QFontMetrics(f).elidedText(_text, Qt::ElideRight, box.width());
    painter.drawText(box, int(_alignment) | Qt::TextSingleLine, shown);
}

void FitTextLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Both size hints are measured in font(), so a new font needs them recomputed.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}

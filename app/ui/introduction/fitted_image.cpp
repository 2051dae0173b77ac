/*
 * Works out where the label's picture fits inside contentsRect and paints it there in place of
 * QLabel's own drawing.
 */
#include "ui/introduction/fitted_image.h"

#include <QPainter>

QRect FittedImage::imageRect() const
{
    const QPixmap image = pixmap();
    if (image.isNull())
        return {};
    const QRect box = contentsRect();
    QSize size = image.deviceIndependentSize().toSize();
    // It only shrinks: an 800 x 600 picture in a 400 x 400 box becomes 400 x 300, centred, while a
    // smaller one keeps its size.
    if (size.width() > box.width() || size.height() > box.height())
        size.scale(box.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(), size);
    target.moveCenter(box.center());
    return target;
}

void FittedImage::paintEvent(QPaintEvent *)
{
    const QPixmap image = pixmap();
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(imageRect(), image);
}

#pragma once

#include <QColor>
#include <QImage>

#include <cstdlib>

// Whether two colours are within tolerance of each other, per channel (alpha aside).
inline bool near(const QColor &a, const QColor &b, int tolerance = 8)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Pixels of the image within tolerance of the colour, per channel.
inline int pixelsNear(const QImage &image, const QColor &color, int tolerance = 8)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += near(image.pixelColor(x, y), color, tolerance) ? 1 : 0;
    return n;
}

#pragma once

#include <QColor>
#include <QIcon>

// The home screen's icons, drawn as vectors in the colour they are asked for, so
// they stay sharp at any size and follow the theme without image files.
class HomeIcons final
{
public:
    HomeIcons() = delete;

    static QIcon calendar(const QColor &color);
    static QIcon sync(const QColor &color);
    static QIcon cloudDownload(const QColor &color);
    static QIcon downloadDone(const QColor &color);
    static QIcon fullscreen(const QColor &color);
    static QIcon fullscreenExit(const QColor &color);
    static QIcon settings(const QColor &color);
    // A chevron pointing to the left or to the right (the date picker's months).
    static QIcon chevron(const QColor &color, Qt::ArrowType direction);
};

#pragma once

#include <QColor>
#include <QIcon>

// The settings screen's section icons, drawn as vectors in the colour they are
// asked for, as the home screen's are.
class SettingsIcons final
{
public:
    SettingsIcons() = delete;

    static QIcon eye(const QColor &color);
    static QIcon globe(const QColor &color);
    static QIcon deleteBin(const QColor &color);
    static QIcon puzzlePiece(const QColor &color);
};

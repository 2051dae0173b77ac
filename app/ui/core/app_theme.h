#pragma once

#include "controllers/preference_controller.h"

#include <QPalette>
#include <QRgb>

// The light and the dark colour scheme of the interface and how they reach the
// widgets: every screen draws with the application palette (Fusion style, which
// honours palettes on every platform), so applying a scheme recolours all of them.
// Colours the palette has no role for (error, tertiary, containers) are read from
// current() by the few widgets that use them, again on their QEvent::PaletteChange
// (see SchemeWatch).
class AppTheme final
{
public:
    enum class Brightness { light, dark };

    struct ColorScheme
    {
        Brightness brightness;
        QRgb primary;
        QRgb onPrimary;
        QRgb primaryContainer;
        QRgb onPrimaryContainer;
        QRgb secondary;
        QRgb onSecondary;
        QRgb secondaryContainer;
        QRgb onSecondaryContainer;
        QRgb tertiary;
        QRgb onTertiary;
        QRgb tertiaryContainer;
        QRgb onTertiaryContainer;
        QRgb error;
        QRgb onError;
        QRgb errorContainer;
        QRgb onErrorContainer;
        QRgb surface;
        QRgb onSurface;
        QRgb surfaceVariant;
        QRgb onSurfaceVariant;
        QRgb outline;
        QRgb outlineVariant;
        QRgb shadow;
        QRgb scrim;
        QRgb inverseSurface;
        QRgb onInverseSurface;
        QRgb inversePrimary;
        QRgb surfaceTint;
        QRgb background;
        QRgb onBackground;
    };

    AppTheme() = delete;

    static const ColorScheme &lightColorScheme();
    static const ColorScheme &darkColorScheme();
    static const ColorScheme &colorScheme(Brightness brightness);

    // The widget palette of a scheme, disabled colours included.
    static QPalette palette(const ColorScheme &scheme);

    // The brightness a theme mode stands for; "system" asks the platform.
    static Brightness brightnessFor(PreferenceController::ThemeMode mode);
    // Whether the desktop asks applications for dark colours.
    static bool systemPrefersDark();

    // Makes every widget of the application, existing and future, use the scheme.
    // current() is the new scheme before any widget hears of it; when it returns,
    // every widget has its new palette and has heard QEvent::PaletteChange, hidden
    // ones included. Needs a QApplication.
    static void apply(const ColorScheme &scheme);
    static void apply(PreferenceController::ThemeMode mode);

    // The scheme applied last (the light one before any).
    static const ColorScheme &current();
};

#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class QWidget;

// The fifteen text styles of the interface, sized for a window width: wider windows
// get larger type and wider letter spacing (see textTheme). Sizes and spacings are in
// logical pixels; each style's font is ready to set on a widget, and its line height
// (a multiple of the size) is for the text layouts that set line spacing themselves.
class TextTheme final
{
public:
    enum class Style {
        displayLarge,
        displayMedium,
        displaySmall,
        headlineLarge,
        headlineMedium,
        headlineSmall,
        titleLarge,
        titleMedium,
        titleSmall,
        bodyLarge,
        bodyMedium,
        bodySmall,
        labelLarge,
        labelMedium,
        labelSmall,
    };
    static constexpr int styleCount = 15;

    struct TextStyle
    {
        // The family the style names ("Noto Serif" unless the theme was asked for one).
        QString fontFamily;
        int fontWeight = 400;
        qreal fontSize = 14;
        // Line height as a multiple of fontSize.
        qreal height = 1;
        // Only three styles set a spacing of their own; the rest inherit the widget's.
        std::optional<qreal> letterSpacing;
        QFont font;

        qreal lineHeight() const { return fontSize * height; }
    };

    TextTheme(qreal sizeFactor, qreal spacingFactor, std::array<TextStyle, styleCount> styles);

    qreal sizeFactor() const { return _sizeFactor; }
    qreal spacingFactor() const { return _spacingFactor; }

    const TextStyle &style(Style style) const { return _styles[std::size_t(style)]; }
    QFont font(Style style) const { return _styles[std::size_t(style)].font; }

    const TextStyle &displayLarge() const { return style(Style::displayLarge); }
    const TextStyle &displayMedium() const { return style(Style::displayMedium); }
    const TextStyle &displaySmall() const { return style(Style::displaySmall); }
    const TextStyle &headlineLarge() const { return style(Style::headlineLarge); }
    const TextStyle &headlineMedium() const { return style(Style::headlineMedium); }
    const TextStyle &headlineSmall() const { return style(Style::headlineSmall); }
    const TextStyle &titleLarge() const { return style(Style::titleLarge); }
    const TextStyle &titleMedium() const { return style(Style::titleMedium); }
    const TextStyle &titleSmall() const { return style(Style::titleSmall); }
    const TextStyle &bodyLarge() const { return style(Style::bodyLarge); }
    const TextStyle &bodyMedium() const { return style(Style::bodyMedium); }
    const TextStyle &bodySmall() const { return style(Style::bodySmall); }
    const TextStyle &labelLarge() const { return style(Style::labelLarge); }
    const TextStyle &labelMedium() const { return style(Style::labelMedium); }
    const TextStyle &labelSmall() const { return style(Style::labelSmall); }

private:
    qreal _sizeFactor;
    qreal _spacingFactor;
    std::array<TextStyle, styleCount> _styles;
};

// The text theme for the width of context's window (the root view rebuilds it when
// the window is resized). fontFamily is the main language's family; without one the
// styles use Noto Serif from the font provider.
TextTheme textTheme(const QWidget *context, const QString &fontFamily = QString());

// The same for a given logical width and screen resolution (dots per inch that the
// fonts' point sizes are computed for).
TextTheme textTheme(qreal windowWidth, const QString &fontFamily = QString(), qreal logicalDpi = 96);

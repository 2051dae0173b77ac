#include "ui/core/text_theme.h"

#include "services/font_provider.h"

#include <QApplication>
#include <QWidget>

namespace {

struct StyleSpec
{
    int weight;
    qreal size;
    qreal height;
    std::optional<qreal> letterSpacing;
};

// Indexed by TextTheme::Style. Line heights are exact ratios of the sizes they were
// designed for, so they scale along with the size factor.
constexpr StyleSpec kSpecs[TextTheme::styleCount] = {
    {400, 57, 64.0 / 57.0, -0.25},
    {400, 45, 52.0 / 45.0, std::nullopt},
    {400, 36, 44.0 / 36.0, std::nullopt},
    {400, 32, 40.0 / 32.0, std::nullopt},
    {400, 28, 36.0 / 28.0, std::nullopt},
    {400, 24, 32.0 / 24.0, std::nullopt},
    {600, 22, 28.0 / 22.0, std::nullopt},
    {600, 16, 24.0 / 16.0, 0.1},
    {600, 14, 20.0 / 14.0, 0.1},
    {400, 16, 24.0 / 16.0, std::nullopt},
    {400, 14, 20.0 / 14.0, std::nullopt},
    {400, 12, 16.0 / 12.0, std::nullopt},
    {700, 14, 20.0 / 14.0, std::nullopt},
    {700, 12, 16.0 / 12.0, std::nullopt},
    {700, 11, 16.0 / 11.0, std::nullopt},
};

struct Factors
{
    qreal size;
    qreal spacing;
};

Factors factorsFor(qreal width)
{
    // Strict comparisons: a window exactly 900 wide still gets the 600 step. A width
    // that is not a number fails every comparison and gets the smallest type.
    if (width > 900)
        return {1.3, 1.15};
    if (width > 600)
        return {1.2, 1.1};
    if (width > 400)
        return {1.1, 1.05};
    return {1.0, 1.0};
}

} // namespace

TextTheme::TextTheme(qreal sizeFactor, qreal spacingFactor, std::array<TextStyle, styleCount> styles)
    : _sizeFactor(sizeFactor)
    , _spacingFactor(spacingFactor)
    , _styles(std::move(styles))
{
}

TextTheme textTheme(const QWidget *context, const QString &fontFamily)
{
    const QWidget *window = context ? context->window() : nullptr;
    const qreal width = window ? qreal(window->width()) : qreal(0);
    const qreal dpi = window ? qreal(window->logicalDpiY()) : qreal(96);
    const TextTheme theme = textTheme(width, fontFamily, dpi);
    if (!fontFamily.isEmpty())
        return theme;
    // Noto Serif has no Arabic, Urdu, Thai or Chinese letters. Behind it come the
    // families of the interface's own font (the main language's), so such a text
    // is drawn in that family rather than in whatever the system picks letter by
    // letter, which breaks the joins of Arabic and Urdu.
    const QStringList interfaceFamilies = QApplication::font().families();
    std::array<TextTheme::TextStyle, TextTheme::styleCount> styles;
    for (int i = 0; i < TextTheme::styleCount; ++i) {
        TextTheme::TextStyle style = theme.style(TextTheme::Style(i));
        QStringList families = style.font.families();
        for (const QString &family : interfaceFamilies) {
            if (!families.contains(family))
                families << family;
        }
        style.font.setFamilies(families);
        // The interface's face choice holds for its family behind Noto Serif too.
        style.font.setStyleName(QApplication::font().styleName());
        styles[std::size_t(i)] = std::move(style);
    }
    return TextTheme(theme.sizeFactor(), theme.spacingFactor(), std::move(styles));
}

TextTheme textTheme(qreal windowWidth, const QString &fontFamily, qreal logicalDpi)
{
    const Factors factors = factorsFor(windowWidth);
    if (!(logicalDpi > 0))
        logicalDpi = 96;

    // Without a family the provider's Noto Serif is the base, with its serif hint;
    // a named family is the only thing a plain base style sets.
    const bool provided = fontFamily.isEmpty();
    const QString family = provided ? FontProvider::familyName(FontProvider::Family::notoSerif) : fontFamily;
    QFont base;
    FontProvider::setFamilies(base, FontProvider::resolveFamilies(family));
    if (provided)
        base.setStyleHint(QFont::Serif);

    std::array<TextTheme::TextStyle, TextTheme::styleCount> styles;
    for (int i = 0; i < TextTheme::styleCount; ++i) {
        const StyleSpec &spec = kSpecs[i];
        TextTheme::TextStyle &style = styles[std::size_t(i)];
        style.fontFamily = family;
        style.fontWeight = spec.weight;
        style.fontSize = spec.size * factors.size;
        style.height = spec.height;
        if (spec.letterSpacing)
            style.letterSpacing = *spec.letterSpacing * factors.spacing;

        style.font = base;
        style.font.setWeight(QFont::Weight(spec.weight));
        // Logical pixels to points at the window's resolution; QFont's pixel sizes are
        // whole numbers and would round 74.1 away.
        style.font.setPointSizeF(style.fontSize * 72.0 / logicalDpi);
        if (style.letterSpacing)
            style.font.setLetterSpacing(QFont::AbsoluteSpacing, *style.letterSpacing);
    }
    return TextTheme(factors.size, factors.spacing, std::move(styles));
}

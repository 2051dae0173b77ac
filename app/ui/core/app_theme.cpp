#include "ui/core/app_theme.h"

#include <QApplication>
#include <QColor>
#include <QProxyStyle>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolTip>

#include <cmath>
#include <optional>

namespace {

const AppTheme::ColorScheme *appliedScheme = nullptr;

// The palette the platform gave the application before a scheme replaced it: the
// only hint of the desktop's own light or dark preference outside Windows.
std::optional<QPalette> &platformPalette()
{
    static std::optional<QPalette> palette;
    return palette;
}

// The colour of a layer of one colour at that opacity over another, as one opaque
// colour. Disabled colours are given this way: Fusion derives its button fills and
// bevels from the palette through HSV, which drops the alpha, so a translucent
// disabled fill came out as a solid block of the foreground colour.
QColor blended(QRgb over, QRgb under, qreal opacity)
{
    const QColor top = QColor::fromRgb(over);
    const QColor bottom = QColor::fromRgb(under);
    const auto mix = [opacity](int a, int b) { return int(std::lround(a * opacity + b * (1 - opacity))); };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()), mix(top.blue(), bottom.blue()));
}

// Fusion, which honours palettes on every platform, with the few hints the
// interface sets apart from it.
class AppStyle final : public QProxyStyle
{
public:
    AppStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {
        setObjectName(QStringLiteral("AppStyle"));
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // Passwords are masked with the bullet, not Fusion's large circle.
        if (hint == SH_LineEdit_PasswordCharacter)
            return 0x2022;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        // Fusion frames a check box in the window colour darkened, which on the dark
        // scheme's window all but vanishes: the frame takes the scheme's outline.
        const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
        if ((element == PE_IndicatorCheckBox || element == PE_IndicatorRadioButton) && button) {
            QStyleOptionButton framed(*button);
            framed.palette.setColor(QPalette::Window,
                                    QColor::fromRgba(AppTheme::current().outline).lighter(fusionOutlineDarkening));
            QProxyStyle::drawPrimitive(element, &framed, painter, widget);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

private:
    // How much Fusion darkens the window colour into its frame colour.
    static constexpr int fusionOutlineDarkening = 140;
};

} // namespace

const AppTheme::ColorScheme &AppTheme::lightColorScheme()
{
    static const ColorScheme scheme{
        Brightness::light,
        0xFFA23E1E, // primary
        0xFFFFFFFF, // onPrimary
        0xFFFFDBD0, // primaryContainer
        0xFF3A0A00, // onPrimaryContainer
        0xFF77574D, // secondary
        0xFFFFFFFF, // onSecondary
        0xFFFFDBD0, // secondaryContainer
        0xFF2C150F, // onSecondaryContainer
        0xFF6B5E2F, // tertiary
        0xFFFFFFFF, // onTertiary
        0xFFF5E2A7, // tertiaryContainer
        0xFF231B00, // onTertiaryContainer
        0xFFBA1A1A, // error
        0xFFFFFFFF, // onError
        0xFFFFDAD6, // errorContainer
        0xFF410002, // onErrorContainer
        0xFFFFFBFF, // surface
        0xFF201A18, // onSurface
        0xFFF5DED7, // surfaceVariant
        0xFF53433F, // onSurfaceVariant
        0xFF85736E, // outline
        0xFFD8C2BC, // outlineVariant
        0xFF000000, // shadow
        0xFF000000, // scrim
        0xFF362F2D, // inverseSurface
        0xFFFBEEEA, // onInverseSurface
        0xFFFFB59F, // inversePrimary
        0xFFA23E1E, // surfaceTint
        0xFFFFFBFF, // background
        0xFF201A18, // onBackground
    };
    return scheme;
}

const AppTheme::ColorScheme &AppTheme::darkColorScheme()
{
    static const ColorScheme scheme{
        Brightness::dark,
        0xFFFFB59F, // primary
        0xFF5E1600, // onPrimary
        0xFF822707, // primaryContainer
        0xFFFFDBD0, // onPrimaryContainer
        0xFFE7BDB1, // secondary
        0xFF442A22, // onSecondary
        0xFF5D4037, // secondaryContainer: deliberately not a tone of the light one
        0xFFFFDBD0, // onSecondaryContainer
        0xFFD8C68D, // tertiary
        0xFF3A2F05, // onTertiary
        0xFF524619, // tertiaryContainer
        0xFFF5E2A7, // onTertiaryContainer
        0xFFFFB4AB, // error
        0xFF690005, // onError
        0xFF93000A, // errorContainer
        0xFFFFDAD6, // onErrorContainer
        0xFF201A18, // surface
        0xFFEDE0DC, // onSurface
        0xFF53433F, // surfaceVariant
        0xFFD8C2BC, // onSurfaceVariant
        0xFFA08C87, // outline
        0xFF53433F, // outlineVariant
        0xFF000000, // shadow
        0xFF000000, // scrim
        0xFFEDE0DC, // inverseSurface
        0xFF201A18, // onInverseSurface
        0xFFA23E1E, // inversePrimary
        0xFFFFB59F, // surfaceTint
        0xFF201A18, // background
        0xFFEDE0DC, // onBackground
    };
    return scheme;
}

const AppTheme::ColorScheme &AppTheme::colorScheme(Brightness brightness)
{
    return brightness == Brightness::dark ? darkColorScheme() : lightColorScheme();
}

QPalette AppTheme::palette(const ColorScheme &s)
{
    QPalette p;
    const auto set = [&p](QPalette::ColorRole role, const QColor &color) {
        p.setColor(QPalette::Active, role, color);
        p.setColor(QPalette::Inactive, role, color);
        p.setColor(QPalette::Disabled, role, color);
    };
    set(QPalette::Window, QColor::fromRgba(s.background));
    set(QPalette::WindowText, QColor::fromRgba(s.onBackground));
    set(QPalette::Base, QColor::fromRgba(s.surface));
    set(QPalette::AlternateBase, QColor::fromRgba(s.surfaceVariant));
    set(QPalette::Text, QColor::fromRgba(s.onSurface));
    set(QPalette::PlaceholderText, QColor::fromRgba(s.onSurfaceVariant));
    // Tonal buttons: neutral enough for combo boxes and spin boxes, which Fusion
    // paints with the button colours too.
    set(QPalette::Button, QColor::fromRgba(s.secondaryContainer));
    set(QPalette::ButtonText, QColor::fromRgba(s.onSecondaryContainer));
    set(QPalette::BrightText, QColor::fromRgba(s.error));
    set(QPalette::Highlight, QColor::fromRgba(s.primary));
    set(QPalette::HighlightedText, QColor::fromRgba(s.onPrimary));
    set(QPalette::Link, QColor::fromRgba(s.primary));
    set(QPalette::LinkVisited, QColor::fromRgba(s.tertiary));
    set(QPalette::ToolTipBase, QColor::fromRgba(s.inverseSurface));
    set(QPalette::ToolTipText, QColor::fromRgba(s.onInverseSurface));
    // Bevels and frames.
    set(QPalette::Light, QColor::fromRgba(s.surface).lighter(110));
    set(QPalette::Midlight, QColor::fromRgba(s.surfaceVariant));
    set(QPalette::Mid, QColor::fromRgba(s.outlineVariant));
    set(QPalette::Dark, QColor::fromRgba(s.outline));
    set(QPalette::Shadow, QColor::fromRgba(s.shadow));

    // Disabled controls: the foreground at 38 % and fills at 12 % of onSurface over
    // the surface, as opaque colours (see blended()).
    const QColor disabledText = blended(s.onSurface, s.surface, 0.38);
    const QColor disabledFill = blended(s.onSurface, s.surface, 0.12);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                     QPalette::HighlightedText, QPalette::PlaceholderText})
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Button, disabledFill);
    p.setColor(QPalette::Disabled, QPalette::Highlight, disabledFill);
    return p;
}

bool AppTheme::systemPrefersDark()
{
#if defined(Q_OS_WIN)
    const QSettings personalize(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
        QSettings::NativeFormat);
    return personalize.value(QStringLiteral("AppsUseLightTheme"), 1).toInt() == 0;
#else
    QPalette platform;
    if (platformPalette())
        platform = *platformPalette();
    else if (qApp)
        platform = QApplication::palette();
    return platform.color(QPalette::Window).lightness() < platform.color(QPalette::WindowText).lightness();
#endif
}

AppTheme::Brightness AppTheme::brightnessFor(PreferenceController::ThemeMode mode)
{
    switch (mode) {
    case PreferenceController::ThemeMode::light:
        return Brightness::light;
    case PreferenceController::ThemeMode::dark:
        return Brightness::dark;
    case PreferenceController::ThemeMode::system:
        break;
    }
    return systemPrefersDark() ? Brightness::dark : Brightness::light;
}

void AppTheme::apply(const ColorScheme &scheme)
{
    if (!qApp)
        return;
    if (!platformPalette())
        platformPalette() = QApplication::palette();
    // Native styles (the Windows ones above all) draw with system colours and ignore
    // the palette; Fusion draws with it everywhere.
    if (!dynamic_cast<AppStyle *>(QApplication::style()))
        QApplication::setStyle(new AppStyle);
    // Recorded first: the widgets that recolour themselves on their palette change
    // read the colours the palette has no role for from current().
    appliedScheme = &scheme;
    const QPalette p = palette(scheme);
    QApplication::setPalette(p);
    QToolTip::setPalette(p);
    // Qt tells every window, hidden ones too, through posted events, and each window
    // gives the widgets inside their new palette with a QEvent::PaletteChange each;
    // delivered now, a view rebuilt right after the switch already draws in the new
    // colours.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationPaletteChange);
}

void AppTheme::apply(PreferenceController::ThemeMode mode)
{
    apply(colorScheme(brightnessFor(mode)));
}

const AppTheme::ColorScheme &AppTheme::current()
{
    return appliedScheme ? *appliedScheme : lightColorScheme();
}

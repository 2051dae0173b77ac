/*
 * A ChoiceWidget offering light, dark and system themes. The list is built by a lambda called at
 * once, and each choice pairs a symbol and an object name with a test and a setter on the
 * preference controller.
 */
#include "ui/settings/theme_widget.h"

#include "controllers/preference_controller.h"
#include "i18n/app_localizations.h"

ThemeWidget::ThemeWidget(QWidget *parent)
    : ChoiceWidget([this] { return AppLocalizations::of(this).settingsTheme(); },
                   [] {
                       using Mode = PreferenceController::ThemeMode;
                       PreferenceController *c = preferenceController();
                       return QList<Choice>{
                           {QStringLiteral("\u2600"), QStringLiteral("light"), [c] { return c->isLightTheme(); },
                            [c] { c->setTheme(Mode::light); }},
                           {QStringLiteral("\u263E"), QStringLiteral("dark"), [c] { return c->isDarkTheme(); },
                            [c] { c->setTheme(Mode::dark); }},
                           {QStringLiteral("\u2699"), QStringLiteral("system"), [c] { return c->isSystemTheme(); },
                            [c] { c->setTheme(Mode::system); }},
                       };
                   }(),
                   parent)
{
    // Rebuilding on every preference update keeps the marked choice right when the theme is
    // changed elsewhere.
    connect(preferenceController(), &PreferenceController::updated, this, &ThemeWidget::build);
    build();
}

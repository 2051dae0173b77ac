/*
 * Fills a ChoiceWidget with three contrast modes: light, dark and custom. Each mode has a symbol,
 * an object name, a check against the preference controller and a setter of the mode.
 */
#include "ui/settings/contrast_widget.h"

#include "controllers/preference_controller.h"
#include "i18n/app_localizations.h"

ContrastWidget::ContrastWidget(QWidget *parent)
    : ChoiceWidget([this] { return AppLocalizations::of(this).settingsContrast(); },
                   [] {
                       // The list is made by a lambda called in place, because the base needs it
                       // as a constructor argument. Each entry captures the controller pointer.
                       PreferenceController *c = preferenceController();
                       return QList<Choice>{
                           {QStringLiteral("\u2600"), QStringLiteral("light"), [c] { return c->isLightMode(); },
                            [c] { c->setContrastMode(ContrastMode::light); }},
                           {QStringLiteral("\u263E"), QStringLiteral("dark"), [c] { return c->isDarkMode(); },
                            [c] { c->setContrastMode(ContrastMode::dark); }},
                           {QStringLiteral("\u25E7"), QStringLiteral("custom"), [c] { return c->isCustomMode(); },
                            [c] { c->setContrastMode(ContrastMode::custom); }},
                       };
                   }(),
                   parent)
{
    // A click only sets the mode. The highlight moves when the controller reports its update and
    // build runs.
    connect(preferenceController(), &PreferenceController::updated, this, &ContrastWidget::build);
    build();
}

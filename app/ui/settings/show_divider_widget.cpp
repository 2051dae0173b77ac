/*
 * A ToggleWidget bound to the language-divider preference. It rebuilds on each preference update,
 * and the constructor's build fills the title and box that ToggleWidget's constructor leaves
 * empty.
 */
#include "ui/settings/show_divider_widget.h"

#include "controllers/preference_controller.h"
#include "i18n/app_localizations.h"

ShowDividerWidget::ShowDividerWidget(QWidget *parent)
    : ToggleWidget([this] { return AppLocalizations::of(this).settingsLanguageDivider(); },
                   [] { return preferenceController()->showLanguageDivider(); },
                   [](bool value) { preferenceController()->setShowLanguageDivider(value); }, parent)
{
    connect(preferenceController(), &PreferenceController::updated, this, &ShowDividerWidget::build);
    build();
}

/*
 * Binds the collapse-missing-columns preference to a toggle. The label comes from the
 * localizations, and the value is read and written through the preference controller. The toggle
 * is rebuilt on each controller update.
 */
#include "ui/settings/collapse_columns_widget.h"

#include "controllers/preference_controller.h"
#include "i18n/app_localizations.h"

CollapseColumnsWidget::CollapseColumnsWidget(QWidget *parent)
    : ToggleWidget([this] { return AppLocalizations::of(this).settingsLanguageCollapse(); },
                   [] { return preferenceController()->collapseMissingColumns(); },
                   [](bool value) { preferenceController()->setCollapseMissingColumns(value); }, parent)
{
    connect(preferenceController(), &PreferenceController::updated, this, &CollapseColumnsWidget::build);
    build();
}

/*
 * Offers two choices mapped onto the controller's presentationMode: scrolling for false and paging
 * for true. Each choice pairs a symbol and a name with a test of whether it is current and an
 * action that sets it. The widget rebuilds on every controller update.
 */
#include "ui/settings/presentation_mode_widget.h"

#include "controllers/preference_controller.h"
#include "i18n/app_localizations.h"

PresentationModeWidget::PresentationModeWidget(QWidget *parent)
    : ChoiceWidget([this] { return AppLocalizations::of(this).settingsPresentationMode(); },
                   [] {
                       PreferenceController *c = preferenceController();
                       return QList<Choice>{
                           {QStringLiteral("\u2195"), QStringLiteral("scrolling"), [c] { return !c->presentationMode(); },
                            [c] { c->setPresentationMode(false); }},
                           {QStringLiteral("\u2194"), QStringLiteral("paging"), [c] { return c->presentationMode(); },
                            [c] { c->setPresentationMode(true); }},
                       };
                   }(),
                   parent)
{
    connect(preferenceController(), &PreferenceController::updated, this, &PresentationModeWidget::build);
    build();
}

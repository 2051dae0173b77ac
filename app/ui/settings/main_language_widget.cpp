/*
 * Keeps a drop-down of the localized languages in step with the controller's main language. A
 * user's pick calls setMainLang, and build sets the title and selects the controller's current
 * language on every controller update and on every locale or language change.
 */
#include "ui/settings/main_language_widget.h"

#include "controllers/preference_controller.h"
#include "i18n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "models/language.h"
#include "ui/settings/language_combo_box.h"

#include <QEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

MainLanguageWidget::MainLanguageWidget(Qt::Alignment crossAxisAlignment, QWidget *parent)
    : QWidget(parent)
    , _title(new QLabel(this))
    , _dropdown(new LanguageComboBox(this))
{
    _dropdown->setObjectName(QStringLiteral("mainLanguageChoices"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    // Both the title and the box are placed across the column by the given alignment, which
    // defaults to leading.
    layout->addWidget(_title, 0, crossAxisAlignment);
    layout->addWidget(_dropdown, 0, crossAxisAlignment);
    for (const Language &language : Language::getLocalizedLanguages())
        _dropdown->addLanguage(language);
    connect(_dropdown, &QComboBox::activated, this, [this](int index) {
        const QString iso = _dropdown->itemData(index).toString();
        if (!iso.isEmpty())
            preferenceController()->setMainLang(Language::fromJson(iso));
    });
    connect(preferenceController(), &PreferenceController::updated, this, &MainLanguageWidget::build);
    connect(LocalizationScope::instance(), &LocalizationScope::localeChanged, this, &MainLanguageWidget::build);
    build();
}

void MainLanguageWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        build();
}

void MainLanguageWidget::build()
{
    _title->setText(AppLocalizations::of(this).settingsMainLanguage());
    // Blocks the box's signals so that selecting the stored language is not reported as a change.
    const QSignalBlocker blocker(_dropdown);
    // A main language missing from the list gives -1, which clears the choice.
    _dropdown->setCurrentIndex(_dropdown->findData(preferenceController()->mainLanguage().iso()));
}

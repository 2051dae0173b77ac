/*
 * Fills a combo box with the localized languages and keeps it in step with the main-language
 * preference both ways. A choice goes to the PreferenceController, whose mainLanguageChanged then
 * reselects the matching row; a locale change rebuilds the title in the new language. Without a
 * registered PreferenceController the list is still shown, but choosing does nothing.
 */
#include "ui/introduction/tour_language_picker.h"

#include "controllers/preference_controller.h"
#include "i18n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "models/language.h"
#include "ui/core/text_theme.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

TourLanguagePicker::TourLanguagePicker(QWidget *parent)
    : QWidget(parent)
    , _title(new QLabel(this))
    , _choices(new QComboBox(this))
{
    setObjectName(QStringLiteral("mainLanguagePicker"));
    _title->setObjectName(QStringLiteral("mainLanguageTitle"));
    _title->setAlignment(Qt::AlignCenter);
    _choices->setObjectName(QStringLiteral("mainLanguageChoices"));
    _choices->setMinimumWidth(200);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_title, 0, Qt::AlignHCenter);
    layout->addWidget(_choices, 0, Qt::AlignHCenter);

    for (const Language &language : Language::getLocalizedLanguages()) {
        // The iso code is kept as the item's data; the activation handler and showCurrent both
        // find rows by it.
        _choices->addItem(language.langNameNative(), language.iso());
        const int row = _choices->count() - 1;
        QFont font = _choices->font();
        if (!language.fontFamily().isEmpty())
            font.setFamilies({language.fontFamily()});
        // Each name gets its language's font family where one is given, so it is drawn in a face
        // that has its script.
        _choices->setItemData(row, font, Qt::FontRole);
        // AlignAbsolute keeps right-to-left names on the right and the others on the left,
        // whatever the interface's own direction.
        const Qt::Alignment alignment = language.textDirection() == Qt::RightToLeft
            ? Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter
            : Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;
        _choices->setItemData(row, int(alignment), Qt::TextAlignmentRole);
    }

    auto &container = DependencyContainer::instance();
    if (container.isRegistered<PreferenceController>()) {
        _preferences = container.find<PreferenceController>();
        connect(_preferences, &PreferenceController::mainLanguageChanged, this, &TourLanguagePicker::showCurrent);
    }
    connect(_choices, &QComboBox::activated, this, [this](int row) {
        const QString iso = _choices->itemData(row).toString();
        // Choosing the language already set, or an item without a code, changes nothing.
        if (_preferences && !iso.isEmpty() && iso != _preferences->mainLanguage().iso())
            _preferences->setMainLang(Language::fromJson(iso));
    });
    connect(LocalizationScope::instance(), &LocalizationScope::localeChanged, this, &TourLanguagePicker::build);
    // Selects the current language at once; the signal connected above only covers later changes.
    showCurrent();
    build();
}

void TourLanguagePicker::build()
{
    _title->setText(AppLocalizations::of(this).settingsMainLanguage());
    // The title font comes from the text theme of the window this picker sits in.
    _title->setFont(textTheme(window()).titleMedium().font);
}

void TourLanguagePicker::showCurrent()
{
    if (!_preferences)
        return;
    const int row = _choices->findData(_preferences->mainLanguage().iso());
    if (row >= 0)
        _choices->setCurrentIndex(row);
}

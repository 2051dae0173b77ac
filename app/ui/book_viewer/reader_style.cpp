/*
 * Builds a ReaderStyle snapshot by reading each setting from the preference controller once, then
 * answers the colour, collapse, label and font questions that row layout asks of it.
 */
#include "ui/book_viewer/reader_style.h"

#include "controllers/preference_controller.h"
#include "enums/enum_text.h"
#include "i18n/app_localizations.h"
#include "services/font_provider.h"

ReaderStyle ReaderStyle::fromPreferences(const PreferenceController &preferences, qint64 bookId)
{
    ReaderStyle style;
    style.languages = preferences.languages();
    style.mainLanguage = preferences.mainLanguage();
    style.colors = preferences.bookAppearanceColors();
    style.roleVisibilities = preferences.roleVisibilities();
    style.fontSize = preferences.fontSize();
    style.showLanguageDivider = preferences.showLanguageDivider();
    style.collapseMissingColumns = preferences.collapseMissingColumns();
    const QStringList collapsed = preferences.collapsedSections();
    // A set rather than the list, so isSectionCollapsed is one hash lookup per header.
    style.collapsedSections = QSet<QString>(collapsed.begin(), collapsed.end());
    style.bookId = bookId;
    const AppLocalizations &texts = AppLocalizations::of(&preferences);
    // One localized name per role, keyed by enumIndex, the key buildLine looks labels up with.
    for (Role role : enumValues<Role>())
        style.roleLabels.insert(enumIndex(role), texts.roleNames(enumName(role)));
    return style;
}

QRgb ReaderStyle::lineColor(std::optional<Role> role) const
{
    // Two fallbacks: the role's colour, else congregationNorth's, else black; a line without a
    // role and a map without congregationNorth is drawn in qRgb(0, 0, 0).
    const QRgb fallback = colors.value(Role::congregationNorth, qRgb(0, 0, 0));
    return colors.value(role.value_or(Role::congregationNorth), fallback);
}

QRgb ReaderStyle::partColor(Role part) const
{
    return lineColor(part);
}

bool ReaderStyle::isSectionCollapsed(qint64 sectionId) const
{
    // Both ids are narrowed to int before getCollapseKey builds the key.
    return collapsedSections.contains(PreferenceController::getCollapseKey(int(bookId), int(sectionId)));
}

bool ReaderStyle::roleLabelsShown() const
{
    // A role missing from the map counts as hidden.
    return roleVisibilities.value(Role::role, false);
}

QFont ReaderStyle::fontFor(const Language &language, qreal pixelSize, bool italic)
{
    QFont font = FontProvider::font(language.fontFamily(), 0);
    // Rounded and held at 1 or more, since Qt ignores a pixel size of 0 or less: 0.4 becomes 1.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setItalic(italic);
    return font;
}

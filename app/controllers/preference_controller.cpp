/*
 * Keeps the user's reading and display settings in the "preferences" key-value store and mirrors
 * each one in a field that views read. onInit restores every field in a fixed order; several
 * restores write the default back when the stored value is missing or of the wrong type, so the
 * store fills in on the first start. Setters write the store, update the field and start a
 * detached account check, then notify emits the field's signal and updated(). The section language
 * is never written to the store, and collapsed sections are neither written nor synced; both last
 * only for the run.
 */
#include "controllers/preference_controller.h"

#include "controllers/default_book_appearance_colors.h"
#include "controllers/firebase_controller.h"
#include "i18n/app_localizations.h"
#include "platform/detached_task.h"
#include "platform/diagnostics.h"
#include "platform/key_value_store.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Store keys. Each offline-language flag is stored under kOfflinePrefix followed by that
// language's iso code.
const QString kLanguages = QStringLiteral("pref_languages");
const QString kFontSize = QStringLiteral("pref_fontSize");
const QString kMainLanguage = QStringLiteral("pref_main_language");
const QString kContrastMode = QStringLiteral("pref_contrast_mode");
const QString kOrientation = QStringLiteral("pref_orientation");
const QString kPresentationMode = QStringLiteral("pref_presentation_mode");
const QString kTheme = QStringLiteral("pref_theme");
const QString kCloudSyncPopup = QStringLiteral("pref_cloud_sync_popup");
const QString kCloudSync = QStringLiteral("pref_cloud_sync");
const QString kShowLanguageDivider = QStringLiteral("pref_show_lang_divider");
const QString kCollapseMissingColumns = QStringLiteral("pref_collapse_missing_columns");
const QString kOfflinePrefix = QStringLiteral("offline_");

// The one order used both to write the orientation names and to rebuild the list from them, so a
// restored list follows this order whatever order the store holds.
constexpr PreferenceController::DeviceOrientation kAllOrientations[] = {
    PreferenceController::DeviceOrientation::portraitUp,
    PreferenceController::DeviceOrientation::landscapeLeft,
    PreferenceController::DeviceOrientation::portraitDown,
    PreferenceController::DeviceOrientation::landscapeRight,
};

Language english()
{
    return Language::defined(LANGUAGES::en);
}

QJsonValue colorJson(QRgb color)
{
    // JSON numbers are doubles: every 32-bit value is exact.
    return QJsonValue(qint64(color));
}

QString contrastModeName(ContrastMode mode)
{
    return enumName(mode);
}

} // namespace

// Calling firebaseController() here registers that controller if it is absent. The defaults are
// English, Coptic and Arabic columns with English as the main language, every role that has a
// visibility key shown, and all four orientations allowed.
PreferenceController::PreferenceController(QObject *parent)
    : QObject(parent)
    , _firebaseController(::firebaseController())
    , _storage(KeyValueStore::instance(QStringLiteral("preferences")))
    , _defaultLanguages{english(), Language::defined(LANGUAGES::cop), Language::defined(LANGUAGES::ar)}
    , _mainLanguage(english())
{
    for (Role role : prefRoleVisibilities().keys())
        _defaultRoleVisibilities.insert(role, true);
    _orientations = QList<DeviceOrientation>(std::begin(kAllOrientations), std::end(kAllOrientations));
}

PreferenceController::~PreferenceController() = default;

// Registers a new controller on the first call; later calls return that same instance.
PreferenceController *preferenceController()
{
    auto &container = DependencyContainer::instance();
    if (container.isRegistered<PreferenceController>())
        return container.find<PreferenceController>();
    return container.put(std::make_unique<PreferenceController>());
}

// Unlike preferenceController(), this registers nothing: until a controller exists, the answer is
// English.
Language currentMainLanguage()
{
    auto &container = DependencyContainer::instance();
    if (container.isRegistered<PreferenceController>())
        return container.find<PreferenceController>()->mainLanguage();
    return Language::defined(LANGUAGES::en);
}

// Built once from the dark set's roles: a role whose text form is "x" gets the key "pref_x_color".
const RoleKeyMap &PreferenceController::prefBookAppearanceColors()
{
    static const RoleKeyMap keys = [] {
        RoleKeyMap map;
        for (Role role : defaultBookAppearanceColorsDark().keys())
            map.insert(role, QStringLiteral("pref_") + enumTextForm(role) + QStringLiteral("_color"));
        return map;
    }();
    return keys;
}

// The same roles minus divider and background, with the suffix "_visibility"; built once and
// shared.
const RoleKeyMap &PreferenceController::prefRoleVisibilities()
{
    static const RoleKeyMap keys = [] {
        RoleKeyMap map;
        for (Role role : defaultBookAppearanceColorsDark().keys()) {
            // Nobody hides the page's background or the column divider.
            if (role == Role::divider || role == Role::background)
                continue;
            map.insert(role, QStringLiteral("pref_") + enumTextForm(role) + QStringLiteral("_visibility"));
        }
        return map;
    }();
    return keys;
}

// The return after the switch is reached only for a value outside the three enumerators.
QString PreferenceController::themeModeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::system:
        return QStringLiteral("system");
    case ThemeMode::light:
        return QStringLiteral("light");
    case ThemeMode::dark:
        return QStringLiteral("dark");
    }
    return QStringLiteral("system");
}

// The empty result after the switch is reached only for a value outside the four enumerators.
QString PreferenceController::orientationName(DeviceOrientation orientation)
{
    switch (orientation) {
    case DeviceOrientation::portraitUp:
        return QStringLiteral("portraitUp");
    case DeviceOrientation::landscapeLeft:
        return QStringLiteral("landscapeLeft");
    case DeviceOrientation::portraitDown:
        return QStringLiteral("portraitDown");
    case DeviceOrientation::landscapeRight:
        return QStringLiteral("landscapeRight");
    }
    return {};
}

// Names all four orientations in kAllOrientations' order; restoreOrientation writes this list as
// the stored default.
QStringList PreferenceController::orientationToString()
{
    QStringList names;
    for (DeviceOrientation orientation : kAllOrientations)
        names.append(orientationName(orientation));
    return names;
}

// Unknown names and duplicates are dropped, and the result follows kAllOrientations' order:
// ["landscapeLeft", "portraitUp", "x"] gives portraitUp, then landscapeLeft.
QList<PreferenceController::DeviceOrientation> PreferenceController::stringToOrientation(const QStringList &names)
{
    QList<DeviceOrientation> result;
    for (DeviceOrientation orientation : kAllOrientations) {
        if (names.contains(orientationName(orientation)))
            result.append(orientation);
    }
    return result;
}

QRgb PreferenceController::colorValue(const QColor &color)
{
    const QColor rgb = color.toRgb();
    const auto channel = [](float fraction) { return int(std::lround(std::clamp(fraction, 0.0f, 1.0f) * 255.0f)); };
    return qRgba(channel(rgb.redF()), channel(rgb.greenF()), channel(rgb.blueF()), channel(rgb.alphaF()));
}

// Falls back to English until a section language has been set in this run; it is never restored
// from the store.
Language PreferenceController::sectionLanguage() const
{
    return _sectionLanguage.value_or(english());
}

// ---- restore -------------------------------------------------------------------------

void PreferenceController::onInit()
{
    // Each step reads only the store and what the steps before it restored.
    restoreLanguages();
    restoreFontSize();
    restoreMainLang();
    restoreContrastMode();
    // Needs the contrast mode restored just above, because it picks the colour set in use from
    // that mode.
    restoreBookAppearanceColors();
    restoreRoleVisibilities();
    restoreOrientation();
    restorePresentationMode();
    restoreTheme();
    restoreCloudSyncPopupShown();
    restoreCloudSyncEnabled();
    restoreCollapsedSections();
    restoreShowLanguageDivider();
    restoreCollapseMissingColumns();
    // Reads _languages, so it must stay after restoreLanguages; flags for languages not in the
    // list are neither read nor kept.
    restoreOfflineLanguages();
    Q_EMIT updated();
}

// A missing key and a value of another type both give no value, so a damaged entry reads like an
// absent one.
std::optional<bool> PreferenceController::storedBool(const QString &key) const
{
    const QJsonValue value = _storage->read(key);
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

std::optional<QRgb> PreferenceController::storedColor(const QString &key) const
{
    const QJsonValue value = _storage->read(key);
    if (!value.isDouble())
        return std::nullopt;
    // For example, 4278190080 (0xFF000000) is accepted, while -1, 1.5 and 4294967296 are refused.
    const double number = value.toDouble();
    // Only a whole number that fits 32 bits is a colour; anything else is damage.
    if (!std::isfinite(number) || number < 0 || number > 4294967295.0 || std::floor(number) != number)
        return std::nullopt;
    return QRgb(quint32(number));
}

std::optional<QString> PreferenceController::storedText(const QString &key) const
{
    const QJsonValue value = _storage->read(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// Writes the fallback only when nothing usable is stored, so the next start reads the same value;
// a stored value is returned without a write.
bool PreferenceController::restoredBool(const QString &key, bool fallback)
{
    if (const auto stored = storedBool(key))
        return *stored;
    _storage->write(key, fallback);
    return fallback;
}

// A missing or non-array entry gives the defaults without writing them. An array, even an empty
// one, is taken as it is, so an empty stored list restores no columns.
void PreferenceController::restoreLanguages()
{
    const QJsonValue stored = _storage->read(kLanguages);
    if (!stored.isArray()) {
        _languages = _defaultLanguages;
        return;
    }
    QList<Language> languages;
    for (const QJsonValue &element : stored.toArray()) {
        // An unreadable code reads as English; a damaged list must still not show
        // the same column twice.
        const Language language = Language::fromJson(element);
        if (!languages.contains(language))
            languages.append(language);
    }
    _languages = languages;
}

void PreferenceController::restoreFontSize()
{
    const QJsonValue stored = _storage->read(kFontSize);
    const double size = stored.isDouble() ? stored.toDouble() : _defaultFontSize;
    // A non-number, NaN, infinity, zero or a negative size falls back to the default, which is not
    // written to the store.
    _fontSize = std::isfinite(size) && size > 0 ? size : _defaultFontSize;
}

void PreferenceController::restoreMainLang()
{
    // Uses hasData rather than a type check, so any stored value goes through Language::fromJson.
    // Nothing is written when the key is missing, and the UI locale follows at once.
    _mainLanguage = _storage->hasData(kMainLanguage) ? Language::fromJson(_storage->read(kMainLanguage)) : english();
    applyUiLocale(_mainLanguage);
}

void PreferenceController::restoreContrastMode()
{
    // A missing or non-text value stores the dark mode's name. Any stored text other than "dark"
    // or "light" means custom.
    const auto stored = storedText(kContrastMode);
    if (!stored) {
        _storage->write(kContrastMode, contrastModeName(ContrastMode::dark));
        _contrastMode = ContrastMode::dark;
        return;
    }
    if (*stored == u"dark")
        _contrastMode = ContrastMode::dark;
    else if (*stored == u"light")
        _contrastMode = ContrastMode::light;
    else
        _contrastMode = ContrastMode::custom;
}

void PreferenceController::restoreBookAppearanceColors()
{
    // Every role that has a colour key gets a custom colour: the stored one when it is valid,
    // otherwise the dark default, which is also written so the store is complete.
    RoleColorMap custom;
    for (const auto &[role, key] : prefBookAppearanceColors()) {
        if (const auto stored = storedColor(key)) {
            custom.insert(role, *stored);
            continue;
        }
        const QRgb fallback = defaultBookAppearanceColorsDark().value(role, 0xFF000000);
        _storage->write(key, colorJson(fallback));
        custom.insert(role, fallback);
    }
    _customAppearanceColors = custom;
    // The colours in use are the light or dark defaults, or the custom colours just restored when
    // the mode is custom.
    _bookAppearanceColors = colorsOf(_contrastMode);
}

void PreferenceController::restoreRoleVisibilities()
{
    RoleVisibilityMap visibilities;
    // Each visibility comes from the store; when none is stored, the default (true) is used and
    // then written.
    for (const auto &[role, key] : prefRoleVisibilities())
        visibilities.insert(role, restoredBool(key, _defaultRoleVisibilities.value(role, true)));
    _roleVisibilities = visibilities;
}

void PreferenceController::restoreOrientation()
{
    // A missing or non-array entry writes all four names and keeps the constructor's full list. An
    // array keeps only its known names, so an empty or all-unknown array allows no orientation.
    const QJsonValue stored = _storage->read(kOrientation);
    if (!stored.isArray()) {
        _storage->write(kOrientation, QJsonArray::fromStringList(orientationToString()));
    } else {
        QStringList names;
        for (const QJsonValue &element : stored.toArray()) {
            if (element.isString())
                names.append(element.toString());
        }
        _orientations = stringToOrientation(names);
    }
    // A desktop window does not rotate, so there is no platform request to make;
    // the list is kept for the settings it belongs to.
}

void PreferenceController::restorePresentationMode()
{
    // Defaults to false, and that default is written when nothing usable is stored.
    _presentationMode = restoredBool(kPresentationMode, false);
}

void PreferenceController::restoreTheme()
{
    const auto stored = storedText(kTheme);
    if (!stored) {
        _storage->write(kTheme, themeModeName(ThemeMode::system));
        _themeMode = ThemeMode::system;
        return;
    }
    // A name this version does not know (one a later version wrote) follows the
    // system and stays stored as it is.
    _themeMode = ThemeMode::system;
    for (ThemeMode mode : {ThemeMode::system, ThemeMode::light, ThemeMode::dark}) {
        if (*stored == themeModeName(mode))
            _themeMode = mode;
    }
}

void PreferenceController::restoreCloudSyncPopupShown()
{
    // Unlike restoredBool, this writes the value back every time, even when it was read unchanged;
    // the default is false.
    _cloudSyncPopupShown = storedBool(kCloudSyncPopup).value_or(false);
    _storage->write(kCloudSyncPopup, _cloudSyncPopupShown);
}

void PreferenceController::restoreCloudSyncEnabled()
{
    // Written back every time as well; the default is true.
    _cloudSyncEnabled = storedBool(kCloudSync).value_or(true);
    _storage->write(kCloudSync, _cloudSyncEnabled);
}

void PreferenceController::restoreCollapsedSections()
{
    // Collapsed sections are never read from the store, so each restore starts with none
    // collapsed.
    _collapsedSections.clear();
}

void PreferenceController::restoreShowLanguageDivider()
{
    _showLanguageDivider = restoredBool(kShowLanguageDivider, false);
}

void PreferenceController::restoreCollapseMissingColumns()
{
    _collapseMissingColumns = restoredBool(kCollapseMissingColumns, true);
}

void PreferenceController::restoreOfflineLanguages()
{
    // Rebuilt from scratch, so codes that left the language list drop out of the map, while their
    // stored flags stay in the store.
    OfflineLanguageMap offline;
    for (const Language &language : std::as_const(_languages))
        offline.insert(language.iso(), restoredBool(kOfflinePrefix + language.iso(), false));
    _offlineLanguages = offline;
}

// ---- setters ---------------------------------------------------------------------------

void PreferenceController::notify(void (PreferenceController::*fieldSignal)())
{
    // The field's own signal is emitted first and updated() second, for every setter that goes
    // through here.
    Q_EMIT(this->*fieldSignal)();
    Q_EMIT updated();
}

QCoro::Task<void> PreferenceController::_syncWithCloud()
{
    // Only the account state is looked at; no setting leaves the machine.
    _firebaseController->getAuth();
    co_return;
}

void PreferenceController::startSyncWithCloud()
{
    // Started detached, so the setter returns without awaiting it; the settings category and the
    // prefix are passed along with the task.
    startDetached(_syncWithCloud(), vmkSettings(), QStringLiteral("Error syncing the settings: "));
}

void PreferenceController::applyUiLocale(const Language &language)
{
    // "zh_Hans" and "zh_Hant" become Chinese in the Simplified and the Traditional
    // script, which is what picks the two text variants.
    AppLocalizations::setCurrentLocale(AppLocalizations::uiLocaleForLanguageCode(language.iso()));
}

// Light and dark return the shared default sets; custom returns the controller's own custom
// colours.
const RoleColorMap &PreferenceController::colorsOf(ContrastMode mode) const
{
    switch (mode) {
    case ContrastMode::light:
        return defaultBookAppearanceColorsLight();
    case ContrastMode::dark:
        return defaultBookAppearanceColorsDark();
    case ContrastMode::custom:
        break;
    }
    return _customAppearanceColors;
}

// The list is stored as its codes, in the given order; the offline flags are not rebuilt here.
void PreferenceController::setLanguages(const QList<Language> &languages)
{
    QJsonArray codes;
    for (const Language &language : languages)
        codes.append(language.iso());
    _storage->write(kLanguages, codes);
    _languages = languages;
    startSyncWithCloud();
    notify(&PreferenceController::languagesChanged);
}

void PreferenceController::setMainLang(const Language &language)
{
    _storage->write(kMainLanguage, language.iso());
    // Read back through fromJson, so the field holds what the next start restores from the same
    // code.
    _mainLanguage = Language::fromJson(language.iso());
    // The UI texts change before anyone is told, so that views rebuilding on the
    // notifications below already read the new language.
    applyUiLocale(_mainLanguage);
    startSyncWithCloud();
    // setSectionLanguage notifies on its own, so its signal and one updated() come before
    // mainLanguageChanged.
    setSectionLanguage(language);
    notify(&PreferenceController::mainLanguageChanged);
}

void PreferenceController::setFontSize(double fontSize)
{
    // Ignored without any write or signal: NaN, infinity, zero and negative sizes.
    if (!std::isfinite(fontSize) || fontSize <= 0)
        return;
    _storage->write(kFontSize, fontSize);
    _fontSize = fontSize;
    startSyncWithCloud();
    notify(&PreferenceController::fontSizeChanged);
}

void PreferenceController::setFontSize(const QVariant &fontSize)
{
    // Only numeric variants are accepted; a string such as "18" or a bool is ignored, not
    // converted.
    switch (fontSize.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        setFontSize(fontSize.toDouble());
        return;
    default:
        return;
    }
}

void PreferenceController::setContrastMode(ContrastMode mode)
{
    // bookAppearanceColorsChanged comes before the contrast signal and updated(), because the
    // colours in use change with the mode.
    _storage->write(kContrastMode, contrastModeName(mode));
    _contrastMode = mode;
    _bookAppearanceColors = colorsOf(mode);
    startSyncWithCloud();
    Q_EMIT bookAppearanceColorsChanged();
    notify(&PreferenceController::contrastModeChanged);
}

void PreferenceController::setBookAppearanceColors(const RoleColorMap &colors)
{
    // Roles without a colour key are not stored, but they are still merged into the custom colours
    // below.
    for (const auto &[role, color] : colors) {
        if (const auto key = prefBookAppearanceColors().value(role))
            _storage->write(*key, colorJson(color));
    }
    // Merged rather than replaced, so that what is in use never differs from what
    // the next start restores.
    for (const auto &[role, color] : colors)
        _customAppearanceColors.insert(role, color);
    // Outside custom mode the colours in use stay the light or dark defaults; only the custom set
    // changes.
    if (isCustomMode()) {
        _bookAppearanceColors = _customAppearanceColors;
        Q_EMIT bookAppearanceColorsChanged();
    }
    startSyncWithCloud();
    notify(&PreferenceController::customAppearanceColorsChanged);
}

void PreferenceController::resetCustomAppearanceColors()
{
    // Resets to the dark defaults, not the light ones, whatever mode is current.
    for (const auto &[role, color] : defaultBookAppearanceColorsDark()) {
        if (const auto key = prefBookAppearanceColors().value(role))
            _storage->write(*key, colorJson(color));
        _customAppearanceColors.insert(role, color);
        if (isCustomMode())
            _bookAppearanceColors.insert(role, color);
    }
    if (isCustomMode())
        Q_EMIT bookAppearanceColorsChanged();
    startSyncWithCloud();
    notify(&PreferenceController::customAppearanceColorsChanged);
}

void PreferenceController::setRoleVisibilities(const RoleVisibilityMap &visibilities)
{
    // Roles without a key are skipped in the store, and only roles already in the map change, so
    // the map's keys never grow.
    for (const auto &[role, visible] : visibilities) {
        if (const auto key = prefRoleVisibilities().value(role))
            _storage->write(*key, visible);
        if (_roleVisibilities.contains(role))
            _roleVisibilities.insert(role, visible);
    }
    startSyncWithCloud();
    notify(&PreferenceController::roleVisibilitiesChanged);
}

void PreferenceController::restoreDefaultRoleVisibilities()
{
    // Every visibility key is stored as true, and each known role takes its default, which the
    // constructor set to true for every role.
    for (const auto &[role, key] : prefRoleVisibilities())
        _storage->write(key, true);
    for (Role role : _roleVisibilities.keys()) {
        if (const auto fallback = _defaultRoleVisibilities.value(role))
            _roleVisibilities.insert(role, *fallback);
    }
    startSyncWithCloud();
    notify(&PreferenceController::roleVisibilitiesChanged);
}

void PreferenceController::setCollapseMissingColumns(bool collapse)
{
    _storage->write(kCollapseMissingColumns, collapse);
    _collapseMissingColumns = collapse;
    startSyncWithCloud();
    notify(&PreferenceController::collapseMissingColumnsChanged);
}

void PreferenceController::setShowLanguageDivider(bool show)
{
    _storage->write(kShowLanguageDivider, show);
    _showLanguageDivider = show;
    startSyncWithCloud();
    notify(&PreferenceController::showLanguageDividerChanged);
}

void PreferenceController::setPresentationMode(bool presentation)
{
    _presentationMode = presentation;
    _storage->write(kPresentationMode, presentation);
    startSyncWithCloud();
    notify(&PreferenceController::presentationModeChanged);
}

void PreferenceController::setTheme(ThemeMode mode)
{
    _storage->write(kTheme, themeModeName(mode));
    _themeMode = mode;
    startSyncWithCloud();
    notify(&PreferenceController::themeModeChanged);
}

void PreferenceController::setSectionLanguage(const Language &language)
{
    // Kept in memory only: the store is not written, so the next start falls back to English.
    _sectionLanguage = language;
    startSyncWithCloud();
    notify(&PreferenceController::sectionLanguageChanged);
}

// ---- collapsed sections ------------------------------------------------------------------

QString PreferenceController::getCollapseKey(int bookId, int sectionId)
{
    // Book 12, section 3 gives "12_3"; the separator keeps book 1, section 23 ("1_23") apart from
    // book 12, section 3.
    return QString::number(bookId) + QLatin1Char('_') + QString::number(sectionId);
}

bool PreferenceController::isSectionCollapsed(int bookId, int sectionId) const
{
    return _collapsedSections.contains(getCollapseKey(bookId, sectionId));
}

void PreferenceController::toggleSectionCollapse(int bookId, int sectionId)
{
    // Neither written to the store nor synced, so collapsed sections last only for this run.
    const QString key = getCollapseKey(bookId, sectionId);
    QStringList collapsed = _collapsedSections;
    if (collapsed.contains(key))
        collapsed.removeAll(key);
    else
        collapsed.append(key);
    _collapsedSections = collapsed;
    notify(&PreferenceController::collapsedSectionsChanged);
}

void PreferenceController::collapseSections(int bookId, const QList<int> &sectionIds)
{
    // Keeps the existing order and appends only new keys; a section id repeated in sectionIds is
    // added once.
    QStringList collapsed = _collapsedSections;
    // Looked up in a set: a long book collapses many sections on every opening.
    QSet<QString> known(collapsed.cbegin(), collapsed.cend());
    for (const int sectionId : sectionIds) {
        QString key = getCollapseKey(bookId, sectionId);
        if (!known.contains(key)) {
            known.insert(key);
            collapsed.append(std::move(key));
        }
    }
    // When nothing new was added no signal is emitted, for example when reopening a book whose
    // sections are all already collapsed.
    if (collapsed.size() == _collapsedSections.size())
        return;
    _collapsedSections = collapsed;
    notify(&PreferenceController::collapsedSectionsChanged);
}

// ---- store -------------------------------------------------------------------------------

void PreferenceController::clearPreferences()
{
    // Only the store is emptied. The fields keep their values until onInit runs again, and
    // updated() is emitted without any field signal.
    _storage->erase();
    Q_EMIT updated();
}

QJsonObject PreferenceController::getSettingsAsJSON() const
{
    // Returns the store's entries as last written, including defaults written during restore;
    // these are not the fields' current values.
    return _storage->values();
}

#pragma once

#include "controllers/role_map.h"
#include "enums/contrast_mode.h"
#include "models/language.h"
#include "platform/dependency_container.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

#include <qcorotask.h>

class FirebaseController;
class KeyValueStore;

using OfflineLanguageMap = QMap<QString, bool>;

// The one holder of the user's settings. Every setting is a property with its own
// change signal; updated() follows every change, and the views that depend on several
// settings rebuild on it. Persisted settings are written through to the "preferences"
// store the moment they change; the drawer's section language and the collapsed
// sections live in memory only. Registering the controller in the container restores
// every setting (onInit).
class PreferenceController final : public QObject, public Lifecycle
{
    Q_OBJECT
    Q_PROPERTY(double fontSize READ fontSize NOTIFY fontSizeChanged)
    Q_PROPERTY(RoleColorMap bookAppearanceColors READ bookAppearanceColors NOTIFY bookAppearanceColorsChanged)
    Q_PROPERTY(RoleColorMap customAppearanceColors READ customAppearanceColors NOTIFY customAppearanceColorsChanged)
    Q_PROPERTY(RoleVisibilityMap roleVisibilities READ roleVisibilities NOTIFY roleVisibilitiesChanged)
    Q_PROPERTY(Language mainLanguage READ mainLanguage NOTIFY mainLanguageChanged)
    Q_PROPERTY(QList<Language> languages READ languages NOTIFY languagesChanged)
    Q_PROPERTY(bool showLanguageDivider READ showLanguageDivider NOTIFY showLanguageDividerChanged)
    Q_PROPERTY(bool collapseMissingColumns READ collapseMissingColumns NOTIFY collapseMissingColumnsChanged)
    Q_PROPERTY(ContrastMode contrastMode READ contrastMode NOTIFY contrastModeChanged)
    Q_PROPERTY(ThemeMode themeMode READ themeMode NOTIFY themeModeChanged)
    Q_PROPERTY(QList<PreferenceController::DeviceOrientation> orientations READ orientations NOTIFY orientationsChanged)
    Q_PROPERTY(bool presentationMode READ presentationMode NOTIFY presentationModeChanged)
    Q_PROPERTY(Language sectionLanguage READ sectionLanguage NOTIFY sectionLanguageChanged)
    Q_PROPERTY(QStringList collapsedSections READ collapsedSections NOTIFY collapsedSectionsChanged)
    Q_PROPERTY(bool cloudSyncEnabled READ cloudSyncEnabled NOTIFY cloudSyncEnabledChanged)
    Q_PROPERTY(bool cloudSyncPopupShown READ cloudSyncPopupShown NOTIFY cloudSyncPopupShownChanged)
    Q_PROPERTY(OfflineLanguageMap offlineLanguages READ offlineLanguages NOTIFY offlineLanguagesChanged)

public:
    // Stored by name: "system", "light", "dark".
    enum class ThemeMode { system, light, dark };
    Q_ENUM(ThemeMode)

    // Stored by name, as listed; the order is the order of a restored list.
    enum class DeviceOrientation { portraitUp, landscapeLeft, portraitDown, landscapeRight };
    Q_ENUM(DeviceOrientation)

    explicit PreferenceController(QObject *parent = nullptr);
    ~PreferenceController() override;

    // Restores every setting from the store (the container calls it on registration).
    void onInit() override;

    // Stored keys of the roles that have a colour (all keys of the dark default set)
    // and a visibility setting (the same less divider and background), in that order.
    static const RoleKeyMap &prefBookAppearanceColors();
    static const RoleKeyMap &prefRoleVisibilities();

    // The names of the four orientations, in their fixed order.
    static QStringList orientationToString();
    // The orientations whose name is in the list, in their fixed order; other names are dropped.
    static QList<DeviceOrientation> stringToOrientation(const QStringList &names);

    // A colour as the store keeps it: alpha, red, green, blue, each channel rounded
    // from its fraction times 255.
    static QRgb colorValue(const QColor &color);

    FirebaseController *firebaseController() const { return _firebaseController; }
    KeyValueStore *storage() const { return _storage; }

    QList<Language> defaultLanguages() const { return _defaultLanguages; }
    RoleVisibilityMap defaultRoleVisibilities() const { return _defaultRoleVisibilities; }
    double defaultFontSize() const { return _defaultFontSize; }

    double fontSize() const { return _fontSize; }
    RoleColorMap bookAppearanceColors() const { return _bookAppearanceColors; }
    RoleColorMap customAppearanceColors() const { return _customAppearanceColors; }
    RoleVisibilityMap roleVisibilities() const { return _roleVisibilities; }
    Language mainLanguage() const { return _mainLanguage; }
    QList<Language> languages() const { return _languages; }
    bool showLanguageDivider() const { return _showLanguageDivider; }
    bool collapseMissingColumns() const { return _collapseMissingColumns; }
    ContrastMode contrastMode() const { return _contrastMode; }
    ThemeMode themeMode() const { return _themeMode; }
    QList<DeviceOrientation> orientations() const { return _orientations; }
    bool presentationMode() const { return _presentationMode; }
    // The section language set in memory, English until one is set.
    Language sectionLanguage() const;
    QStringList collapsedSections() const { return _collapsedSections; }
    bool cloudSyncEnabled() const { return _cloudSyncEnabled; }
    bool cloudSyncPopupShown() const { return _cloudSyncPopupShown; }
    OfflineLanguageMap offlineLanguages() const { return _offlineLanguages; }

    bool isCustomMode() const { return _contrastMode == ContrastMode::custom; }
    bool isDarkMode() const { return _contrastMode == ContrastMode::dark; }
    bool isLightMode() const { return _contrastMode == ContrastMode::light; }
    bool isSystemTheme() const { return _themeMode == ThemeMode::system; }
    bool isDarkTheme() const { return _themeMode == ThemeMode::dark; }
    bool isLightTheme() const { return _themeMode == ThemeMode::light; }

    void setLanguages(const QList<Language> &languages);
    // Also the drawer's section language and the UI locale.
    void setMainLang(const Language &language);
    // Ignored unless the value is a finite number greater than 0.
    void setFontSize(double fontSize);
    // The same for a value from outside: anything but a number is ignored.
    void setFontSize(const QVariant &fontSize);
    void setContrastMode(ContrastMode mode);
    // Colours of the custom set; roles not in the map keep theirs.
    void setBookAppearanceColors(const RoleColorMap &colors);
    // The custom set's colours of every role of the dark default set become the dark defaults.
    void resetCustomAppearanceColors();
    // Roles that have a visibility setting take the map's value; others are ignored.
    void setRoleVisibilities(const RoleVisibilityMap &visibilities);
    void restoreDefaultRoleVisibilities();
    void setCollapseMissingColumns(bool collapse);
    void setShowLanguageDivider(bool show);
    void setPresentationMode(bool presentation);
    void setTheme(ThemeMode mode);
    void setSectionLanguage(const Language &language);

    // Book id and section id joined by "_": book 12, section 345 is "12_345".
    static QString getCollapseKey(int bookId, int sectionId);
    bool isSectionCollapsed(int bookId, int sectionId) const;
    void toggleSectionCollapse(int bookId, int sectionId);
    // Collapses those of the sections that are not collapsed yet, with one
    // notification for all of them (a book opening with many sections that its
    // content collapses).
    void collapseSections(int bookId, const QList<int> &sectionIds);

    // Empties the store; the live settings stay until the next start restores defaults.
    void clearPreferences();
    // Every key of the store with its stored value.
    QJsonObject getSettingsAsJSON() const;

    static QString themeModeName(ThemeMode mode);
    static QString orientationName(DeviceOrientation orientation);

Q_SIGNALS:
    // After every change of any setting.
    void updated();

    void fontSizeChanged();
    void bookAppearanceColorsChanged();
    void customAppearanceColorsChanged();
    void roleVisibilitiesChanged();
    void mainLanguageChanged();
    void languagesChanged();
    void showLanguageDividerChanged();
    void collapseMissingColumnsChanged();
    void contrastModeChanged();
    void themeModeChanged();
    void orientationsChanged();
    void presentationModeChanged();
    void sectionLanguageChanged();
    void collapsedSectionsChanged();
    void cloudSyncEnabledChanged();
    void cloudSyncPopupShownChanged();
    void offlineLanguagesChanged();

private:
    void restoreLanguages();
    void restoreFontSize();
    void restoreMainLang();
    void restoreContrastMode();
    void restoreBookAppearanceColors();
    void restoreRoleVisibilities();
    void restoreOrientation();
    void restorePresentationMode();
    void restoreTheme();
    void restoreCloudSyncPopupShown();
    void restoreCloudSyncEnabled();
    void restoreCollapsedSections();
    void restoreShowLanguageDivider();
    void restoreCollapseMissingColumns();
    void restoreOfflineLanguages();

    // The stored value of a key when it is of the expected kind, else none.
    std::optional<bool> storedBool(const QString &key) const;
    std::optional<QRgb> storedColor(const QString &key) const;
    std::optional<QString> storedText(const QString &key) const;
    // A stored bool, or the default, which is then stored.
    bool restoredBool(const QString &key, bool fallback);

    void applyUiLocale(const Language &language);
    const RoleColorMap &colorsOf(ContrastMode mode) const;
    // The end of every setter: the field's signal, then the general one.
    void notify(void (PreferenceController::*fieldSignal)());

    // The account state is asked for on every change, and nothing is transferred:
    // the settings stay on this machine. Started, never awaited (startSyncWithCloud).
    [[nodiscard]] QCoro::Task<void> _syncWithCloud();
    void startSyncWithCloud();

    FirebaseController *_firebaseController = nullptr;
    KeyValueStore *_storage = nullptr;

    QList<Language> _defaultLanguages;
    RoleVisibilityMap _defaultRoleVisibilities;
    double _defaultFontSize = 14.0;

    double _fontSize = 14.0;
    RoleColorMap _bookAppearanceColors;
    RoleColorMap _customAppearanceColors;
    RoleVisibilityMap _roleVisibilities;
    Language _mainLanguage;
    QList<Language> _languages;
    bool _showLanguageDivider = false;
    bool _collapseMissingColumns = true;
    ContrastMode _contrastMode = ContrastMode::dark;
    ThemeMode _themeMode = ThemeMode::system;
    QList<DeviceOrientation> _orientations;
    bool _presentationMode = false;
    std::optional<Language> _sectionLanguage;
    QStringList _collapsedSections;
    bool _cloudSyncEnabled = true;
    bool _cloudSyncPopupShown = false;
    OfflineLanguageMap _offlineLanguages;
};

// The registered PreferenceController, registered (and so restored) on the first call.
PreferenceController *preferenceController();

// The main language of the registered controller; English, the default, where none is
// registered (tools, tests), so callers that only name things never fail for it.
Language currentMainLanguage();

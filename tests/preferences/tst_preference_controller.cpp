/*
 * Tests PreferenceController over the "preferences" KeyValueStore. start opens that store and
 * registers a controller in DependencyContainer. restart flushes, clears the registrations and
 * stores, runs deferred deletes and starts again, standing for a new process over the same files.
 * Each test gets its own temporary documents folder and an English UI locale. Table rows carry
 * PreferenceAction lambdas for a change and a check. Results are read through the getters, through
 * getSettingsAsJSON for what the store holds, and through the file on disk.
 */
#include "controllers/default_book_appearance_colors.h"
#include "controllers/firebase_controller.h"
#include "controllers/preference_controller.h"
#include "common/coro_test.h"
#include "common/diagnostic_categories.h"
#include "i18n/app_localizations.h"
#include "platform/dependency_container.h"
#include "platform/diagnostics.h"
#include "platform/key_value_store.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using PreferenceAction = std::function<void(PreferenceController &)>;
// Registers the std::function type with Qt's meta-type system, so that PreferenceAction can serve
// as a QTest data column.
Q_DECLARE_METATYPE(PreferenceAction)

namespace {

Language lang(LANGUAGES value)
{
    return Language::defined(value);
}

// Turns languages into their ISO codes, in order, so that a failing comparison prints readable
// lists.
QStringList isoCodes(const QList<Language> &languages)
{
    QStringList codes;
    for (const Language &language : languages)
        codes << language.iso();
    return codes;
}

// Reads the locale name of the current UI texts; tests use it to see which language the interface
// has switched to.
QString uiLocaleName()
{
    return AppLocalizations::of(nullptr).localeName;
}

} // namespace

class TestPreferenceController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstStartGivesDefaultsAndStoresThem();
    void registrationSharesOneInstance();
    void settersRoundTripThroughRestart_data();
    void settersRoundTripThroughRestart();
    void badFontSizesAreIgnored_data();
    void badFontSizesAreIgnored();
    void contrastModeSwitchesColourSets();
    void partialColourMapKeepsOtherColours();
    void coloursFromFractionsRoundPerChannel();
    void storedValuesOfTheWrongKindRestoreDefaults_data();
    void storedValuesOfTheWrongKindRestoreDefaults();
    void unreadableStoreFileStartsFromDefaults();
    void unwritableStoreKeepsSettingsInMemory();
    void mainLanguageDrivesSectionLanguageAndUiLocale_data();
    void mainLanguageDrivesSectionLanguageAndUiLocale();
    void collapsedSectionsLiveInMemory();
    void clearPreferencesKeepsLiveValues();

private:
    // Opens the store in the current documents folder and registers a controller
    // over it, as the root view does at start.
    PreferenceController *start();
    // A new process over the same files: every handle and registration is dropped.
    PreferenceController *restart();
    void writeStoreFile(const QJsonObject &contents);
    // Looks the store up by name, so it only returns the store once start has opened it.
    KeyValueStore *store() const { return KeyValueStore::instance(QStringLiteral("preferences")); }

    // Held in a unique_ptr so that init makes a new folder for each test and cleanup can delete it
    // after the stores are dropped.
    std::unique_ptr<QTemporaryDir> _dir;
};

void TestPreferenceController::initTestCase()
{
    // Qt's test mode sends QStandardPaths to test locations, so the run does not use the real user
    // folders.
    QStandardPaths::setTestModeEnabled(true);
}

void TestPreferenceController::init()
{
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    qputenv("VMK_DOCUMENTS_DIR", _dir->path().toUtf8());
    // setMainLang changes the UI locale, so every test starts again from English.
    AppLocalizations::setCurrentLocale(QLocale(QLocale::English));
}

void TestPreferenceController::cleanup()
{
    // Order matters: registrations go first, then the stores, then objects waiting for deferred
    // deletion are deleted, all before the folder they used is removed.
    DependencyContainer::instance().clear();
    KeyValueStore::resetAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    _dir.reset();
}

PreferenceController *TestPreferenceController::start()
{
    // The store is opened before the controller is made, so the controller is built over an open
    // store, as it is at start.
    runTask(KeyValueStore::open(QStringLiteral("preferences")));
    // put returns the registered instance; registrationSharesOneInstance shows that a second put
    // hands back the first instead.
    return DependencyContainer::instance().put(std::make_unique<PreferenceController>());
}

PreferenceController *TestPreferenceController::restart()
{
    // Flushing first puts every pending change on disk before the stores are dropped, so the next
    // start reads them.
    runTask(store()->flush());
    DependencyContainer::instance().clear();
    KeyValueStore::resetAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return start();
}

void TestPreferenceController::writeStoreFile(const QJsonObject &contents)
{
    // Written before start, so the store reads these contents when it opens.
    QFile file(_dir->filePath(QStringLiteral("preferences.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(contents).toJson());
}

void TestPreferenceController::firstStartGivesDefaultsAndStoresThem()
{
    PreferenceController *prefs = start();

    QCOMPARE(isoCodes(prefs->languages()), (QStringList{"en", "cop", "ar"}));
    QCOMPARE(prefs->fontSize(), 14.0);
    QCOMPARE(prefs->mainLanguage(), lang(LANGUAGES::en));
    QCOMPARE(uiLocaleName(), u"en"_qs);
    QCOMPARE(prefs->contrastMode(), ContrastMode::dark);
    QCOMPARE(prefs->bookAppearanceColors(), defaultBookAppearanceColorsDark());
    QCOMPARE(prefs->customAppearanceColors(), defaultBookAppearanceColorsDark());
    // Nine roles have a visibility setting, and on a first start all of them are visible.
    QCOMPARE(prefs->roleVisibilities().size(), 9);
    for (const auto &[role, visible] : prefs->roleVisibilities())
        QVERIFY2(visible, qPrintable(enumName(role)));
    QCOMPARE(prefs->themeMode(), PreferenceController::ThemeMode::system);
    QVERIFY(!prefs->presentationMode());
    QVERIFY(!prefs->showLanguageDivider());
    QVERIFY(prefs->collapseMissingColumns());
    QCOMPARE(prefs->orientations().size(), 4);
    QVERIFY(prefs->cloudSyncEnabled());
    QVERIFY(!prefs->cloudSyncPopupShown());
    QVERIFY(prefs->collapsedSections().isEmpty());
    QCOMPARE(prefs->sectionLanguage(), lang(LANGUAGES::en));
    QCOMPARE(prefs->offlineLanguages(), (OfflineLanguageMap{{"en", false}, {"cop", false}, {"ar", false}}));

    // What the first start leaves in the file, read back as the next start would.
    runTask(store()->flush());
    QFile file(store()->filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject onDisk = QJsonDocument::fromJson(file.readAll()).object();

    QJsonObject expected{
        {"pref_contrast_mode", "dark"},
        {"pref_orientation", QJsonArray{"portraitUp", "landscapeLeft", "portraitDown", "landscapeRight"}},
        {"pref_presentation_mode", false},
        {"pref_theme", "system"},
        {"pref_cloud_sync_popup", false},
        {"pref_cloud_sync", true},
        {"pref_show_lang_divider", false},
        {"pref_collapse_missing_columns", true},
        {"offline_en", false},
        {"offline_cop", false},
        {"offline_ar", false},
        {"pref_Role.comment_color", qint64(0xFF9E9E9E)},
        {"pref_Role.congregationNorth_color", qint64(0xFFFFFFFF)},
        {"pref_Role.congregationSouth_color", qint64(0xFFB3E5FC)},
        {"pref_Role.deacon_color", qint64(0xFFC5E1A5)},
        {"pref_Role.priest_color", qint64(0xFFFFF9C4)},
        {"pref_Role.priestInaudible_color", qint64(0xFFFFF9C4)},
        {"pref_Role.bishop_color", qint64(0xFFCE93D8)},
        {"pref_Role.sectionTitle_color", qint64(0xFFFFFFFF)},
        {"pref_Role.role_color", qint64(0xFFFFA726)},
        {"pref_Role.divider_color", qint64(0xFF616161)},
        {"pref_Role.background_color", qint64(0xFF000000)},
    };
    // 8 general keys, 3 offline flags, 11 colours and these 9 visibility flags make 31 keys, the
    // count that clearPreferencesKeepsLiveValues expects after a restart.
    for (const char *role : {"comment", "congregationNorth", "congregationSouth", "deacon", "priest",
                             "priestInaudible", "bishop", "sectionTitle", "role"})
        expected.insert(QStringLiteral("pref_Role.%1_visibility").arg(QLatin1String(role)), true);
    QCOMPARE(onDisk, expected);
    // getSettingsAsJSON matches the file exactly, so other tests can use it to see what is stored.
    QCOMPARE(prefs->getSettingsAsJSON(), expected);
    // Kept absent, so that a later version's defaults still apply to them.
    for (const char *key : {"pref_languages", "pref_fontSize", "pref_main_language"})
        QVERIFY2(!onDisk.contains(QLatin1String(key)), key);
}

void TestPreferenceController::registrationSharesOneInstance()
{
    PreferenceController *prefs = start();
    QCOMPARE(preferenceController(), prefs);
    // Registering a second controller does not replace the first; put returns the instance already
    // registered.
    QCOMPARE(DependencyContainer::instance().put(std::make_unique<PreferenceController>()), prefs);
    // The account holder it registered is the process-wide one.
    QVERIFY(prefs->firebaseController());
    QCOMPARE(prefs->firebaseController(), firebaseController());
}

void TestPreferenceController::settersRoundTripThroughRestart_data()
{
    // Columns: the change to make, the check that must hold before and after a restart, and the
    // signal, other than updated, that the change must emit.
    QTest::addColumn<PreferenceAction>("change");
    QTest::addColumn<PreferenceAction>("check");
    QTest::addColumn<QByteArray>("fieldSignal");

    QTest::newRow("languages in their order")
        << PreferenceAction([](PreferenceController &p) {
               // The chosen order is kept as given, not sorted.
               p.setLanguages({lang(LANGUAGES::de), lang(LANGUAGES::ar_t), lang(LANGUAGES::zh_Hant)});
           })
        << PreferenceAction([](PreferenceController &p) {
               QCOMPARE(isoCodes(p.languages()), (QStringList{"de", "ar_t", "zh_Hant"}));
           })
        << QByteArray(SIGNAL(languagesChanged()));
    QTest::newRow("main language")
        << PreferenceAction([](PreferenceController &p) { p.setMainLang(lang(LANGUAGES::de)); })
        << PreferenceAction([](PreferenceController &p) {
               QCOMPARE(p.mainLanguage(), lang(LANGUAGES::de));
               // Setting the main language also switches the UI locale.
               QCOMPARE(uiLocaleName(), u"de"_qs);
           })
        << QByteArray(SIGNAL(mainLanguageChanged()));
    QTest::newRow("font size")
        << PreferenceAction([](PreferenceController &p) { p.setFontSize(18.5); })
        << PreferenceAction([](PreferenceController &p) { QCOMPARE(p.fontSize(), 18.5); })
        << QByteArray(SIGNAL(fontSizeChanged()));
    QTest::newRow("contrast light")
        << PreferenceAction([](PreferenceController &p) { p.setContrastMode(ContrastMode::light); })
        << PreferenceAction([](PreferenceController &p) {
               QVERIFY(p.isLightMode());
               QCOMPARE(p.bookAppearanceColors(), defaultBookAppearanceColorsLight());
           })
        << QByteArray(SIGNAL(contrastModeChanged()));
    QTest::newRow("custom colour, opaque red")
        << PreferenceAction([](PreferenceController &p) {
               p.setContrastMode(ContrastMode::custom);
               RoleColorMap colors = p.customAppearanceColors();
               // colorValue turns the QColor into a QRgb; the stored value is expected to be
               // 0xFFFF0000 straight away, before any flush.
               colors.insert(Role::priest, PreferenceController::colorValue(QColor(Qt::red)));
               p.setBookAppearanceColors(colors);
               QCOMPARE(p.getSettingsAsJSON().value("pref_Role.priest_color").toInteger(), qint64(0xFFFF0000));
           })
        << PreferenceAction([](PreferenceController &p) {
               QVERIFY(p.isCustomMode());
               QCOMPARE(QColor::fromRgba(p.bookAppearanceColors().value(Role::priest, 0)), QColor(Qt::red));
               QCOMPARE(p.customAppearanceColors().value(Role::priest), std::optional<QRgb>(0xFFFF0000));
               // Replacing one colour keeps the custom set's keys in the dark set's order.
               QCOMPARE(p.customAppearanceColors().keys(), defaultBookAppearanceColorsDark().keys());
           })
        << QByteArray(SIGNAL(customAppearanceColorsChanged()));
    QTest::newRow("reset custom colours")
        << PreferenceAction([](PreferenceController &p) {
               p.setContrastMode(ContrastMode::custom);
               // A partial map is set first, then the reset must bring the custom set, which is
               // also the shown set in custom mode, back to the dark defaults.
               p.setBookAppearanceColors({{Role::deacon, 0xFF123456}, {Role::background, 0x80FFFFFF}});
               p.resetCustomAppearanceColors();
           })
        << PreferenceAction([](PreferenceController &p) {
               QCOMPARE(p.customAppearanceColors(), defaultBookAppearanceColorsDark());
               QCOMPARE(p.bookAppearanceColors(), defaultBookAppearanceColorsDark());
           })
        << QByteArray(SIGNAL(customAppearanceColorsChanged()));
    QTest::newRow("hidden roles")
        << PreferenceAction([](PreferenceController &p) {
               // Roles without a visibility setting are not added.
               p.setRoleVisibilities({{Role::priest, false}, {Role::comment, false}, {Role::background, false}});
           })
        << PreferenceAction([](PreferenceController &p) {
               QCOMPARE(p.roleVisibilities().value(Role::priest), std::optional<bool>(false));
               QCOMPARE(p.roleVisibilities().value(Role::comment), std::optional<bool>(false));
               QCOMPARE(p.roleVisibilities().value(Role::deacon), std::optional<bool>(true));
               // background has no visibility setting, so it is not added, and the keys stay
               // exactly those of prefRoleVisibilities.
               QVERIFY(!p.roleVisibilities().contains(Role::background));
               QCOMPARE(p.roleVisibilities().keys(), PreferenceController::prefRoleVisibilities().keys());
           })
        << QByteArray(SIGNAL(roleVisibilitiesChanged()));
    QTest::newRow("default visibilities")
        << PreferenceAction([](PreferenceController &p) {
               p.setRoleVisibilities({{Role::bishop, false}});
               p.restoreDefaultRoleVisibilities();
           })
        << PreferenceAction([](PreferenceController &p) {
               QCOMPARE(p.roleVisibilities(), p.defaultRoleVisibilities());
           })
        << QByteArray(SIGNAL(roleVisibilitiesChanged()));
    QTest::newRow("language divider")
        << PreferenceAction([](PreferenceController &p) { p.setShowLanguageDivider(true); })
        << PreferenceAction([](PreferenceController &p) { QVERIFY(p.showLanguageDivider()); })
        << QByteArray(SIGNAL(showLanguageDividerChanged()));
    QTest::newRow("keep missing columns")
        << PreferenceAction([](PreferenceController &p) { p.setCollapseMissingColumns(false); })
        << PreferenceAction([](PreferenceController &p) { QVERIFY(!p.collapseMissingColumns()); })
        << QByteArray(SIGNAL(collapseMissingColumnsChanged()));
    QTest::newRow("presentation mode")
        << PreferenceAction([](PreferenceController &p) { p.setPresentationMode(true); })
        << PreferenceAction([](PreferenceController &p) { QVERIFY(p.presentationMode()); })
        << QByteArray(SIGNAL(presentationModeChanged()));
    QTest::newRow("dark theme")
        << PreferenceAction([](PreferenceController &p) { p.setTheme(PreferenceController::ThemeMode::dark); })
        << PreferenceAction([](PreferenceController &p) {
               QVERIFY(p.isDarkTheme());
               // The theme is stored under its name, "dark".
               QCOMPARE(p.getSettingsAsJSON().value("pref_theme").toString(), u"dark"_qs);
           })
        << QByteArray(SIGNAL(themeModeChanged()));
    QTest::newRow("light theme")
        << PreferenceAction([](PreferenceController &p) { p.setTheme(PreferenceController::ThemeMode::light); })
        << PreferenceAction([](PreferenceController &p) { QVERIFY(p.isLightTheme()); })
        << QByteArray(SIGNAL(themeModeChanged()));
}

void TestPreferenceController::settersRoundTripThroughRestart()
{
    QFETCH(PreferenceAction, change);
    QFETCH(PreferenceAction, check);
    QFETCH(QByteArray, fieldSignal);

    PreferenceController *prefs = start();
    QSignalSpy updated(prefs, &PreferenceController::updated);
    QSignalSpy field(prefs, fieldSignal.constData());
    // QCOMPARE inside a lambda only returns from the lambda, so the test checks whether it failed
    // and stops if so.
    change(*prefs);
    if (QTest::currentTestFailed())
        return;
    // At least once, because a change may emit more than one notification.
    QVERIFY(updated.count() >= 1);
    QVERIFY(field.count() >= 1);
    check(*prefs);
    if (QTest::currentTestFailed())
        return;

    // Setting English before the restart makes the "main language" row prove that the restart
    // brings back the stored locale instead of keeping the live one.
    AppLocalizations::setCurrentLocale(QLocale(QLocale::English));
    check(*restart());
}

void TestPreferenceController::badFontSizesAreIgnored_data()
{
    QTest::addColumn<QVariant>("value");
    // Zero, a negative size, NaN, infinity, digits as text and an empty QVariant must all be
    // refused.
    QTest::newRow("zero") << QVariant(0.0);
    QTest::newRow("negative") << QVariant(-2);
    QTest::newRow("not a number") << QVariant(std::numeric_limits<double>::quiet_NaN());
    QTest::newRow("infinite") << QVariant(std::numeric_limits<double>::infinity());
    QTest::newRow("digits as text") << QVariant(u"16"_qs);
    QTest::newRow("nothing") << QVariant();
}

void TestPreferenceController::badFontSizesAreIgnored()
{
    QFETCH(QVariant, value);
    PreferenceController *prefs = start();
    prefs->setFontSize(20.0);
    const QJsonObject before = prefs->getSettingsAsJSON();
    QSignalSpy updated(prefs, &PreferenceController::updated);

    // Doubles go through the double overload, every other kind through the QVariant overload, so
    // both paths are tested.
    if (value.typeId() == QMetaType::Double)
        prefs->setFontSize(value.toDouble());
    else
        prefs->setFontSize(value);

    // A refused size changes neither the live value nor the store, and sends no update.
    QCOMPARE(prefs->fontSize(), 20.0);
    QCOMPARE(prefs->getSettingsAsJSON(), before);
    QCOMPARE(updated.count(), 0);
}

void TestPreferenceController::contrastModeSwitchesColourSets()
{
    PreferenceController *prefs = start();
    prefs->setContrastMode(ContrastMode::custom);
    RoleColorMap custom = prefs->customAppearanceColors();
    custom.insert(Role::deacon, 0xFF00FF00);
    prefs->setBookAppearanceColors(custom);
    // In custom mode the shown set is the custom set.
    QCOMPARE(prefs->bookAppearanceColors(), custom);

    prefs->setContrastMode(ContrastMode::light);
    QCOMPARE(prefs->bookAppearanceColors(), defaultBookAppearanceColorsLight());
    QCOMPARE(prefs->customAppearanceColors(), custom);

    // Editing the custom set while another set is in use changes only the custom set.
    custom.insert(Role::bishop, 0xFF0000FF);
    prefs->setBookAppearanceColors(custom);
    // While the light set is in use, editing the custom set leaves the shown colours light.
    QCOMPARE(prefs->bookAppearanceColors(), defaultBookAppearanceColorsLight());

    prefs->setContrastMode(ContrastMode::dark);
    QCOMPARE(prefs->bookAppearanceColors(), defaultBookAppearanceColorsDark());

    prefs->setContrastMode(ContrastMode::custom);
    // Switching back to custom shows the custom set, including the bishop edit made while light
    // was in use.
    QCOMPARE(prefs->bookAppearanceColors(), custom);
}

void TestPreferenceController::partialColourMapKeepsOtherColours()
{
    // The colour dialog hands over the whole set; a caller that hands over one role
    // must not lose the others in memory while the store still holds them.
    PreferenceController *prefs = start();
    prefs->setContrastMode(ContrastMode::custom);
    // Only priest is handed over; it is merged into the custom set, so the other ten roles keep
    // their dark defaults.
    prefs->setBookAppearanceColors({{Role::priest, 0xFFFF0000}});
    RoleColorMap expected = defaultBookAppearanceColorsDark();
    expected.insert(Role::priest, 0xFFFF0000);
    QCOMPARE(prefs->customAppearanceColors(), expected);
    QCOMPARE(prefs->bookAppearanceColors(), expected);
    // The merged set survives a restart.
    QCOMPARE(restart()->customAppearanceColors(), expected);
}

void TestPreferenceController::coloursFromFractionsRoundPerChannel()
{
    // Each channel is its fraction times 255, rounded: 0.5 gives 128, 0.25 gives 64.
    QCOMPARE(PreferenceController::colorValue(QColor::fromRgbF(0.5f, 0.25f, 1.0f, 0.5f)), qRgba(128, 64, 255, 128));
    QCOMPARE(PreferenceController::colorValue(QColor(Qt::red)), QRgb(0xFFFF0000));
    // A colour made from HSV without an alpha is fully opaque, so black comes out with alpha FF.
    QCOMPARE(PreferenceController::colorValue(QColor::fromHsv(0, 0, 0)), QRgb(0xFF000000));
}

void TestPreferenceController::storedValuesOfTheWrongKindRestoreDefaults_data()
{
    // Rows show two outcomes for a value of the wrong kind: the live value falls back to its
    // default, and the stored value is either left as it was or rewritten, as each row's expected
    // stored value states.
    QTest::addColumn<QJsonObject>("stored");
    QTest::addColumn<PreferenceAction>("check");
    // The key's value in the store after the start; absent when it should be absent.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("storedAfter");

    const auto row = [](const char *name, QJsonObject stored, PreferenceAction check, const char *key,
                        QJsonValue after) {
        QTest::newRow(name) << stored << check << QString::fromLatin1(key) << after;
    };
    // QJsonObject::value() gives Undefined for a missing key, so comparing with this value checks
    // that the key is absent.
    const QJsonValue absent(QJsonValue::Undefined);

    row("font size as text", {{"pref_fontSize", "big"}},
        [](PreferenceController &p) { QCOMPARE(p.fontSize(), 14.0); }, "pref_fontSize", "big");
    row("negative font size", {{"pref_fontSize", -3}},
        [](PreferenceController &p) { QCOMPARE(p.fontSize(), 14.0); }, "pref_fontSize", -3);
    // A whole number is accepted as a size: 16 reads as 16.0.
    row("whole font size", {{"pref_fontSize", 16}},
        [](PreferenceController &p) { QCOMPARE(p.fontSize(), 16.0); }, "pref_fontSize", 16);
    // An unknown contrast name is expected to select custom mode, while "sepia" stays in the
    // store.
    row("unknown contrast name", {{"pref_contrast_mode", "sepia"}},
        [](PreferenceController &p) {
            QVERIFY(p.isCustomMode());
            QCOMPARE(p.bookAppearanceColors(), p.customAppearanceColors());
        },
        "pref_contrast_mode", "sepia");
    // A number is not read as a mode: dark is used and the store is rewritten to "dark".
    row("contrast as number", {{"pref_contrast_mode", 2}},
        [](PreferenceController &p) { QVERIFY(p.isDarkMode()); }, "pref_contrast_mode", "dark");
    row("colour as text", {{"pref_Role.priest_color", "red"}},
        [](PreferenceController &p) {
            QCOMPARE(p.customAppearanceColors().value(Role::priest), std::optional<QRgb>(0xFFFFF9C4));
        },
        "pref_Role.priest_color", qint64(0xFFFFF9C4));
    row("colour with a fraction", {{"pref_Role.deacon_color", 1.5}},
        [](PreferenceController &p) {
            QCOMPARE(p.customAppearanceColors().value(Role::deacon), std::optional<QRgb>(0xFFC5E1A5));
        },
        "pref_Role.deacon_color", qint64(0xFFC5E1A5));
    // 8589934592 is 2 to the power 33, outside the 32-bit range, so the dark default is used and
    // stored.
    row("colour beyond 32 bits", {{"pref_Role.role_color", 8589934592.0}},
        [](PreferenceController &p) {
            QCOMPARE(p.customAppearanceColors().value(Role::role), std::optional<QRgb>(0xFFFFA726));
        },
        "pref_Role.role_color", qint64(0xFFFFA726));
    // A valid stored colour keeps its alpha, 0x80, and is shown because the mode is custom.
    row("stored colour", {{"pref_Role.bishop_color", qint64(0x80123456)}, {"pref_contrast_mode", "custom"}},
        [](PreferenceController &p) {
            QCOMPARE(p.bookAppearanceColors().value(Role::bishop), std::optional<QRgb>(0x80123456));
        },
        "pref_Role.bishop_color", qint64(0x80123456));
    row("visibility as text", {{"pref_Role.priest_visibility", "no"}},
        [](PreferenceController &p) {
            QCOMPARE(p.roleVisibilities().value(Role::priest), std::optional<bool>(true));
        },
        "pref_Role.priest_visibility", true);
    row("languages not a list", {{"pref_languages", "en"}},
        [](PreferenceController &p) { QCOMPARE(isoCodes(p.languages()), (QStringList{"en", "cop", "ar"})); },
        "pref_languages", "en");
    // The offline map gains an entry for ar_t, stored as false, and lists its keys in key order,
    // not in language order.
    row("unknown language codes", {{"pref_languages", QJsonArray{"xx", "cop", 7, "ar_t"}}},
        [](PreferenceController &p) {
            // Both unreadable entries read as English; it is shown once.
            QCOMPARE(isoCodes(p.languages()), (QStringList{"en", "cop", "ar_t"}));
            QCOMPARE(p.offlineLanguages().keys(), (QStringList{"ar_t", "cop", "en"}));
        },
        "offline_ar_t", false);
    row("main language as number", {{"pref_main_language", 42}},
        [](PreferenceController &p) { QCOMPARE(p.mainLanguage(), lang(LANGUAGES::en)); }, "pref_main_language",
        42);
    row("unknown main language", {{"pref_main_language", "xx"}},
        [](PreferenceController &p) { QCOMPARE(p.mainLanguage(), lang(LANGUAGES::en)); }, "pref_main_language",
        "xx");
    // Unknown entries and non-strings are dropped and the known ones come out as portraitUp then
    // landscapeLeft, while the stored array is left untouched.
    row("orientations filtered and ordered",
        {{"pref_orientation", QJsonArray{"landscapeLeft", "portraitUp", "sideways", 3}}},
        [](PreferenceController &p) {
            QCOMPARE(p.orientations(), (QList<PreferenceController::DeviceOrientation>{
                                           PreferenceController::DeviceOrientation::portraitUp,
                                           PreferenceController::DeviceOrientation::landscapeLeft}));
        },
        "pref_orientation", QJsonArray{"landscapeLeft", "portraitUp", "sideways", 3});
    // A value that is not a list gives all four orientations, and the full list is written back to
    // the store.
    row("orientations not a list", {{"pref_orientation", "all"}},
        [](PreferenceController &p) { QCOMPARE(p.orientations().size(), 4); }, "pref_orientation",
        QJsonArray{"portraitUp", "landscapeLeft", "portraitDown", "landscapeRight"});
    row("unknown theme name", {{"pref_theme", "sepia"}},
        [](PreferenceController &p) { QVERIFY(p.isSystemTheme()); }, "pref_theme", "sepia");
    row("theme as bool", {{"pref_theme", true}},
        [](PreferenceController &p) { QVERIFY(p.isSystemTheme()); }, "pref_theme", "system");
    row("stored theme", {{"pref_theme", "dark"}},
        [](PreferenceController &p) { QVERIFY(p.isDarkTheme()); }, "pref_theme", "dark");
    row("presentation as text", {{"pref_presentation_mode", "on"}},
        [](PreferenceController &p) { QVERIFY(!p.presentationMode()); }, "pref_presentation_mode", false);
    row("divider as number", {{"pref_show_lang_divider", 1}},
        [](PreferenceController &p) { QVERIFY(!p.showLanguageDivider()); }, "pref_show_lang_divider", false);
    row("collapse as text", {{"pref_collapse_missing_columns", "false"}},
        [](PreferenceController &p) { QVERIFY(p.collapseMissingColumns()); }, "pref_collapse_missing_columns",
        true);
    row("cloud notice as text", {{"pref_cloud_sync_popup", "yes"}},
        [](PreferenceController &p) { QVERIFY(!p.cloudSyncPopupShown()); }, "pref_cloud_sync_popup", false);
    row("stored cloud sync", {{"pref_cloud_sync", false}},
        [](PreferenceController &p) { QVERIFY(!p.cloudSyncEnabled()); }, "pref_cloud_sync", false);
    row("offline flag as text", {{"offline_cop", "x"}},
        [](PreferenceController &p) { QCOMPARE(p.offlineLanguages().value("cop", true), false); }, "offline_cop",
        false);
    row("stored offline flag", {{"offline_ar", true}},
        [](PreferenceController &p) { QCOMPARE(p.offlineLanguages().value("ar"), true); }, "offline_ar", true);
    // Stored collapsed sections are not read; the row also checks that the start still leaves
    // pref_languages out of the store.
    row("collapsed sections never survive", {{"pref_collapsed_sections", QJsonArray{"1_2"}}},
        [](PreferenceController &p) { QVERIFY(p.collapsedSections().isEmpty()); }, "pref_languages", absent);
}

void TestPreferenceController::storedValuesOfTheWrongKindRestoreDefaults()
{
    QFETCH(QJsonObject, stored);
    QFETCH(PreferenceAction, check);
    QFETCH(QString, key);
    QFETCH(QJsonValue, storedAfter);

    writeStoreFile(stored);
    PreferenceController *prefs = start();
    check(*prefs);
    if (QTest::currentTestFailed())
        return;
    // Checks what the store holds for the row's key after the start.
    QCOMPARE(prefs->getSettingsAsJSON().value(key), storedAfter);
}

void TestPreferenceController::unreadableStoreFileStartsFromDefaults()
{
    QFile file(_dir->filePath(QStringLiteral("preferences.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Cut-off JSON with no backup: the store opens empty, so every setting starts from its default
    // and the defaults are stored again.
    file.write("{\"pref_fontSize\": 18, \"pref_theme\": ");
    file.close();

    PreferenceController *prefs = start();
    QCOMPARE(prefs->fontSize(), 14.0);
    QVERIFY(prefs->isSystemTheme());
    QCOMPARE(prefs->getSettingsAsJSON().value("pref_contrast_mode").toString(), u"dark"_qs);
}

// A file where the documents folder should be: no write reaches the disk, even for
// a process that may write anywhere.
void TestPreferenceController::unwritableStoreKeepsSettingsInMemory()
{
    const QString blocked = _dir->filePath(QStringLiteral("documents"));
    QFile file(blocked);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // An empty file named "documents" stands where the documents folder should be.
    qputenv("VMK_DOCUMENTS_DIR", blocked.toUtf8());
    QStringList lines;
    enableDiagnostics({"vmk.store"});
    setDiagnosticSink([&lines](const QString &line) { lines << line; });

    PreferenceController *prefs = start();
    QSignalSpy updated(prefs, &PreferenceController::updated);
    prefs->setFontSize(20.0);
    VMK_EXPECT_THROW(runTask(store()->flush()), KeyValueStore::WriteError);
    prefs->setTheme(PreferenceController::ThemeMode::dark);
    prefs->setPresentationMode(true);
    prefs->setLanguages({lang(LANGUAGES::de), lang(LANGUAGES::en)});
    VMK_EXPECT_THROW(runTask(store()->flush()), KeyValueStore::WriteError);
    setDiagnosticSink({});

    QCOMPARE(prefs->fontSize(), 20.0);
    QVERIFY(prefs->isDarkTheme());
    QVERIFY(prefs->presentationMode());
    QCOMPARE(isoCodes(prefs->languages()), (QStringList{"de", "en"}));
    // At least one update for each of the four setters, though none of them reached the disk.
    QVERIFY(updated.count() >= 4);
    // getSettingsAsJSON shows the values kept in memory, even though the disk write failed.
    QCOMPARE(prefs->getSettingsAsJSON().value("pref_fontSize").toDouble(), 20.0);
    const QStringList failures = lines.filter(QStringLiteral("store preferences: could not write"));
    // Two failing flushes give a single report.
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.first().contains(QStringLiteral("kept in memory only")), qPrintable(failures.first()));
}

void TestPreferenceController::mainLanguageDrivesSectionLanguageAndUiLocale_data()
{
    QTest::addColumn<Language>("language");
    QTest::addColumn<QString>("localeName");
    QTest::newRow("German") << lang(LANGUAGES::de) << u"de"_qs;
    QTest::newRow("Arabic") << lang(LANGUAGES::ar) << u"ar"_qs;
    QTest::newRow("Simplified Chinese") << lang(LANGUAGES::zh_Hans) << u"zh_Hans"_qs;
    QTest::newRow("Traditional Chinese") << lang(LANGUAGES::zh_Hant) << u"zh_Hant"_qs;
    // Not a UI language: its texts are English.
    QTest::newRow("Coptic") << lang(LANGUAGES::cop) << u"en"_qs;
}

void TestPreferenceController::mainLanguageDrivesSectionLanguageAndUiLocale()
{
    QFETCH(Language, language);
    QFETCH(QString, localeName);

    PreferenceController *prefs = start();
    QString localeSeenOnUpdate;
    // Captures the locale when the notification arrives, to show that the locale has already
    // changed by then.
    connect(prefs, &PreferenceController::mainLanguageChanged, this, [&] { localeSeenOnUpdate = uiLocaleName(); });

    prefs->setMainLang(language);
    QCOMPARE(prefs->mainLanguage(), language);
    // Setting the main language also sets the section language.
    QCOMPARE(prefs->sectionLanguage(), language);
    QCOMPARE(uiLocaleName(), localeName);
    // Views rebuilding on the notification already get the new texts.
    QCOMPARE(localeSeenOnUpdate, localeName);
    // The stored main language is its ISO code.
    QCOMPARE(prefs->getSettingsAsJSON().value("pref_main_language").toString(), language.iso());

    // The drawer's choice is not a setting: a restart forgets it, the UI locale returns.
    prefs->setSectionLanguage(lang(LANGUAGES::cop));
    // Turkish is set before the restart, so matching localeName afterwards proves the restart
    // applies the stored main language's locale.
    AppLocalizations::setCurrentLocale(QLocale(QLocale::Turkish));
    PreferenceController *restarted = restart();
    QCOMPARE(restarted->mainLanguage(), language);
    // After a restart the section language is expected to be English, whatever main language is
    // stored.
    QCOMPARE(restarted->sectionLanguage(), lang(LANGUAGES::en));
    QCOMPARE(uiLocaleName(), localeName);
}

void TestPreferenceController::collapsedSectionsLiveInMemory()
{
    PreferenceController *prefs = start();
    const QJsonObject storedBefore = prefs->getSettingsAsJSON();
    QSignalSpy updated(prefs, &PreferenceController::updated);

    QCOMPARE(PreferenceController::getCollapseKey(12, 345), u"12_345"_qs);
    // The underscore keeps 3,10 and 31,0 apart; without it both would read "310".
    QVERIFY(PreferenceController::getCollapseKey(3, 10) != PreferenceController::getCollapseKey(31, 0));

    prefs->toggleSectionCollapse(3, 10);
    QVERIFY(prefs->isSectionCollapsed(3, 10));
    QVERIFY(!prefs->isSectionCollapsed(31, 0));
    prefs->toggleSectionCollapse(31, 0);
    QCOMPARE(prefs->collapsedSections(), (QStringList{"3_10", "31_0"}));
    prefs->toggleSectionCollapse(3, 10);
    QCOMPARE(prefs->collapsedSections(), (QStringList{"31_0"}));
    // Each of the three toggles sends one update, but nothing about collapsed sections is stored.
    QCOMPARE(updated.count(), 3);
    QCOMPARE(prefs->getSettingsAsJSON(), storedBefore);

    QVERIFY(restart()->collapsedSections().isEmpty());
}

void TestPreferenceController::clearPreferencesKeepsLiveValues()
{
    PreferenceController *prefs = start();
    prefs->setFontSize(22.0);
    prefs->setTheme(PreferenceController::ThemeMode::dark);
    QSignalSpy updated(prefs, &PreferenceController::updated);

    prefs->clearPreferences();
    // Clearing sends one update and empties the store, while the live values stay as they were.
    QCOMPARE(updated.count(), 1);
    QVERIFY(prefs->getSettingsAsJSON().isEmpty());
    QCOMPARE(prefs->fontSize(), 22.0);
    QVERIFY(prefs->isDarkTheme());

    PreferenceController *restarted = restart();
    QCOMPARE(restarted->fontSize(), 14.0);
    QVERIFY(restarted->isSystemTheme());
    QCOMPARE(restarted->getSettingsAsJSON().value("pref_theme").toString(), u"system"_qs);
    // The restart finds an empty store and writes the first-start defaults again, 31 keys as
    // counted in firstStartGivesDefaultsAndStoresThem.
    QCOMPARE(restarted->getSettingsAsJSON().size(), 31);
}

QTEST_MAIN(TestPreferenceController)
#include "tst_preference_controller.moc"

// The settings screen and its editors as real widgets over real stores and a real
// database file.

#include "settings_fixture.h"

#include "common/sample_server.h"
#include "services/service.h"
#include "ui/settings/download_all_widget.h"

#include "controllers/default_book_appearance_colors.h"
#include "controllers/sync_controller.h"
#include "enums/enum_text.h"
#include "models/language.h"
#include "platform/build_settings.h"
#include "ui/book_viewer/book_reader.h"
#include "ui/core/long_press_button.h"
#include "ui/core/navigator.h"
#include "ui/settings/appearance_picker_dialog.h"
#include "ui/settings/collapse_columns_widget.h"
#include "ui/settings/contrast_widget.h"
#include "ui/settings/font_size_widget.h"
#include "ui/settings/language_dropdown_widget.h"
#include "ui/settings/main_language_widget.h"
#include "ui/settings/presentation_mode_widget.h"
#include "ui/settings/quick_settings_widget.h"
#include "ui/settings/reader_preview_widget.h"
#include "ui/settings/reset_application_widget.h"
#include "ui/settings/settings_page.h"
#include "ui/settings/show_divider_widget.h"
#include "ui/settings/square_button.h"
#include "ui/settings/theme_widget.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {
QStringList isoCodes(const QList<Language> &languages)
{
    QStringList codes;
    for (const Language &language : languages)
        codes << language.iso();
    return codes;
}

QStringList itemCodes(const QComboBox *box)
{
    QStringList codes;
    for (int i = 0; i < box->count(); ++i)
        codes << box->itemData(i).toString();
    return codes;
}

void processDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QToolButton *columnButton(LanguageDropdownWidget &editor, int column, const QString &name)
{
    return editor.rows().at(column)->findChild<QToolButton *>(name);
}

using WidgetFactory = std::function<QWidget *()>;
using SettingReader = std::function<QString(PreferenceController *)>;
}

Q_DECLARE_METATYPE(WidgetFactory)
Q_DECLARE_METATYPE(SettingReader)

class TestSettings : public QObject
{
    Q_OBJECT
private:
    SettingsEnvironment _env;

    QJsonValue stored(const QString &key) const
    {
        return KeyValueStore::instance(QStringLiteral("preferences"))->read(key);
    }

private Q_SLOTS:
    void init() { _env.setUp(); }
    void cleanup() { _env.tearDown(); }

    void fontSizeButtonsStepClampAndPersist()
    {
        FontSizeWidget widget;
        widget.show();
        PreferenceController *preferences = preferenceController();
        QCOMPARE(widget.label()->text(), QStringLiteral("Font Size: 14.0"));
        widget.increaseButton()->child()->click();
        QCOMPARE(preferences->fontSize(), 16.0);
        QCOMPARE(widget.label()->text(), QStringLiteral("Font Size: 16.0"));

        preferences->setFontSize(4.0);
        widget.decreaseButton()->child()->click();
        QCOMPARE(preferences->fontSize(), 2.0);
        widget.decreaseButton()->child()->click();
        QCOMPARE(preferences->fontSize(), 2.0);

        preferences->setFontSize(17.5);
        QCOMPARE(widget.label()->text(), QStringLiteral("Font Size: 17.5"));
        widget.resetButton()->click();
        QCOMPARE(preferences->fontSize(), 14.0);

        widget.increaseButton()->child()->click();
        PreferenceController *restarted = _env.restart();
        QCOMPARE(restarted->fontSize(), 16.0);
    }

    void holdingIncreaseRepeatsUntilRelease()
    {
        FontSizeWidget widget;
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        PreferenceController *preferences = preferenceController();
        QAbstractButton *child = widget.increaseButton()->child();
        QTest::mousePress(child, Qt::LeftButton);
        QTest::qWait(LongPressButton::repeatIntervalMs * 3 + 50);
        const double held = preferences->fontSize();
        QTest::mouseRelease(child, Qt::LeftButton);
        // Two or more ticks while held, then the button's own press on release.
        QVERIFY2(held >= 18.0, qPrintable(QString::number(held)));
        QCOMPARE(preferences->fontSize(), held + 2);
        QTest::qWait(LongPressButton::repeatIntervalMs * 2);
        QCOMPARE(preferences->fontSize(), held + 2);
    }

    void choiceButtonsSetHighlightAndStore_data()
    {
        QTest::addColumn<WidgetFactory>("make");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        const WidgetFactory contrast = [] { return new ContrastWidget; };
        const WidgetFactory presentation = [] { return new PresentationModeWidget; };
        const WidgetFactory theme = [] { return new ThemeWidget; };
        const QString contrastKey = QStringLiteral("pref_contrast_mode");
        QTest::newRow("contrast light") << contrast << "light" << contrastKey << QJsonValue("light");
        QTest::newRow("contrast custom") << contrast << "custom" << contrastKey << QJsonValue("custom");
        QTest::newRow("paging") << presentation << "paging" << "pref_presentation_mode" << QJsonValue(true);
        QTest::newRow("theme dark") << theme << "dark" << "pref_theme" << QJsonValue("dark");
        QTest::newRow("theme light") << theme << "light" << "pref_theme" << QJsonValue("light");
    }

    void choiceButtonsSetHighlightAndStore()
    {
        QFETCH(WidgetFactory, make);
        QFETCH(QString, button);
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        std::unique_ptr<QWidget> widget(make());
        auto *choice = static_cast<ChoiceWidget *>(widget.get());
        SquareButton *chosen = choice->button(button);
        QVERIFY(chosen);
        QVERIFY(!chosen->isHighlighted());
        chosen->click();
        QCOMPARE(stored(key), value);
        for (SquareButton *other : choice->buttons())
            QCOMPARE(other->isHighlighted(), other == chosen);
        _env.restart();
        QCOMPARE(stored(key), value);
    }

    void switchesWriteThrough_data()
    {
        QTest::addColumn<WidgetFactory>("make");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("initial");
        QTest::newRow("divider") << WidgetFactory([] { return new ShowDividerWidget; }) << "pref_show_lang_divider"
                                 << false;
        QTest::newRow("collapse") << WidgetFactory([] { return new CollapseColumnsWidget; })
                                  << "pref_collapse_missing_columns" << true;
    }

    void switchesWriteThrough()
    {
        QFETCH(WidgetFactory, make);
        QFETCH(QString, key);
        QFETCH(bool, initial);
        std::unique_ptr<QWidget> widget(make());
        QCheckBox *toggle = static_cast<ToggleWidget *>(widget.get())->toggle();
        QCOMPARE(toggle->isChecked(), initial);
        toggle->click();
        QCOMPARE(stored(key), QJsonValue(!initial));
        PreferenceController *restarted = _env.restart();
        const bool value = key == QLatin1String("pref_show_lang_divider") ? restarted->showLanguageDivider()
                                                                           : restarted->collapseMissingColumns();
        QCOMPARE(value, !initial);
    }

    void contrastChoosesTheColourSetInUse()
    {
        PreferenceController *preferences = preferenceController();
        RoleColorMap custom = preferences->customAppearanceColors();
        custom.insert(Role::priest, 0xFFFF0000);
        preferences->setBookAppearanceColors(custom);
        ContrastWidget contrast;
        ReaderPreviewWidget preview;
        preview.resize(400, 200);
        preview.show();

        contrast.button(QStringLiteral("light"))->click();
        QCOMPARE(preferences->bookAppearanceColors(), defaultBookAppearanceColorsLight());
        QCOMPARE(preferences->customAppearanceColors().value(Role::priest), 0xFFFF0000u);
        contrast.button(QStringLiteral("custom"))->click();
        QVERIFY(contrast.button(QStringLiteral("custom"))->isHighlighted());
        QCOMPARE(preferences->bookAppearanceColors().value(Role::priest), 0xFFFF0000u);
        QCOMPARE(ReaderPreviewWidget::previewLines().size(), 3);
        QVERIFY(preview.rowsWidget()->height() > 0);
    }

    void appearanceRowsFollowTheColourSet_data()
    {
        QTest::addColumn<ContrastMode>("mode");
        QTest::addColumn<bool>("bishopFirst");
        QTest::newRow("light") << ContrastMode::light << true;
        QTest::newRow("dark") << ContrastMode::dark << false;
        QTest::newRow("custom") << ContrastMode::custom << false;
    }

    void appearanceRowsFollowTheColourSet()
    {
        QFETCH(ContrastMode, mode);
        QFETCH(bool, bishopFirst);
        PreferenceController *preferences = preferenceController();
        preferences->setContrastMode(mode);
        AppearancePickerDialog dialog(preferences);
        const QList<Role> roles = dialog.roles();
        QCOMPARE(roles.size(), 11);
        QCOMPARE(roles.indexOf(Role::bishop) < roles.indexOf(Role::priestInaudible), bishopFirst);
        for (Role role : {Role::divider, Role::background}) {
            QVERIFY(!dialog.visibilityBox(role));
            QVERIFY(dialog.swatch(role));
        }
        QVERIFY(dialog.visibilityBox(Role::sectionTitle));
    }

    void appearanceKeepsOneRoleVisible()
    {
        PreferenceController *preferences = preferenceController();
        RoleVisibilityMap visibilities = preferences->roleVisibilities();
        for (const auto &entry : preferences->roleVisibilities())
            visibilities.insert(entry.first, entry.first == Role::priest || entry.first == Role::deacon);
        preferences->setRoleVisibilities(visibilities);
        AppearancePickerDialog dialog(preferences);

        dialog.visibilityBox(Role::priest)->click();
        QCOMPARE(preferences->roleVisibilities().value(Role::priest), false);
        QVERIFY(_env.navigation.snackbars.isEmpty());

        dialog.visibilityBox(Role::deacon)->click();
        QCOMPARE(_env.navigation.snackbars, QStringList{QStringLiteral("Must have at least one role visible")});
        QVERIFY(dialog.visibilityBox(Role::deacon)->isChecked());
        QCOMPARE(stored(QStringLiteral("pref_Role.deacon_visibility")), QJsonValue(true));
        QCOMPARE(stored(QStringLiteral("pref_Role.priest_visibility")), QJsonValue(false));
    }

    void appearanceColourAndRestoreDefaults()
    {
        PreferenceController *preferences = preferenceController();
        AppearancePickerDialog dialog(preferences);
        QColorDialog *picker = dialog._showColorPickerDialog(Role::priest);
        picker->setCurrentColor(QColor(0x12, 0x34, 0x56));
        picker->reject();
        QCOMPARE(preferences->customAppearanceColors().value(Role::priest), 0xFF123456u);
        QCOMPARE(stored(QStringLiteral("pref_Role.priest_color")), QJsonValue(qint64(0xFF123456u)));
        // Dark mode keeps using the dark defaults until the custom mode is chosen.
        QCOMPARE(preferences->bookAppearanceColors().value(Role::priest),
                 defaultBookAppearanceColorsDark().value(Role::priest));
        QVERIFY(dialog.swatch(Role::priest)->styleSheet().contains(QStringLiteral("#ff123456")));

        dialog.visibilityBox(Role::comment)->click();
        QCOMPARE(preferences->roleVisibilities().value(Role::comment), false);

        QMessageBox *confirmation = dialog._showResetAppearanceDialogue();
        confirmation->findChild<QPushButton *>(QStringLiteral("ok"))->click();
        QCOMPARE(preferences->customAppearanceColors(), defaultBookAppearanceColorsDark());
        for (const auto &entry : preferences->roleVisibilities())
            QVERIFY2(entry.second, qPrintable(enumName(entry.first)));
        QVERIFY(dialog.visibilityBox(Role::comment)->isChecked());
    }

    void languageColumnsEdit()
    {
        PreferenceController *preferences = preferenceController();
        LanguageDropdownWidget editor(preferences);
        QCOMPARE(isoCodes(preferences->languages()), (QStringList{"en", "cop", "ar"}));
        QCOMPARE(editor.rows().size(), 4); // three columns and the add box

        // The Coptic column offers every language but the other two columns', sorted by native name.
        const QComboBox *coptic = editor.rows().at(1)->findChild<QComboBox *>();
        QStringList expected = isoCodes(Language::getAvailableLanguages({Language::fromJson("en"), Language::fromJson("ar")}));
        QCOMPARE(itemCodes(coptic), expected);
        QVERIFY(expected.contains(QStringLiteral("cop")));
        QCOMPARE(coptic->currentData().toString(), QStringLiteral("cop"));

        QVERIFY(!columnButton(editor, 0, "moveEarlier")->isEnabled());
        QVERIFY(!columnButton(editor, 2, "moveLater")->isEnabled());
        columnButton(editor, 0, "moveLater")->click();
        processDeletes();
        QCOMPARE(isoCodes(preferences->languages()), (QStringList{"cop", "en", "ar"}));
        columnButton(editor, 2, "moveEarlier")->click();
        processDeletes();
        QCOMPARE(isoCodes(preferences->languages()), (QStringList{"cop", "ar", "en"}));

        const QString first = Language::getAvailableLanguages(preferences->languages()).first().iso();
        editor.rows().last()->findChild<QToolButton *>("add")->click();
        processDeletes();
        QCOMPARE(preferences->languages().last().iso(), first);
        editor.rows().last()->findChild<QToolButton *>("add")->click();
        processDeletes();
        QCOMPARE(preferences->languages().size(), 5);
        QCOMPARE(editor.rows().size(), 5); // no add box at five columns

        QComboBox *dropdown = editor.rows().at(0)->findChild<QComboBox *>();
        const int german = dropdown->findData(QStringLiteral("de"));
        QVERIFY(german >= 0 || preferences->languages().contains(Language::fromJson("de")));
        if (german >= 0) {
            dropdown->activated(german);
            processDeletes();
            QCOMPARE(preferences->languages().first().iso(), QStringLiteral("de"));
        }

        while (preferences->languages().size() > 1) {
            columnButton(editor, 0, "remove")->click();
            processDeletes();
        }
        QVERIFY(!columnButton(editor, 0, "remove")->isEnabled());
        QCOMPARE(editor.rows().size(), 2);

        const QString only = preferences->languages().first().iso();
        PreferenceController *restarted = _env.restart();
        QCOMPARE(isoCodes(restarted->languages()), QStringList{only});
    }

    void moveArrowsFollowWindowWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("earlier");
        QTest::newRow("599 stacks") << 599 << QStringLiteral("\u2191");
        QTest::newRow("600 side by side") << 600 << QStringLiteral("\u2190");
    }

    void moveArrowsFollowWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(QString, earlier);
        PreferenceController *preferences = preferenceController();
        // Inside a window, which is what decides, and resized across the threshold.
        QWidget window;
        auto *editor = new LanguageDropdownWidget(preferences, &window);
        window.resize(width == 600 ? 599 : 600, 400);
        window.show();
        window.resize(width, 400);
        processDeletes();
        QCOMPARE(columnButton(*editor, 1, "moveEarlier")->text(), earlier);
    }

    void mainLanguageItemsAlignByDirection()
    {
        preferenceController()->setMainLang(Language::fromJson("ar"));
        MainLanguageWidget widget;
        QComboBox *box = widget.dropdown();
        QCOMPARE(box->currentData().toString(), QStringLiteral("ar"));
        for (int i = 0; i < box->count(); ++i) {
            const Language language = Language::fromJson(box->itemData(i).toString());
            const auto alignment = Qt::Alignment(box->itemData(i, Qt::TextAlignmentRole).toInt());
            QCOMPARE(bool(alignment & Qt::AlignRight), language.textDirection() == Qt::RightToLeft);
        }
        const int english = box->findData(QStringLiteral("en"));
        box->activated(english);
        QCOMPARE(preferenceController()->mainLanguage().iso(), QStringLiteral("en"));
        QCOMPARE(stored(QStringLiteral("pref_main_language")), QJsonValue("en"));
    }

    void versionRowAndQuickSettings()
    {
        SettingsPage page;
        page.show();
        const QString version = BuildSettings::appVersion() + "." + BuildSettings::buildNumber();
        QCOMPARE(runTask(SettingsPage::getAppVersion()), version);
        QTRY_COMPARE(page.versionText(), version);

        QuickSettingsWidget quick;
        quick.moreButton()->click();
        QCOMPARE(_env.navigation.pushed, QStringList{QStringLiteral("/settings")});
        quick.fontSize()->increaseButton()->child()->click();
        QCOMPARE(preferenceController()->fontSize(), 16.0);
    }

    void everyReaderGetsTheQuickSettingsPanel()
    {
        auto &container = DependencyContainer::instance();
        container.setCurrentRoute(QStringLiteral("/book"));
        container.put(std::make_unique<SyncController>());
        RouteState route;
        route.name = QStringLiteral("/book");
        route.pattern = QStringLiteral("/book");
        BookReader reader(route);
        QVERIFY(reader.quickSettingsPanel()->findChild<QuickSettingsWidget *>());
        container.routeRemoved(QStringLiteral("/book"));
    }

    void resetApplicationWipesAndStartsTheTour()
    {
        auto &container = DependencyContainer::instance();
        PreferenceController *preferences = preferenceController();
        preferences->setFontSize(20);
        preferences->setContrastMode(ContrastMode::light);
        auto *appData = KeyValueStore::instance(QStringLiteral("appData"));
        appData->write(QStringLiteral("isFirstLaunch"), false);
        const QString baseHash = sessionManager().getBaseHash();
        runTask(_env.connection->execute(
            QStringLiteral("INSERT INTO book (id, \"table\", released) VALUES (1, 'a', 1)")));
        QCOMPARE(_env.count(QStringLiteral("book")), 1);

        // The real navigator: the reset replaces the home and settings routes, and
        // with them the sync controller that was made on the home route.
        Navigation::setCurrent(nullptr);
        QPointer<SyncController> sync;
        const QList<RouteDefinition> routes = {
            RouteDefinition{QStringLiteral("/"),
                            [&sync](const RouteState &) -> QWidget * {
                                sync = DependencyContainer::instance().put(std::make_unique<SyncController>());
                                return new QWidget;
                            },
                            {RouteDefinition{QStringLiteral("settings"), createSettingsPage, {}},
                             RouteDefinition{QStringLiteral("introduction"),
                                             [](const RouteState &) -> QWidget * { return new QLabel("tour"); }, {}}}},
        };
        AppNavigator navigator(routes);
        Navigation::setCurrent(&navigator);
        navigator.resize(800, 900);
        navigator.show();
        QVERIFY(navigator.pushNamed(QStringLiteral("/")));
        QVERIFY(navigator.pushNamed(QStringLiteral("/settings")));
        QVERIFY(sync);
        // A job is running when the reset comes: the server holds its answer back.
        SampleServer server;
        QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
        server.useForApp();
        SampleServer::Fault delay;
        delay.fault = QStringLiteral("delay");
        delay.delayMs = 1500;
        QVERIFY(server.setFault(delay));
        bool jobEnded = false;
        [](SyncController *controller, bool *ended) -> QCoro::Task<void> {
            try {
                co_await controller->syncBooks(QList<SyncRequest>{});
            } catch (...) {
            }
            *ended = true;
        }(sync, &jobEnded);
        QVERIFY(sync->isSyncing());

        auto *reset = navigator.currentScreen()->findChild<ResetApplicationWidget *>();
        QVERIFY(reset);
        QMessageBox *dialog = reset->showResetDialog();
        QCOMPARE(dialog->text(), QStringLiteral("Are you sure you want to reset the application?\nThis will delete all "
                                                "your downloaded content and reset all your settings."));
        dialog->findChild<QPushButton *>(QStringLiteral("reset"))->click();

        QTRY_COMPARE(navigator.currentRouteName(), QStringLiteral("/introduction"));
        QCOMPARE(navigator.depth(), 1);
        QTRY_VERIFY(jobEnded);
        QTRY_VERIFY(!sync);
        QVERIFY(!container.isRegistered<SyncController>());
        QVERIFY(KeyValueStore::instance(QStringLiteral("preferences"))->keys().isEmpty());
        QCOMPARE(appData->keys(), QStringList{QStringLiteral("baseHash")});
        QTRY_COMPARE(_env.count(QStringLiteral("book")), 0);
        // The live settings stay until the next start, which has the defaults.
        QCOMPARE(preferences->fontSize(), 20.0);
        Navigation::setCurrent(&_env.navigation);
        PreferenceController *restarted = _env.restart();
        QCOMPARE(restarted->fontSize(), 14.0);
        QCOMPARE(restarted->contrastMode(), ContrastMode::dark);
        QCOMPARE(sessionManager().getBaseHash(), baseHash);
        QVERIFY(!KeyValueStore::instance(QStringLiteral("appData"))->hasData(QStringLiteral("isFirstLaunch")));
        // The held-back answer arrives after the controller has gone and stores nothing.
        QTest::qWait(delay.delayMs + 300);
        QCOMPARE(_env.count(QStringLiteral("book")), 0);
        Service::instance().clearConnectionCache();
    }

    void downloadAllQueuesTheReleasedBooks_data()
    {
        QTest::addColumn<bool>("privileged");
        QTest::newRow("ordinary user") << false;
        QTest::newRow("privileged user") << true;
    }

    void downloadAllQueuesTheReleasedBooks()
    {
        QFETCH(bool, privileged);
        SampleServer server;
        QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
        server.useForApp();
        if (privileged)
            KeyValueStore::instance(QStringLiteral("appData"))
                ->write(QStringLiteral("role"), SessionManager::generateHash(BuildSettings::roleWordAdmin()));
        auto &container = DependencyContainer::instance();
        container.setCurrentRoute(QStringLiteral("/"));
        QPointer<SyncController> sync = container.put(std::make_unique<SyncController>());
        runTask(sync->syncBooks(runTask(sync->getBookSync())), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!sync->isSyncing(), 30000);
        QCOMPARE(_env.count(QStringLiteral("book_contents")), 0);

        DownloadAllWidget widget;
        QVERIFY(widget.button()->isEnabled());
        widget.button()->click();
        QTRY_VERIFY(sync->isSyncing());
        QVERIFY(!widget.button()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!sync->isSyncing(), 30000);
        QVERIFY(widget.button()->isEnabled());

        // The data request of the download names every listed book's table, in the
        // order of the list, then the sections and the texts.
        const QList<BookData> books = runTask(privileged ? _env.database()->getAllBooks().get()
                                                         : _env.database()->getAllReleasedBooks().get());
        QStringList expected;
        for (const BookData &book : books)
            expected << book.table().value_or(QString());
        expected << QStringLiteral("section") << QStringLiteral("responses");
        QStringList objects;
        for (const QJsonObject &request : server.receivedRequests()) {
            if (request.value(QStringLiteral("kind")).toString() != QLatin1String("data"))
                continue;
            QStringList names;
            for (const QJsonValue &name : request.value(QStringLiteral("objects")).toArray())
                names << name.toString();
            if (names.contains(QStringLiteral("responses")))
                objects = names;
        }
        QCOMPARE(objects, expected);
        const qint64 unreleased = _env.count(QStringLiteral("book WHERE NOT (released >= 1)"));
        QVERIFY2(unreleased > 0, "the sample content should hold an unreleased book");
        QCOMPARE(qint64(books.size()), _env.count(QStringLiteral("book")) - (privileged ? 0 : unreleased));
        container.routeRemoved(QStringLiteral("/"));
        Service::instance().clearConnectionCache();
    }

    void cancelledResetChangesNothing()
    {
        preferenceController()->setFontSize(20);
        ResetApplicationWidget widget;
        QMessageBox *dialog = widget.showResetDialog();
        dialog->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
        QTest::qWait(20);
        QVERIFY(_env.navigation.pushed.isEmpty());
        QCOMPARE(stored(QStringLiteral("pref_fontSize")), QJsonValue(20.0));
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"

/*
 * Tests the root view built by MyApp within the test process. The first route follows
 * isFirstLaunch in appData. Theme and language changes reach the application palette, locale and
 * layout direction at once. A later rebuild leaves the navigator where it was. init points the
 * documents folder at a temporary folder and resets the stores and the dependency container before
 * each test, so each test opens appData and preferences itself before it builds MyApp.
 */
#include "common/coro_test.h"
#include "controllers/preference_controller.h"
#include "l10n/localization_scope.h"
#include "platform/dependency_container.h"
#include "platform/key_value_store.h"
#include "ui/core/navigator.h"
#include "ui/my_app.h"

#include <QApplication>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

class TestRootView : public QObject
{
    Q_OBJECT
private:
    // One folder serves every test; the stores are reset in init instead of the folder being
    // emptied.
    QTemporaryDir _dir;

private Q_SLOTS:
    void init()
    {
        qputenv("VMK_DOCUMENTS_DIR", _dir.path().toUtf8());
        KeyValueStore::resetAll();
        DependencyContainer::instance().clear();
    }

    void firstRouteFollowsIsFirstLaunch_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("screen");
        // Undefined means the key is never written.
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << "/introduction" << "IntroductionScreens";
        QTest::newRow("true") << QJsonValue(true) << "/introduction" << "IntroductionScreens";
        QTest::newRow("false") << QJsonValue(false) << "/" << "Home";
        // A value that is not a boolean leads to the introduction, the same as a missing one.
        QTest::newRow("wrong kind") << QJsonValue("no") << "/introduction" << "IntroductionScreens";
    }
    void firstRouteFollowsIsFirstLaunch()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(QString, route);
        QFETCH(QString, screen);
        // runTask drives each open to completion, so both stores are ready before MyApp is built.
        KeyValueStore *appData = runTask(KeyValueStore::open("appData"));
        runTask(KeyValueStore::open("preferences"));
        if (!stored.isUndefined())
            appData->write("isFirstLaunch", stored);
        MyApp app;
        app.resize(900, 700);
        app.show();
        QCOMPARE(app.navigator()->currentRouteName(), route);
        QWidget *shown = app.navigator()->currentScreen();
        QVERIFY(shown);
        QCOMPARE(QString::fromLatin1(shown->metaObject()->className()), screen);
        // The app's navigator must be the one that Navigation::current returns.
        QCOMPARE(Navigation::current(), static_cast<Navigation *>(app.navigator()));
    }

    void settingsTakeEffectAtOnce()
    {
        runTask(KeyValueStore::open("appData"));
        runTask(KeyValueStore::open("preferences"));
        MyApp app;
        app.resize(1000, 700);
        app.show();
        auto *preferences = DependencyContainer::instance().find<PreferenceController>();
        preferences->setTheme(PreferenceController::ThemeMode::light);
        // The light palette's window colour is the reference, and the dark theme must be less
        // light than it.
        const QColor lightWindow = QApplication::palette().color(QPalette::Window);
        preferences->setTheme(PreferenceController::ThemeMode::dark);
        QVERIFY(QApplication::palette().color(QPalette::Window).lightness() < lightWindow.lightness());

        const Language german = Language::fromJson(QJsonObject{{"iso", "de"}});
        preferences->setMainLang(german);
        QCOMPARE(LocalizationScope::instance()->locale().language(), QLocale::German);
        // The title stays the same in German.
        QCOMPARE(app.window()->windowTitle(), QString("Vellumark"));
        QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight);

        const Language arabic = Language::fromJson(QJsonObject{{"iso", "ar"}});
        preferences->setMainLang(arabic);
        // Arabic switches the layout to right-to-left, and English switches it back.
        QCOMPARE(QApplication::layoutDirection(), Qt::RightToLeft);
        preferences->setMainLang(Language::fromJson(QJsonObject{{"iso", "en"}}));
        QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight);
    }

    void laterBuildsDoNotMoveTheNavigator()
    {
        KeyValueStore *appData = runTask(KeyValueStore::open("appData"));
        runTask(KeyValueStore::open("preferences"));
        MyApp app;
        app.resize(1000, 700);
        app.show();
        QCOMPARE(app.navigator()->currentRouteName(), QString("/introduction"));
        // Changing the flag after start must not re-route on the next build.
        appData->write("isFirstLaunch", false);
        const int builds = app.state()->buildCount();
        app.resize(500, 700); // the text theme follows the width: a rebuild
        // Waits until the resize has caused at least one more build.
        QTRY_VERIFY(app.state()->buildCount() > builds);
        QCOMPARE(app.navigator()->currentRouteName(), QString("/introduction"));
        // A depth of 1 means nothing was pushed on top of the introduction.
        QCOMPARE(app.navigator()->depth(), 1);
    }
};

QTEST_MAIN(TestRootView)
#include "tst_root_view.moc"

// The screens in the light and the dark theme, as drawn: the root view started in
// each theme over a real database filled from the real sample content server, then
// switched both ways while it runs.

#include "common/coro_test.h"
#include "common/sample_server.h"
#include "controllers/preference_controller.h"
#include "controllers/sync_controller.h"
#include "database/app_database.h"
#include "database/connection/database_connection.h"
#include "platform/dependency_container.h"
#include "platform/key_value_store.h"
#include "services/service.h"
#include "services/session_manager.h"
#include "tools/coptic_calendar_helper.h"
#include "ui/core/app_theme.h"
#include "ui/core/connectivity.h"
#include "ui/core/navigator.h"
#include "ui/home/banner_slot.h"
#include "ui/home/book_grid.h"
#include "ui/home/book_tile.h"
#include "ui/home/home.h"
#include "ui/home/home_state.h"
#include "ui/home/season_widget.h"
#include "ui/my_app.h"
#include "ui/settings/square_button.h"
#include "ui/settings/theme_widget.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {
using Mode = PreferenceController::ThemeMode;
constexpr int downloadTimeout = 30000;

int pixelsNear(const QImage &image, QRgb rgb, int tolerance = 8)
{
    const QColor color = QColor::fromRgb(rgb);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) <= tolerance && std::abs(c.green() - color.green()) <= tolerance
                && std::abs(c.blue() - color.blue()) <= tolerance)
                ++n;
        }
    return n;
}

bool near(const QColor &a, QRgb b, int tolerance = 8)
{
    const QColor c = QColor::fromRgb(b);
    return std::abs(a.red() - c.red()) <= tolerance && std::abs(a.green() - c.green()) <= tolerance
        && std::abs(a.blue() - c.blue()) <= tolerance;
}

const AppTheme::ColorScheme &schemeOf(Mode mode)
{
    return mode == Mode::dark ? AppTheme::darkColorScheme() : AppTheme::lightColorScheme();
}
} // namespace

class TestScreenThemes : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<SampleServer> _server;

    // The home screen as drawn, in the scheme: the banner's text and icon in its
    // foreground on its container colour, the tiles' crosses and the app bar's
    // icons in the scheme's colours.
    void verifyHome(Home *home, const AppTheme::ColorScheme &scheme)
    {
        auto *banner = home->bannerSlot()->findChild<SeasonWidget *>();
        QVERIFY(banner && banner->isVisible());
        const QImage bannerImage = banner->grab().toImage();
        QVERIFY2(near(bannerImage.pixelColor(1, 1), scheme.primaryContainer),
                 qPrintable(bannerImage.pixelColor(1, 1).name()));
        // Date, lectionary and calendar icon: many pixels of the foreground.
        QVERIFY2(pixelsNear(bannerImage, scheme.onPrimaryContainer) > 150,
                 qPrintable(QString::number(pixelsNear(bannerImage, scheme.onPrimaryContainer))));
        const QImage iconImage = banner->calendarButton()->grab().toImage();
        QVERIFY(pixelsNear(iconImage, scheme.onPrimaryContainer) > 30);

        BookTile *tile = home->bookGrid()->ensureTile(0);
        QVERIFY(tile);
        const QImage tileImage = tile->grab().toImage();
        QVERIFY2(near(tileImage.pixelColor(tile->width() / 2, 4), scheme.secondaryContainer),
                 qPrintable(tileImage.pixelColor(tile->width() / 2, 4).name()));
        QVERIFY2(pixelsNear(tileImage, scheme.onPrimaryContainer) > 200,
                 qPrintable(QString::number(pixelsNear(tileImage, scheme.onPrimaryContainer))));

        for (QToolButton *button : {home->settingsButton(), home->fullScreenButton()}) {
            const QImage image = button->grab().toImage();
            QVERIFY2(pixelsNear(image, scheme.onSurface, 24) > 20,
                     qPrintable(button->objectName() + QString::number(pixelsNear(image, scheme.onSurface, 24))));
        }
    }

    // The theme choice of the settings: the chosen mode's button filled with the
    // highlight, the others with the plain container colour, all of this scheme.
    void verifyThemeButtons(QWidget *settings, Mode chosen)
    {
        const AppTheme::ColorScheme &scheme = schemeOf(chosen);
        auto *choice = settings->findChild<ThemeWidget *>();
        QVERIFY(choice);
        for (const auto &[name, mode] : {std::pair{"light", Mode::light}, std::pair{"dark", Mode::dark},
                                         std::pair{"system", Mode::system}}) {
            auto *button = choice->findChild<SquareButton *>(QString::fromLatin1(name));
            QVERIFY2(button, name);
            const QImage image = button->grab().toImage();
            const QColor fill = image.pixelColor(3, image.height() / 2);
            const QRgb expected = mode == chosen ? scheme.onPrimaryContainer : scheme.secondaryContainer;
            QVERIFY2(near(fill, expected), qPrintable(QString::fromLatin1(name) + u' ' + fill.name()));
        }
    }

private Q_SLOTS:
    void init()
    {
        QStandardPaths::setTestModeEnabled(true);
        _dir = std::make_unique<QTemporaryDir>();
        qputenv("VMK_DOCUMENTS_DIR", _dir->path().toUtf8());
        DependencyContainer::instance().clear();
        SessionManager::resetInstance();
        KeyValueStore::resetAll();
        _server = std::make_unique<SampleServer>();
        QVERIFY2(_server->isRunning(), qPrintable(_server->errorString()));
        _server->useForApp();
        Connectivity::instance()->setTestResults({ConnectivityResult::ethernet});
        auto &container = DependencyContainer::instance();
        container.put(std::make_unique<AppDatabase>(DatabaseConnection::forFile(_dir->filePath(QStringLiteral("app.db")))));
        container.lazyPut<SyncController>([] { return new SyncController; });
        runTask(CopticCalendarHelper::instance().init());
        runTask(KeyValueStore::open(QStringLiteral("preferences")));
        KeyValueStore *appData = runTask(KeyValueStore::open(QStringLiteral("appData")));
        appData->write(QStringLiteral("isFirstLaunch"), false);
    }

    void cleanup()
    {
        DependencyContainer::instance().clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Connectivity::instance()->clearTestOverride();
        SessionManager::resetInstance();
        KeyValueStore::resetAll();
        Service::instance().clearConnectionCache();
        _server.reset();
        _dir.reset();
    }

    void screensFollowTheThemeAtStartAndOnEverySwitch_data()
    {
        QTest::addColumn<Mode>("start");
        QTest::addColumn<Mode>("other");
        QTest::newRow("starts light") << Mode::light << Mode::dark;
        QTest::newRow("starts dark") << Mode::dark << Mode::light;
    }
    void screensFollowTheThemeAtStartAndOnEverySwitch()
    {
        QFETCH(Mode, start);
        QFETCH(Mode, other);
        KeyValueStore::instance(QStringLiteral("preferences"))
            ->write(QStringLiteral("pref_theme"), PreferenceController::themeModeName(start));
        {
            MyApp app;
            app.resize(1000, 800);
            app.show();
            QVERIFY(QTest::qWaitForWindowExposed(&app));
            auto *home = qobject_cast<Home *>(app.navigator()->currentScreen());
            QVERIFY(home);
            QVERIFY(QTest::qWaitFor(
                [&] { return home->showsGrid() && !home->state()->syncController()->isSyncing(); }, downloadTimeout));
            auto *preferences = DependencyContainer::instance().find<PreferenceController>();

            verifyHome(home, schemeOf(start));
            preferences->setTheme(other);
            verifyHome(home, schemeOf(other));
            preferences->setTheme(start);
            verifyHome(home, schemeOf(start));

            QVERIFY(app.navigator()->pushNamed(QStringLiteral("/settings")));
            QWidget *settings = app.navigator()->currentScreen();
            verifyThemeButtons(settings, start);
            preferences->setTheme(other);
            verifyThemeButtons(settings, other);
            preferences->setTheme(start);
            verifyThemeButtons(settings, start);
            // The screen below followed too while it was covered.
            app.navigator()->back();
            preferences->setTheme(other);
            verifyHome(home, schemeOf(other));

            // Work the screen started goes on in the sync controller (a count check of
            // the last refresh); the database must outlive it.
            QPointer<SyncController> sync = home->state()->syncController();
            QTRY_VERIFY_WITH_TIMEOUT(!sync || !sync->isSyncing(), downloadTimeout);
            QTest::qWait(300);
        }
    }
};

QTEST_MAIN(TestScreenThemes)
#include "tst_screen_themes.moc"

/*
 * Tests AppNavigator in four areas: matching names against the app's route table, releasing what a
 * route's builder registered when the route is popped, deleting screens only after their back
 * control's click returns, and the snack bar's text, holds and height. Each test builds its own
 * navigator, and init empties the shared DependencyContainer before every test function so that
 * registrations do not carry over. Tests that click back controls also make their navigator the
 * current one through Navigation::setCurrent and clear it again at the end.
 */
#include "book_viewer/reader_fixture.h"
#include "platform/dependency_container.h"
#include "ui/core/navigator.h"
#include "ui/routes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QLabel>
#include <QTest>

#include <memory>

namespace {
// Counts destructions in a static counter, so a test can see when the container lets go of the
// object; the counter is shared across tests, so each test resets it before use.
struct RouteObject
{
    ~RouteObject() { ++deleted; }
    static inline int deleted = 0;
};

// Appends "push name" or "pop name" for each observer callback, which gives the exact order of
// route events that routesOwnWhatTheyCreate compares against.
struct Recorder : RouteObserver
{
    QStringList log;
    void didPush(const RouteState &route, const RouteState *) override { log << "push " + route.name; }
    void didPop(const RouteState &route, const RouteState *) override { log << "pop " + route.name; }
};
}

class TestNavigator : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init before each test function, so every test starts with no registered
    // objects.
    void init() { DependencyContainer::instance().clear(); }

    void matchesTheRouteTable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("bookSlug");
        QTest::addColumn<QString>("sectionSlug");
        QTest::addColumn<QString>("lineID");
        QTest::newRow("home") << "/" << "/" << "" << "" << "";
        QTest::newRow("tour") << "/introduction" << "/introduction" << "" << "" << "";
        QTest::newRow("reader alone") << "/book" << "/book" << "" << "" << "";
        QTest::newRow("book and section") << "/book/12-Holy-Pascha/3-Prime" << "/book/:bookSlug/:sectionSlug"
                                          << "12-Holy-Pascha" << "3-Prime" << "";
        // The query after "?" is split off before the path is matched, so this name matches the
        // one-slug pattern and lineID lands in the query, not in the parameters.
        QTest::newRow("book only with line") << "/book/12-Holy-Pascha?lineID=40" << "/book/:bookSlug"
                                             << "12-Holy-Pascha" << "" << "40";
        QTest::newRow("section with line") << "/book/12/3?lineID=7" << "/book/:bookSlug/:sectionSlug" << "12" << "3" << "7";
        QTest::newRow("forgot password") << "/forgotPassword" << "/forgotPassword" << "" << "" << "";
    }
    void matchesTheRouteTable()
    {
        QFETCH(QString, name);
        QFETCH(QString, pattern);
        QFETCH(QString, bookSlug);
        QFETCH(QString, sectionSlug);
        QFETCH(QString, lineID);
        const auto state = AppNavigator::match(routes(), name);
        QVERIFY(state);
        QCOMPARE(state->pattern, pattern);
        // An absent key gives an empty QString from value(), which is why rows without slugs
        // expect "".
        QCOMPARE(state->parameters.value("bookSlug"), bookSlug);
        QCOMPARE(state->parameters.value("sectionSlug"), sectionSlug);
        QCOMPARE(state->query.value("lineID"), lineID);
    }

    void refusesNamesOutsideTheTable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown") << "/nowhere";
        // Four segments after the root, one more than the deepest pattern has.
        QTest::newRow("too deep") << "/book/1/2/3";
        QTest::newRow("absolute url") << "https://example.org/book/1";
        QTest::newRow("relative") << "book/1";
        QTest::newRow("empty") << "";
    }
    void refusesNamesOutsideTheTable()
    {
        QFETCH(QString, name);
        QVERIFY(!AppNavigator::match(routes(), name));
    }

    void routesOwnWhatTheyCreate()
    {
        auto &container = DependencyContainer::instance();
        // The child is named "book" but is reached as "/book", as the pushes below show; its
        // builder registers a RouteObject while it builds, so the route is tied to that
        // registration.
        QList<RouteDefinition> table = {
            {"/", [](const RouteState &s) -> QWidget * { Q_UNUSED(s); return new QWidget; },
             {{"book", [](const RouteState &s) -> QWidget * {
                   DependencyContainer::instance().put(std::make_unique<RouteObject>());
                   Q_UNUSED(s); return new QWidget;
               }, {}}}}};
        AppNavigator navigator(table);
        auto recorder = std::make_shared<Recorder>();
        navigator.addObserver(recorder);
        // Reset only after construction, so only deletions caused by the pushes and pops below are
        // counted.
        RouteObject::deleted = 0;

        QVERIFY(navigator.pushNamed("/"));
        QVERIFY(navigator.pushNamed("/book"));
        QVERIFY(container.isRegistered<RouteObject>());
        QCOMPARE(navigator.currentRouteName(), QString("/book"));
        // A failed push leaves the stack as it was, still two deep.
        QVERIFY(!navigator.pushNamed("/missing"));
        QCOMPARE(navigator.depth(), 2);

        // Popping "/book" both destroys its RouteObject (count 1) and removes its registration.
        navigator.back();
        QCOMPARE(RouteObject::deleted, 1);
        QVERIFY(!container.isRegistered<RouteObject>());
        QCOMPARE(navigator.currentRouteName(), QString("/"));

        // Each visit builds a new screen and a new object.
        navigator.pushNamed("/book");
        // offAllNamed pops every route and then pushes "/": the log shows "pop /book", "pop /",
        // "push /", and the second RouteObject brings the count to 2.
        QVERIFY(navigator.offAllNamed("/"));
        QCOMPARE(RouteObject::deleted, 2);
        QCOMPARE(navigator.depth(), 1);
        QCOMPARE(recorder->log, QStringList({"push /", "push /book", "pop /book", "push /book", "pop /book", "pop /", "push /"}));
        navigator.back(); // the last route stays
        QCOMPARE(navigator.depth(), 1);
    }

    // Every back control takes its screen off the stack in its own click; the
    // screen, with the control among its children, goes only once the click has
    // returned (the sanitizer build sees any read of a freed control).
    void backControlsLeaveTheirScreenAfterTheClick_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("control");
        QTest::newRow("settings") << "/settings" << "back";
        QTest::newRow("sign in") << "/signIn" << "back";
        QTest::newRow("sign up") << "/signUp" << "back";
        QTest::newRow("password reset") << "/forgotPassword" << "back";
        // A slug with no stored book still opens a reader, whose back control is named
        // "appBarBack" rather than "back".
        QTest::newRow("reader of a book not stored") << "/book/4040-none" << "appBarBack";
    }
    void backControlsLeaveTheirScreenAfterTheClick()
    {
        QFETCH(QString, route);
        QFETCH(QString, control);
        ReaderFixture fixture;
        // The app's screens over a plain first route.
        QList<RouteDefinition> table = routes();
        // Only the first route is replaced; the route under test keeps its real builder.
        table.first().builder = [](const RouteState &) -> QWidget * { return new QWidget; };
        AppNavigator navigator(table);
        Navigation::setCurrent(&navigator);
        navigator.resize(900, 700);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        QVERIFY(navigator.pushNamed("/"));
        QVERIFY(navigator.pushNamed(route));
        // QPointer turns null once the widget is destroyed, which tells deletion apart from mere
        // hiding.
        const QPointer<QWidget> screen = navigator.currentScreen();
        QAbstractButton *back = nullptr;
        // Retried until it holds, because the control may not be visible right after the push;
        // findChildren matches on objectName, and the last visible match is kept.
        QTRY_VERIFY([&] {
            for (QAbstractButton *button : screen->findChildren<QAbstractButton *>(control)) {
                if (button->isVisible())
                    back = button;
            }
            return back != nullptr;
        }());
        QTest::mouseClick(back, Qt::LeftButton);
        // The route has changed by the time the click returns, yet the screen still exists, only
        // hidden; it is destroyed later, once the event loop runs, which QTRY_VERIFY waits for.
        QCOMPARE(navigator.currentRouteName(), QStringLiteral("/"));
        QVERIFY(screen);
        QVERIFY(!screen->isVisible());
        QTRY_VERIFY(screen.isNull());
        QCOMPARE(navigator.depth(), 1);
        Navigation::setCurrent(nullptr);
    }

    void snackbarShowsOverTheRoute()
    {
        AppNavigator navigator(routes());
        navigator.resize(800, 600);
        navigator.show();
        navigator.pushNamed("/");
        // The message contains "<1>" on purpose: the bar must show it escaped as "&lt;1&gt;", not
        // read it as markup.
        navigator.showSnackbar("Download complete", "The book <1> is ready");
        auto *bar = navigator.findChild<QLabel *>("snackbar");
        QVERIFY(bar && bar->isVisible());
        QVERIFY(bar->text().contains("&lt;1&gt;"));
    }

    // A held title stays back, also under two holds until both have gone; other
    // titles show meanwhile.
    void heldSnackbarStaysBack()
    {
        AppNavigator navigator(routes());
        navigator.resize(800, 600);
        navigator.show();
        navigator.pushNamed("/");
        auto *bar = navigator.findChild<QLabel *>("snackbar");
        // The first hold lives past the block, and the second ends with the block; a title shows
        // only once no hold on it remains.
        auto first = std::make_unique<Navigation::SnackbarHold>("Error Downloading Book");
        {
            const Navigation::SnackbarHold second("Error Downloading Book");
            navigator.showSnackbar("Error Downloading Book", "");
            QVERIFY(!bar->isVisible());
        }
        // The second hold is gone, but the first still keeps this title back.
        navigator.showSnackbar("Error Downloading Book", "");
        QVERIFY(!bar->isVisible());
        navigator.showSnackbar("Download complete", "");
        QVERIFY(bar->isVisible());
        QVERIFY(bar->text().contains("Download complete"));
        // Releasing the last hold lets the same title show at once.
        first.reset();
        navigator.showSnackbar("Error Downloading Book", "");
        QVERIFY(bar->text().contains("Error Downloading Book"));
    }

    // A snack bar is as tall as its lines in the font that draws them: a title
    // alone is one line (it had an empty one below it), and in the Urdu interface
    // a Latin text takes Latin lines, not Nastaliq ones.
    void snackbarIsSizedByItsText_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("drawnIn");
        QTest::addColumn<int>("lines");
        QTest::newRow("latin title") << "Download complete" << "" << "Noto Serif" << 1;
        // The _qs suffix makes QString literals from the Urdu text.
        QTest::newRow("urdu title") << u"ڈاؤن لوڈ مکمل ہو گیا"_qs << "" << "Noto Nastaliq Urdu" << 1;
        QTest::newRow("urdu title and message") << u"کامیابی"_qs << u"لنک کلپ بورڈ پر کاپی ہو گیا"_qs
                                                << "Noto Nastaliq Urdu" << 2;
        QTest::newRow("latin message") << "" << "Link copied to clipboard" << "Noto Serif" << 1;
    }

    void snackbarIsSizedByItsText()
    {
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, drawnIn);
        QFETCH(int, lines);
        AppNavigator navigator(routes());
        QFont interface;
        // Nastaliq comes first with Noto Serif behind it, as in the Urdu interface; drawnIn names
        // the one family the row's text is expected to be drawn in.
        interface.setFamilies({"Noto Nastaliq Urdu", "Noto Serif"});
        interface.setPixelSize(16);
        navigator.setFont(interface);
        navigator.resize(520, 600);
        navigator.show();
        navigator.pushNamed("/");
        navigator.showSnackbar(title, message);
        auto *bar = navigator.findChild<QLabel *>("snackbar");
        QVERIFY(bar && bar->isVisible());
        QFont drawn = interface;
        drawn.setFamilies({drawnIn});
        // The expected height is the line count times the line spacing of that one family, plus a
        // margin above and below. For example, two lines at a spacing of 30 with a margin of 8
        // give 60 + 16 = 76, so the bar must measure 76 to 84.
        const int text = lines * QFontMetrics(drawn).lineSpacing();
        const int frame = 2 * bar->margin();
        QVERIFY2(bar->height() >= text + frame && bar->height() <= text + frame + 8,
                 qPrintable(QString("%1 for %2 lines of %3").arg(bar->height()).arg(lines).arg(text / lines)));
    }
};

// Builds the application object and runs every private slot; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"

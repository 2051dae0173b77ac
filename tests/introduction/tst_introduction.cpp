// The first-launch tour: its pages, the pager's controls and dots, the choice of
// the interface's language on the first page, and how the tour ends.

#include "common/coro_test.h"
#include "controllers/preference_controller.h"
#include "controllers/sync_controller.h"
#include "database/app_database.h"
#include "database/connection/database_connection.h"
#include "i18n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "models/language.h"
#include "platform/dependency_container.h"
#include "platform/key_value_store.h"
#include "platform/navigation.h"
#include "ui/core/button_text.h"
#include "ui/core/app_theme.h"
#include "ui/core/navigator.h"
#include "ui/introduction/introduction_screens.h"
#include "ui/introduction/page_dots.h"
#include "ui/introduction/tour_button.h"
#include "ui/introduction/web_app_text.h"
#include "ui/report/url_launcher.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// Builds the route table the test navigator uses. The root "/" makes a plain label named "Home",
// and "introduction" is nested under it, so "/introduction" stacks the tour above home.
// leavingTheTour relies on that object name and on that nesting when it checks the depth after
// leaving.
QList<RouteDefinition> tourRoutes()
{
    return {RouteDefinition{QStringLiteral("/"),
                            [](const RouteState &) -> QWidget * {
                                auto *home = new QLabel(QStringLiteral("home"));
                                home->setObjectName(QStringLiteral("Home"));
                                return home;
                            },
                            {RouteDefinition{QStringLiteral("introduction"), createIntroductionScreens, {}}}}};
}

// The width of what a widget draws inside margin: the columns holding a pixel far
// from the colour the row starts with.
int inkWidth(const QImage &image, int margin)
{
    // -1 in both ends means no ink yet. The ground is sampled again at the margin column of each
    // row, so a row's own background never counts. A pixel is ink when its summed channel
    // difference exceeds 150. For example, 60 in each channel gives 180 and counts, while an
    // anti-aliased edge at 40 each gives 120 and is ignored.
    int left = -1;
    int right = -1;
    for (int y = margin; y < image.height() - margin; ++y) {
        const QColor ground = image.pixelColor(margin, y);
        for (int x = margin; x < image.width() - margin; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green())
                    + std::abs(c.blue() - ground.blue()) > 150) {
                left = left < 0 ? x : std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    // With ink found first at column 10 and last at column 57, the width is 48. With no ink it is
    // 0.
    return left < 0 ? 0 : right - left + 1;
}

// The box around the pixels of an image that differ from its ground colour (or,
// for a picture of its own, that are not transparent).
QRect inkBox(const QImage &image, std::optional<QColor> ground)
{
    // A default QRect is null, and uniting it with the first 1x1 rect yields that rect. An image
    // with no ink therefore returns an invalid box, which picturesFitTheSmallestWindow checks with
    // isValid.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The threshold is 40 here, much lower than inkWidth's 150, so faint edges of a
            // picture still widen its box. Without a ground colour, opacity decides instead.
            const bool ink = ground ? std::abs(c.red() - ground->red()) + std::abs(c.green() - ground->green())
                    + std::abs(c.blue() - ground->blue()) > 40
                                    : c.alpha() > 40;
            if (ink)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

// What a text button or menu entry draws from a text: its image and the font it
// draws the text with.
using DrawnText = std::function<std::pair<QImage, QFont>(const QString &text)>;

// findChild returns nullptr when no button has that name, and callers use the result without
// checking.
TourButton *button(QWidget *tour, const char *name)
{
    return tour->findChild<TourButton *>(QString::fromLatin1(name));
}

} // namespace

// Each test slot runs between init and cleanup. Together they rebuild the stores, the dependency
// container and the navigator, so no test sees another test's preferences, routes or registered
// controllers.
class TestIntroduction : public QObject
{
    Q_OBJECT

private:
    // The temporary directory holds the documents folder named in the environment. It is released
    // last in cleanup, after the stores opened inside it.
    std::unique_ptr<QTemporaryDir> _dir;
    // The navigator owns the window and its screens. Navigation::setCurrent points at it, so
    // cleanup unsets that pointer before destroying it.
    std::unique_ptr<AppNavigator> _navigator;

    // The controller is looked up on every call. After the container is cleared this may find
    // nothing, which is why cleanup asks isRegistered first.
    PreferenceController *preferences() { return DependencyContainer::instance().find<PreferenceController>(); }

    // The window is resized before it is shown, so the tour first lays out at that width; the dot
    // size depends on it. The default 800 falls in the 601 to 900 band of
    // dotSizeFollowsWindowWidth. Returns nullptr if the push fails or the top screen is not the
    // tour.
    IntroductionScreens *showTour(int width = 800)
    {
        _navigator->resize(width, 600);
        _navigator->show();
        if (!_navigator->pushNamed(QStringLiteral("/introduction")))
            return nullptr;
        return qobject_cast<IntroductionScreens *>(_navigator->currentScreen());
    }

    static void waitUntilSettled(IntroductionScreens *tour)
    {
        // Polls while processing events, so the page animation's timers keep running, and fails
        // after 2000 ms.
        QTRY_VERIFY_WITH_TIMEOUT(!tour->isMoving(), 2000);
    }

private Q_SLOTS:
    void init()
    {
        // The environment and path mode are set before the stores or controllers are created.
        QStandardPaths::setTestModeEnabled(true);
        _dir = std::make_unique<QTemporaryDir>();
        qputenv("VMK_DOCUMENTS_DIR", _dir->path().toUtf8());
        // Given without a scheme on purpose: pagesInOrder checks that the tour offers it over
        // https.
        qputenv("VMK_WEB_BASE_ADDRESS", "web.example.org/app");
        DependencyContainer::instance().clear();
        KeyValueStore::resetAll();
        // runTask hands back each open's result, so both stores are open before
        // PreferenceController is registered.
        runTask(KeyValueStore::open(QStringLiteral("appData")));
        runTask(KeyValueStore::open(QStringLiteral("preferences")));
        DependencyContainer::instance().put(std::make_unique<PreferenceController>());
        _navigator = std::make_unique<AppNavigator>(tourRoutes());
        Navigation::setCurrent(_navigator.get());
    }

    void cleanup()
    {
        // Drops the URL handler, since pagesInOrder's handler captures a local list by reference
        // that is gone after the test.
        UrlLauncher::setHandler({});
        if (DependencyContainer::instance().isRegistered<PreferenceController>())
            preferences()->setMainLang(Language::defined(LANGUAGES::en));
        Navigation::setCurrent(nullptr);
        _navigator.reset();
        DependencyContainer::instance().clear();
        // Flushes objects queued for deferred deletion by the navigator and container teardown
        // before the stores behind them are reset.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KeyValueStore::resetAll();
        _dir.reset();
    }

    void pagesInOrder()
    {
        IntroductionScreens *tour = showTour();
        QVERIFY(tour);
        const AppLocalizations &texts = AppLocalizations::of(tour);
        // The titles follow page order. Page object names run from introductionPage1, while
        // currentPage counts from 0.
        const QStringList titles = {texts.languageSelect(), texts.crossPlatform(),       texts.cloudSync(),
                                    texts.multilingualSupport(), texts.transliteration(), texts.reportAnIssue(),
                                    texts.webApplication()};
        QCOMPARE(tour->currentPage(), 0);
        for (int i = 0; i < IntroductionScreens::pageCount; ++i) {
            QWidget *page = tour->findChild<QWidget *>(QStringLiteral("introductionPage%1").arg(i + 1));
            QVERIFY2(page, qPrintable(QString::number(i + 1)));
            QCOMPARE(page->findChild<QLabel *>(QStringLiteral("pageTitle"))->text(), titles[i]);
            // Every picture is built in; none may be missing.
            QVERIFY(!page->findChild<QLabel *>(QStringLiteral("pageImage"))->pixmap().isNull());
        }
        QCOMPARE(tour->findChild<QWidget *>("introductionPage2")->findChild<QLabel *>("pageBody")->text(),
                 texts.crossPlatformBody());
        QVERIFY(tour->findChild<QWidget *>("introductionPage1")->findChild<QComboBox *>("mainLanguageChoices"));
        // The web edition's address, given without a scheme, is offered over https.
        auto *web = tour->findChild<WebAppText *>();
        QVERIFY(web->text().contains(QStringLiteral("https://web.example.org/app")));
        // The handler records each URL and reports success, so no browser is opened.
        QList<QUrl> opened;
        UrlLauncher::setHandler([&opened](const QUrl &url) {
            opened << url;
            return true;
        });
        // Emitting the signal runs the tour's link handling without having to find the link's
        // position inside the text.
        Q_EMIT web->linkActivated(QStringLiteral("https://web.example.org/app"));
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://web.example.org/app"))});
    }

    // In the smallest window the pictures are shown whole, scaled to their box:
    // drawn at their own size they lost their top and bottom.
    void picturesFitTheSmallestWindow()
    {
        // Clears the minimum size so the window can shrink to 400 by 400. QTRY_COMPARE then waits
        // for the tour to follow the resize.
        _navigator->setMinimumSize(0, 0);
        IntroductionScreens *tour = showTour(400);
        _navigator->resize(400, 400);
        QTRY_COMPARE(tour->size(), QSize(400, 400));
        const QColor ground = QColor::fromRgba(AppTheme::current().surface);
        int cut = 0;
        for (int i = 0; i < IntroductionScreens::pageCount; ++i) {
            tour->animateToPage(i);
            waitUntilSettled(tour);
            QWidget *page = tour->findChild<QWidget *>(QStringLiteral("introductionPage%1").arg(i + 1));
            auto *image = page->findChild<QLabel *>(QStringLiteral("pageImage"));
            const QImage picture = image->pixmap().toImage();
            // A label shorter than its pixmap means the picture had to be scaled down on this
            // page.
            cut += image->height() < picture.height() ? 1 : 0;
            // own is the picture's opaque extent, and drawn is what actually appears against the
            // surface colour in the grabbed label area.
            const QRect own = inkBox(picture, std::nullopt);
            const QImage shown = tour->grab(QRect(image->mapTo(tour, QPoint()), image->size())).toImage();
            const QRect drawn = inkBox(shown, ground);
            QVERIFY2(drawn.isValid(), qPrintable(QString::number(i + 1)));
            // The same picture, only smaller: its proportions stay.
            const qreal ownRatio = qreal(own.width()) / own.height();
            const qreal drawnRatio = qreal(drawn.width()) / drawn.height();
            // Allows 6% drift from rounding. For example, a 300x200 picture (ratio 1.5) drawn at
            // 150x101 (ratio 1.485) is off by 1% and passes.
            QVERIFY2(std::abs(drawnRatio / ownRatio - 1) < 0.06,
                     qPrintable(QStringLiteral("page %1: %2 against %3").arg(i + 1).arg(drawnRatio).arg(ownRatio)));
            // Ink away from the first and last rows shows nothing was clipped at the top or
            // bottom.
            QVERIFY(drawn.top() > 0 && drawn.bottom() < shown.height() - 1);
        }
        // The window really was too small for them.
        QVERIFY(cut > 0);
    }

    void nextDotsAndLastPage()
    {
        IntroductionScreens *tour = showTour();
        TourButton *next = button(tour, "nextButton");
        TourButton *skip = button(tour, "skipButton");
        TourButton *done = button(tour, "doneButton");
        // On the first page Next and Skip show and Done is hidden.
        QVERIFY(next->isVisible() && skip->isVisible() && !done->isVisible());

        next->click();
        // currentPage changes at once, while isMoving stays true until the slide ends.
        QCOMPARE(tour->currentPage(), 1);
        QVERIFY(tour->isMoving());
        // A second press while the pages move does nothing.
        next->click();
        QCOMPARE(tour->currentPage(), 1);
        waitUntilSettled(tour);
        next->click();
        QCOMPARE(tour->currentPage(), 2);
        waitUntilSettled(tour);

        auto *dots = tour->findChild<PageDots *>();
        QCOMPARE(dots->current(), 2);
        // Dot 6 is the last page, introductionPage7. A dot tap moves there directly, skipping
        // pages 4 to 6.
        QTest::mouseClick(dots, Qt::LeftButton, {}, dots->dotRect(6).center());
        QCOMPARE(tour->currentPage(), 6);
        waitUntilSettled(tour);
        QVERIFY(!skip->isVisible());
        QVERIFY(!next->isVisible());
        QVERIFY(done->isVisible());
        QVERIFY(tour->findChild<QWidget *>("introductionPage7")->isVisible());
        QVERIFY(!tour->findChild<QWidget *>("introductionPage3")->isVisible());
        // After settling, the last page alone fills the pager at x 0, and the page it left is
        // hidden.
        QCOMPARE(tour->findChild<QWidget *>("introductionPage7")->x(), 0);

        // Going back a page brings Skip and Next back.
        QTest::mouseClick(dots, Qt::LeftButton, {}, dots->dotRect(5).center());
        // Checked without waiting, so the buttons follow currentPage, not the end of the
        // animation.
        QVERIFY(skip->isVisible() && next->isVisible() && !done->isVisible());
    }

    void swipeTurnsThePage()
    {
        IntroductionScreens *tour = showTour();
        QWidget *pager = tour->findChild<QWidget *>(QStringLiteral("introductionPager"));
        // The press and release use pager coordinates. A 300-pixel leftward drag across the
        // 800-wide window turns the page.
        const int y = pager->height() / 3;
        QTest::mousePress(pager, Qt::LeftButton, {}, QPoint(600, y));
        // The move is built by hand so that it carries the held left button in its buttons state.
        QMouseEvent move(QEvent::MouseMove, QPointF(300, y), pager->mapToGlobal(QPointF(300, y)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pager, &move);
        QTest::mouseRelease(pager, Qt::LeftButton, {}, QPoint(300, y));
        QCOMPARE(tour->currentPage(), 1);
        waitUntilSettled(tour);
        // A small drag springs back.
        QTest::mousePress(pager, Qt::LeftButton, {}, QPoint(400, y));
        // A 20-pixel drag leaves the page at 1.
        QMouseEvent nudge(QEvent::MouseMove, QPointF(380, y), pager->mapToGlobal(QPointF(380, y)), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pager, &nudge);
        QTest::mouseRelease(pager, Qt::LeftButton, {}, QPoint(380, y));
        QCOMPARE(tour->currentPage(), 1);
    }

    void rightToLeftPagesComeFromTheLeft()
    {
        IntroductionScreens *tour = showTour();
        // Only the tour's own direction is flipped here, after it was built left to right.
        tour->setLayoutDirection(Qt::RightToLeft);
        tour->animateToPage(1);
        waitUntilSettled(tour);
        QWidget *pager = tour->findChild<QWidget *>(QStringLiteral("introductionPager"));
        QCOMPARE(tour->findChild<QWidget *>("introductionPage2")->x(), 0);
        tour->animateToPage(2);
        // QTRY waits until page 3 appears mid-slide, so its x is read before the animation
        // finishes.
        QTRY_VERIFY(tour->findChild<QWidget *>("introductionPage3")->isVisible());
        // On its way in from the left.
        QVERIFY(tour->findChild<QWidget *>("introductionPage3")->x() < 0);
        waitUntilSettled(tour);
        QCOMPARE(tour->findChild<QWidget *>("introductionPage3")->x(), 0);
        // Once settled it fills the pager exactly.
        QCOMPARE(tour->findChild<QWidget *>("introductionPage3")->width(), pager->width());
    }

    void dotSizeFollowsWindowWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // Bands taken from these rows: 400 gives 6; 500 up to and including 600 give 12; 601 up to
        // and including 900 give 14; 1200 gives 16. The exact 600 and 900 rows pin the band edges.
        QTest::newRow("narrow 400") << 400 << 6;
        QTest::newRow("500") << 500 << 12;
        QTest::newRow("exactly 600") << 600 << 12;
        QTest::newRow("601") << 601 << 14;
        QTest::newRow("exactly 900") << 900 << 14;
        QTest::newRow("wide 1200") << 1200 << 16;
    }
    void dotSizeFollowsWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        IntroductionScreens *tour = showTour(width);
        QCOMPARE(tour->window()->width(), width);
        auto *dots = tour->findChild<PageDots *>();
        // Dot 0 is the current page, since the tour starts there, and is drawn as a pill twice as
        // wide as high. At 800 pixels that is 28x14, and the other dots are 14x14.
        QCOMPARE(dots->dotRect(0).size(), QSize(2 * height, height));
        QCOMPARE(dots->dotRect(1).size(), QSize(height, height));
        // Five pixels either side of every dot.
        QCOMPARE(dots->dotRect(1).left() - dots->dotRect(0).right() - 1, 10);
    }

    void dotsRunWithThePages_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<bool>("dark");
        QTest::newRow("left to right, light") << Qt::LeftToRight << false;
        QTest::newRow("right to left, light") << Qt::RightToLeft << false;
        QTest::newRow("right to left, dark") << Qt::RightToLeft << true;
    }
    void dotsRunWithThePages()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(bool, dark);
        const AppTheme::ColorScheme &scheme = dark ? AppTheme::darkColorScheme() : AppTheme::lightColorScheme();
        // Theme and application direction are applied before the tour is built, and are restored
        // at the end.
        AppTheme::apply(scheme);
        QApplication::setLayoutDirection(direction);
        IntroductionScreens *tour = showTour(1000);
        auto *dots = tour->findChild<PageDots *>();
        tour->animateToPage(2);
        QTRY_VERIFY(!tour->isMoving());
        // The first page's dot stands where the pages start: the right, right to left.
        const bool rtl = direction == Qt::RightToLeft;
        QVERIFY(rtl ? dots->dotRect(0).left() > dots->dotRect(6).right() : dots->dotRect(0).right() < dots->dotRect(6).left());
        QVERIFY(rtl ? dots->dotRect(1).right() < dots->dotRect(0).left() : dots->dotRect(1).left() > dots->dotRect(0).right());
        // What is drawn: the current pill in the primary container colour, where its
        // rectangle says, and a tap there asks for that page.
        const QImage image = dots->grab().toImage();
        const QRect current = dots->dotRect(2);
        QCOMPARE(current.width(), 2 * current.height());
        // Samples the pill's centre, which must be the scheme's primary container colour, while a
        // dot that is not current is plain gray.
        QCOMPARE(image.pixelColor(current.center()).rgb(), QColor::fromRgba(scheme.primaryContainer).rgb());
        QCOMPARE(image.pixelColor(dots->dotRect(0).center()).rgb(), QColor(Qt::gray).rgb());
        QTest::mouseClick(dots, Qt::LeftButton, {}, dots->dotRect(5).center());
        QCOMPARE(tour->currentPage(), 5);
        // The link of the last page stays in the primary colour: readable text.
        auto *web = tour->findChild<WebAppText *>();
        // QColor::name gives "#rrggbb", so the link's colour must appear in that form inside the
        // label's text.
        QVERIFY(web->text().contains(QColor::fromRgba(scheme.primary).name()));
        QApplication::setLayoutDirection(Qt::LeftToRight);
        AppTheme::apply(AppTheme::lightColorScheme());
    }

    void choosingArabicSwitchesTheTour()
    {
        IntroductionScreens *tour = showTour();
        const QString englishNext = button(tour, "nextButton")->text();
        auto *choices = tour->findChild<QComboBox *>(QStringLiteral("mainLanguageChoices"));
        QCOMPARE(choices->currentData().toString(), QStringLiteral("en"));
        const int arabic = choices->findData(QStringLiteral("ar"));
        QVERIFY(arabic >= 0);
        // setCurrentIndex alone does not emit activated, which Qt only sends for user choices, so
        // the signal is emitted by hand.
        choices->setCurrentIndex(arabic);
        Q_EMIT choices->activated(arabic);

        QCOMPARE(preferences()->mainLanguage().iso(), QStringLiteral("ar"));
        // The same tour widget is asked again, so the buttons and page titles must have been
        // retranslated in place.
        const AppLocalizations &arabicTexts = AppLocalizations::of(tour);
        QCOMPARE(arabicTexts.localeName, QStringLiteral("ar"));
        QVERIFY(arabicTexts.next() != englishNext);
        QCOMPARE(button(tour, "nextButton")->text(), arabicTexts.next());
        QCOMPARE(button(tour, "skipButton")->text(), arabicTexts.skip());
        QCOMPARE(button(tour, "doneButton")->text(), arabicTexts.done());
        QCOMPARE(tour->findChild<QWidget *>("introductionPage1")->findChild<QLabel *>("pageTitle")->text(),
                 arabicTexts.languageSelect());
        // Stored, so the next start keeps it.
        QCOMPARE(KeyValueStore::instance(QStringLiteral("preferences"))->read(QStringLiteral("pref_main_language")).toString(),
                 QStringLiteral("ar"));
    }

    void leavingTheTour_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("button");
        // Page indexes count from 0: index 2 is the third page, and index 6 is the last, where
        // only Done shows.
        QTest::newRow("skip on page 3") << 2 << "skipButton";
        QTest::newRow("done on page 7") << 6 << "doneButton";
    }
    void leavingTheTour()
    {
        QFETCH(int, page);
        QFETCH(QString, button);
        // As after the application reset, which drops the controller with every route.
        QVERIFY(!DependencyContainer::instance().isRegistered<SyncController>());
        IntroductionScreens *tour = showTour();
        tour->animateToPage(page);
        waitUntilSettled(tour);
        tour->findChild<TourButton *>(button)->click();

        KeyValueStore *appData = KeyValueStore::instance(QStringLiteral("appData"));
        // Leaving writes isFirstLaunch as false, registers a SyncController and pops back to "/".
        QCOMPARE(appData->read(QStringLiteral("isFirstLaunch")), QJsonValue(false));
        QVERIFY(DependencyContainer::instance().isRegistered<SyncController>());
        QCOMPARE(_navigator->currentRouteName(), QStringLiteral("/"));
        QCOMPARE(_navigator->currentScreen()->objectName(), QStringLiteral("Home"));
        // The tour stays below the home screen.
        QCOMPARE(_navigator->depth(), 2);
        // The home screen can make its controller again.
        DependencyContainer::instance().put(
            std::make_unique<AppDatabase>(DatabaseConnection::forFile(_dir->filePath(QStringLiteral("app.db")))));
        QVERIFY(DependencyContainer::instance().find<SyncController>());

        // A restart reads it back from the file.
        runTask(appData->flush());
        KeyValueStore::resetAll();
        appData = runTask(KeyValueStore::open(QStringLiteral("appData")));
        QCOMPARE(appData->read(QStringLiteral("isFirstLaunch")), QJsonValue(false));
    }

    void ampersandsShowInButtonsAndMenus_data()
    {
        QTest::addColumn<DrawnText>("draw");
        QTest::addColumn<int>("margin");
        QTest::newRow("tour button") << DrawnText([](const QString &text) {
            // Draws with the fitted pixel size and DemiBold weight, so the expected width is
            // measured in the font the tour button really uses.
            TourButton tourButton;
            tourButton.setText(text);
            tourButton.resize(400, tourButton.sizeHint().height());
            QFont font = tourButton.font();
            font.setPixelSize(tourButton.fittedFontSize());
            font.setWeight(QFont::DemiBold);
            return std::pair{tourButton.grab().toImage(), font};
        }) << 4;
        QTest::newRow("push button") << DrawnText([](const QString &text) {
            QPushButton pushButton(text);
            pushButton.resize(400, 40);
            return std::pair{pushButton.grab().toImage(), pushButton.font()};
        }) << 6;
        QTest::newRow("menu entry") << DrawnText([](const QString &text) {
            QMenu menu;
            menu.addAction(text);
            menu.resize(menu.sizeHint());
            return std::pair{menu.grab().toImage(), menu.font()};
        }) << 4;
    }
    void ampersandsShowInButtonsAndMenus()
    {
        QFETCH(DrawnText, draw);
        QFETCH(int, margin);
        // Each "&" of the text drawn once: narrower without it, wider doubled.
        for (const QString &text : {QStringLiteral("Visibility & Colors"), QStringLiteral("R&D")}) {
            // buttonText prepares the label text, while expected is measured from the raw text
            // with a single "&". An ampersand taken as a shortcut marker would come out narrower;
            // a doubled one would come out wider.
            const auto [image, font] = draw(buttonText(text));
            const int expected = QFontMetrics(font).tightBoundingRect(text).width();
            const int drawn = inkWidth(image, margin);
            // Allows 3 pixels for differences between the font's tight bounds and how the text is
            // rendered.
            QVERIFY2(std::abs(drawn - expected) <= 3,
                     qPrintable(text + QStringLiteral(": drawn %1, expected %2").arg(drawn).arg(expected)));
        }
    }

    void buttonTextShrinksToFit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("fontSize");
        // 18 is the size when the text fits; 12 is the floor even when a 40-pixel button cannot
        // hold the text.
        QTest::newRow("short text, wide button") << "Next" << 200 << 18;
        QTest::newRow("long text wraps and shrinks") << "Weiter zur nächsten Seite bitte" << 110 << 12;
        QTest::newRow("never below 12") << "Überspringen Überspringen Überspringen" << 40 << 12;
    }
    void buttonTextShrinksToFit()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(int, fontSize);
        TourButton tourButton;
        tourButton.setText(text);
        // Only the width varies; the height is the button's own size hint.
        tourButton.resize(width, tourButton.sizeHint().height());
        QCOMPARE(tourButton.fittedFontSize(), fontSize);
    }

    void doneWaitsForThePager()
    {
        IntroductionScreens *tour = showTour();
        tour->animateToPage(6);
        // A Done press during the slide is ignored, so the route stays "/introduction" until the
        // pager settles.
        QVERIFY(tour->isMoving());
        button(tour, "doneButton")->click();
        QCOMPARE(_navigator->currentRouteName(), QStringLiteral("/introduction"));
        waitUntilSettled(tour);
        button(tour, "doneButton")->click();
        QCOMPARE(_navigator->currentRouteName(), QStringLiteral("/"));
    }
};

// QTEST_MAIN creates the application and runs every private slot as a test. The moc include is
// required because this Q_OBJECT class is declared in the .cpp file.
QTEST_MAIN(TestIntroduction)
#include "tst_introduction.moc"

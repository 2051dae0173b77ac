// A book that is not stored is downloaded before it opens: the reader shows its
// spinner, follows the download, and then the book, against the real sample
// content server on loopback; a download that fails with nothing stored ends in
// the error view, from which the user can go back.

#include "common/coro_test.h"
#include "sync_test_environment.h"

#include "controllers/preference_controller.h"
#include "controllers/sync_controller.h"
#include "database/app_database.h"
#include "i18n/app_localizations.h"
#include "platform/dependency_container.h"
#include "platform/key_value_store.h"
#include "ui/book_viewer/book_list_view.h"
#include "ui/book_viewer/book_reader.h"
#include "ui/book_viewer/book_reader_state.h"
#include "ui/book_viewer/book_view.h"
#include "ui/core/circular_progress_indicator.h"
#include "ui/core/navigator.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace {
// Records where the reader's back button leads.
class BackRecorder final : public Navigation
{
public:
    bool pushNamed(const QString &) override { return false; }
    bool offAllNamed(const QString &name) override
    {
        replacedBy << name;
        return true;
    }
    void back() override {}
    QString currentRouteName() const override { return QString(); }
    void showSnackbar(const QString &, const QString &) override {}
    QStringList replacedBy;
};

// Preferences and a sync controller, with the catalogue downloading (no book yet).
SyncController *startWithTheCatalogue()
{
    runTask(KeyValueStore::open(QStringLiteral("preferences")));
    DependencyContainer::instance().put(std::make_unique<PreferenceController>());
    SyncController *sync = DependencyContainer::instance().put(std::make_unique<SyncController>());
    runTask(sync->syncBooks(runTask(sync->getBookSync())));
    return sync;
}
} // namespace

class TestBookReaderDownload : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { DependencyContainer::instance().clear(); }
    void missingBookDownloadsFirst();
    void failedDownloadShowsTheErrorView();
};

void TestBookReaderDownload::missingBookDownloadsFirst()
{
    SyncTestEnvironment env;
    QVERIFY2(env.isReady(), qPrintable(env.problem()));
    SyncController *sync = startWithTheCatalogue();
    QVERIFY(QTest::qWaitFor([sync] { return !sync->isSyncing(); }, 20000));
    QCOMPARE(env.count(QStringLiteral("book_contents"), QStringLiteral("book_id = 1")), 0);

    RouteState route;
    route.parameters.insert(QStringLiteral("bookSlug"), QStringLiteral("1-the-agpeya"));
    BookReader reader(route);
    bool sawDownload = false;
    bool sawProgressCircle = false;
    connect(reader.state(), &BookReaderState::changed, this, [&] {
        sawDownload = sawDownload || reader.state()->isDownloading;
        sawProgressCircle = sawProgressCircle || (reader.spinnerValue() && *reader.spinnerValue() > 0);
    });
    connect(sync, &SyncController::syncProgressChanged, this,
            [&] { sawProgressCircle = sawProgressCircle || (reader.spinnerValue() && *reader.spinnerValue() > 0); });
    reader.resize(900, 700);
    reader.show();
    QCOMPARE(reader.currentPage(), BookReader::Page::loading);
    // A spinner, which turns into a circle of the download's progress.
    const auto *ring = reader.findChild<CircularProgressIndicator *>(QStringLiteral("loadingSpinner"));
    QVERIFY(ring && ring->isVisible());
    QCOMPARE(ring->value(), std::nullopt);
    QVERIFY(QTest::qWaitFor([&] { return reader.currentPage() == BookReader::Page::content; }, 60000));
    QVERIFY(sawDownload);
    QVERIFY(sawProgressCircle);
    QVERIFY(env.count(QStringLiteral("book_contents"), QStringLiteral("book_id = 1")) > 0);
    QVERIFY(reader.bookView()->list()->count() > 0);
    QVERIFY(!reader.state()->isDownloading);
    // The queue's closing prunes and update count still use this test's database.
    QVERIFY(QTest::qWaitFor([sync] { return !sync->isSyncing(); }, 20000));
}

void TestBookReaderDownload::failedDownloadShowsTheErrorView()
{
    SyncTestEnvironment env;
    QVERIFY2(env.isReady(), qPrintable(env.problem()));
    SyncController *sync = startWithTheCatalogue();
    QVERIFY(QTest::qWaitFor([sync] { return !sync->isSyncing(); }, 20000));
    QVERIFY(env.server().setFault({.fault = QStringLiteral("status500"), .kind = QStringLiteral("data")}));

    BackRecorder navigation;
    Navigation::setCurrent(&navigation);
    RouteState route;
    route.parameters.insert(QStringLiteral("bookSlug"), QStringLiteral("1-the-agpeya"));
    BookReader reader(route);
    reader.resize(900, 700);
    reader.show();
    QVERIFY(QTest::qWaitFor([&] { return reader.currentPage() != BookReader::Page::loading; }, 60000));
    QCOMPARE(reader.currentPage(), BookReader::Page::error);
    QCOMPARE(env.count(QStringLiteral("book_contents"), QStringLiteral("book_id = 1")), 0);
    auto *text = reader.findChild<QLabel *>(QStringLiteral("errorText"));
    QVERIFY(text && text->isVisible());
    QCOMPARE(text->text(), AppLocalizations::of(&reader).errorLoadingBook());

    // Nothing to go back to on this navigation: the way out is home.
    QToolButton *back = nullptr;
    for (QToolButton *button : reader.findChildren<QToolButton *>(QStringLiteral("appBarBack")))
        back = button->isVisible() ? button : back;
    QVERIFY(back);
    back->click();
    QCOMPARE(navigation.replacedBy, QStringList{QStringLiteral("/")});
    Navigation::setCurrent(nullptr);
    env.server().clearFault();
    QVERIFY(QTest::qWaitFor([sync] { return !sync->isSyncing(); }, 20000));
}

QTEST_MAIN(TestBookReaderDownload)
#include "tst_book_reader_download.moc"

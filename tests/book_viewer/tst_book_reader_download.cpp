// A book that is not stored is downloaded before it opens: the reader shows its
// spinner, follows the download, and then the book, against the real sample
// content server on loopback.

#include "common/coro_test.h"
#include "sync_test_environment.h"

#include "controllers/preference_controller.h"
#include "controllers/sync_controller.h"
#include "database/app_database.h"
#include "platform/dependency_container.h"
#include "platform/key_value_store.h"
#include "ui/book_viewer/book_list_view.h"
#include "ui/book_viewer/book_reader.h"
#include "ui/book_viewer/book_reader_state.h"
#include "ui/book_viewer/book_view.h"
#include "ui/core/navigator.h"

#include <QApplication>
#include <QTest>

class TestBookReaderDownload : public QObject
{
    Q_OBJECT

private slots:
    void missingBookDownloadsFirst();
};

void TestBookReaderDownload::missingBookDownloadsFirst()
{
    SyncTestEnvironment env;
    QVERIFY2(env.isReady(), qPrintable(env.problem()));
    runTask(KeyValueStore::open(QStringLiteral("preferences")));
    DependencyContainer::instance().put(std::make_unique<PreferenceController>());
    SyncController *sync = DependencyContainer::instance().put(std::make_unique<SyncController>());
    runTask(sync->syncBooks(runTask(sync->getBookSync())));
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
    QVERIFY(QTest::qWaitFor([&] { return reader.currentPage() == BookReader::Page::content; }, 60000));
    QVERIFY(sawDownload);
    QVERIFY(sawProgressCircle);
    QVERIFY(env.count(QStringLiteral("book_contents"), QStringLiteral("book_id = 1")) > 0);
    QVERIFY(reader.bookView()->list()->count() > 0);
    QVERIFY(!reader.state()->isDownloading);
}

QTEST_MAIN(TestBookReaderDownload)
#include "tst_book_reader_download.moc"

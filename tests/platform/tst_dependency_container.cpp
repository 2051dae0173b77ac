/*
 * Tests DependencyContainer, a process-wide registry keyed by type: lazyPut stores a factory that
 * runs on the first find, and put stores a ready object. Objects belong to the route that is
 * current when they are made and are disposed when that route is removed. A shared events list
 * records init, close and deletion in order, and init clears both before each test.
 */
#include "platform/dependency_container.h"

#include <QTest>

namespace {
QStringList events;

struct Database
{
    ~Database() { events << "Database deleted"; }
};

// Implements Lifecycle so the container's init and close calls appear in events.
class SyncLike : public Lifecycle
{
public:
    explicit SyncLike(int generation) : generation(generation) {}
    ~SyncLike() override { events << QString("Sync %1 deleted").arg(generation); }
    void onInit() override { events << QString("Sync %1 init").arg(generation); }
    void onClose() override { events << QString("Sync %1 close").arg(generation); }
    int generation;
};

struct ReaderState
{
    ~ReaderState() { events << "Reader deleted"; }
};
}

class TestDependencyContainer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest runs init before every test slot; the container is a singleton, so without clear one
    // test's registrations would leak into the next.
    void init()
    {
        DependencyContainer::instance().clear();
        events.clear();
    }

    void factoryRunsOnFirstLookupOnly()
    {
        auto &c = DependencyContainer::instance();
        int made = 0;
        c.lazyPut<SyncLike>([&] { return new SyncLike(++made); });
        QCOMPARE(made, 0);
        SyncLike *first = c.find<SyncLike>();
        QCOMPARE(c.find<SyncLike>(), first);
        QCOMPARE(made, 1);
        QCOMPARE(events, QStringList({"Sync 1 init"}));
    }

    void registeringAgainKeepsTheExistingOne()
    {
        auto &c = DependencyContainer::instance();
        c.lazyPut<SyncLike>([] { return new SyncLike(1); });
        SyncLike *existing = c.find<SyncLike>();
        c.lazyPut<SyncLike>([] { return new SyncLike(2); });
        QCOMPARE(c.find<SyncLike>(), existing);
        // put returns the object already registered, not the one passed in.
        SyncLike *put = c.put(std::make_unique<SyncLike>(3));
        QCOMPARE(put, existing);
        QVERIFY(events.contains("Sync 3 deleted")); // the newcomer is dropped
        QCOMPARE(c.find<SyncLike>()->generation, 1);
    }

    void unknownTypeFails()
    {
        bool thrown = false;
        try {
            DependencyContainer::instance().find<Database>();
        } catch (const DependencyNotFound &) {
            thrown = true;
        }
        QVERIFY(thrown);
    }

    void routeRemovalDisposesWhatItCreated()
    {
        auto &c = DependencyContainer::instance();
        // Before any route: lives for the process.
        c.lazyPut<Database>([] { return new Database; });
        // Made before any route is set, so no route removal disposes it.
        c.find<Database>();
        c.lazyPut<SyncLike>([] { return new SyncLike(1); });

        c.setCurrentRoute("home");
        c.find<SyncLike>();           // first made on "home"
        c.setCurrentRoute("reader");
        c.put(std::make_unique<ReaderState>());
        c.find<SyncLike>();           // found again on another route: still home's

        // Removing reader disposes only ReaderState; SyncLike belongs to home, where it was first
        // made.
        c.routeRemoved("reader");
        QVERIFY(!c.isRegistered<ReaderState>());
        QVERIFY(c.isPrepared<SyncLike>());

        c.routeRemoved("home");
        QVERIFY(!c.isRegistered<SyncLike>()); // factory included
        QVERIFY(c.isPrepared<Database>());
        // close comes before deletion, and Database is never deleted here.
        QCOMPARE(events, QStringList({"Sync 1 init", "Reader deleted", "Sync 1 close", "Sync 1 deleted"}));

        // Registered again (as the end of the tour does), a new one is made.
        c.setCurrentRoute("home2");
        c.lazyPut<SyncLike>([] { return new SyncLike(2); });
        QCOMPARE(c.find<SyncLike>()->generation, 2);
    }
};

QTEST_GUILESS_MAIN(TestDependencyContainer)
#include "tst_dependency_container.moc"

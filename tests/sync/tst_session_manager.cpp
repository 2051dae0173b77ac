// The installation id and the local role, kept in a real "appData" store in a
// temporary documents folder.

#include "common/diagnostic_categories.h"
#include "platform/build_settings.h"
#include "platform/diagnostics.h"
#include "platform/key_value_store.h"
#include "services/session_manager.h"

#include "common/coro_test.h"

#include <QJsonValue>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Each test starts from a fresh temporary documents folder set up in init(), so appData is empty
// and no session manager or store survives from an earlier test.
class TestSessionManager : public QObject
{
    Q_OBJECT

private:
    // The folder is replaced in init() and released last in cleanup(), after restart() has dropped
    // the stores that were opened inside it.
    std::unique_ptr<QTemporaryDir> _dir;

    // Runs the asynchronous open to its end and returns the appData store. Values written to it
    // are what sessionManager() reads in these tests, as storedIdIsTakenAsItStands shows.
    KeyValueStore *openAppData() { return runTask(KeyValueStore::open(QStringLiteral("appData"))); }
    // A new start of the program: the stores are read again from disk.
    void restart()
    {
        // Both singletons are dropped, the session manager first, so the next call builds them
        // anew from what the documents folder holds.
        SessionManager::resetInstance();
        KeyValueStore::resetAll();
    }

private Q_SLOTS:
    // Test mode sends QStandardPaths to test locations, so a run never touches the user's own
    // folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        _dir = std::make_unique<QTemporaryDir>();
        // The variable is set before restart(), so every store opened afterwards reads and writes
        // the new folder.
        qputenv("VMK_DOCUMENTS_DIR", _dir->path().toUtf8());
        restart();
    }

    void cleanup()
    {
        restart();
        // The sink in firstStartMakesOneIdThatLasts captures a local list by reference. Clearing
        // the sink here keeps later diagnostics from reaching that list after its test has
        // returned.
        setDiagnosticSink({});
        _dir.reset();
    }

    void firstStartMakesOneIdThatLasts()
    {
        // The store is opened before init() so the test can read the id that init() writes into
        // it.
        KeyValueStore *store = openAppData();
        QStringList lines;
        // Only the "vmk.sync" category is switched on, and each line it emits is collected in
        // lines.
        enableDiagnostics({"vmk.sync"});
        setDiagnosticSink([&](const QString &line) { lines << line; });
        runTask(sessionManager().init());

        const QString id = store->read(QStringLiteral("baseHash")).toString();
        // The id is exactly 32 lower-case hexadecimal characters, the length of an MD5 digest in
        // hex.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(id).hasMatch());
        // A new id is reported exactly once, with the id itself appended to the message.
        QCOMPARE(lines, QStringList{QStringLiteral("Session baseHash initialized: ") + id});
        QCOMPARE(sessionManager().getBaseHash(), id);

        // The id is flushed to disk, because restart() drops the in-memory store and the next open
        // reads only what the file holds.
        runTask(store->flush());
        restart();
        store = openAppData();
        // The second init() finds the stored id and keeps it instead of making another.
        runTask(sessionManager().init());
        QCOMPARE(sessionManager().getBaseHash(), id);
        QCOMPARE(store->read(QStringLiteral("baseHash")).toString(), id);
    }

    void storedIdIsTakenAsItStands()
    {
        KeyValueStore *store = openAppData();
        store->write(QStringLiteral("baseHash"), QStringLiteral("NOT-A-HASH"));
        // No init() call and no check of the format: getBaseHash returns the stored text
        // unchanged.
        QCOMPARE(sessionManager().getBaseHash(), QStringLiteral("NOT-A-HASH"));
    }

    void installationsMadeTogetherDiffer()
    {
        KeyValueStore *store = openAppData();
        // Built directly on the store rather than through the singleton, so two managers can share
        // one store.
        SessionManager first(store);
        const QString a = first.getBaseHash();
        // Erasing the store leaves the second manager with no id. The two ids are made in quick
        // succession and must still differ.
        store->erase();
        SessionManager second(store);
        const QString b = second.getBaseHash();
        QVERIFY(a != b);
    }

    void generateHashIsLowerCaseMd5()
    {
        // These are the standard MD5 test vectors for the empty string and "abc", in lower-case
        // hex.
        QCOMPARE(SessionManager::generateHash(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
        QCOMPARE(SessionManager::generateHash(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
        // UTF-8 bytes, not code units.
        QCOMPARE(SessionManager::generateHash(QStringLiteral("ⲁ")),
                 QString::fromLatin1(QCryptographicHash::hash(QStringLiteral("ⲁ").toUtf8(), QCryptographicHash::Md5).toHex()));
    }

    void roles_data()
    {
        QTest::addColumn<QJsonValue>("role");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("team");
        QTest::addColumn<bool>("privileged");
        // Only the exact lower-case digest of a role word counts. The word itself and the
        // upper-case digest fall through to no role, as the rows below check.
        const QString admin = SessionManager::generateHash(BuildSettings::roleWordAdmin());
        const QString team = SessionManager::generateHash(BuildSettings::roleWordTeam());
        const QString user = SessionManager::generateHash(BuildSettings::roleWordUser());
        // Undefined marks a row where nothing is written, so the "role" key is absent from the
        // store.
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << false << false << false;
        QTest::newRow("ordinary user digest") << QJsonValue(user) << false << false << false;
        QTest::newRow("team digest") << QJsonValue(team) << false << true << true;
        // Admin and team each count as privileged, but neither implies the other.
        QTest::newRow("admin digest") << QJsonValue(admin) << true << false << true;
        QTest::newRow("admin word itself") << QJsonValue(BuildSettings::roleWordAdmin()) << false << false << false;
        QTest::newRow("admin digest upper case") << QJsonValue(admin.toUpper()) << false << false << false;
        QTest::newRow("not text") << QJsonValue(42) << false << false << false;
    }

    void roles()
    {
        QFETCH(QJsonValue, role);
        QFETCH(bool, admin);
        QFETCH(bool, team);
        QFETCH(bool, privileged);
        KeyValueStore *store = openAppData();
        // An Undefined row leaves the key unwritten instead of storing a null value.
        if (!role.isUndefined())
            store->write(QStringLiteral("role"), role);
        QCOMPARE(sessionManager().isAdmin(), admin);
        QCOMPARE(sessionManager().isTeam(), team);
        QCOMPARE(sessionManager().isPrivilegedUser(), privileged);
    }

    void clearUserDataKeepsOnlyTheId()
    {
        KeyValueStore *store = openAppData();
        runTask(sessionManager().init());
        const QString id = sessionManager().getBaseHash();
        store->write(QStringLiteral("role"), SessionManager::generateHash(BuildSettings::roleWordAdmin()));
        store->write(QStringLiteral("isFirstLaunch"), false);
        store->write(QStringLiteral("other"), 1);

        // Afterwards only baseHash is left. The admin role that was written disappears with the
        // rest, so the user is no longer privileged.
        sessionManager().clearUserData();
        QCOMPARE(store->keys(), QStringList{QStringLiteral("baseHash")});
        QCOMPARE(store->read(QStringLiteral("baseHash")).toString(), id);
        QVERIFY(!sessionManager().isPrivilegedUser());
        QCOMPARE(sessionManager().getBaseHash(), id);

        // After a flush and a restart, the file on disk also holds only baseHash, and the same id
        // is read back.
        runTask(store->flush());
        restart();
        store = openAppData();
        QCOMPARE(store->keys(), QStringList{QStringLiteral("baseHash")});
        QCOMPARE(sessionManager().getBaseHash(), id);
    }

    // Nothing asked for the id in this run yet: the reset must still keep it.
    void clearUserDataBeforeAnyUseKeepsTheStoredId()
    {
        KeyValueStore *store = openAppData();
        // A well-formed id is stored directly, and the session manager is never asked for it
        // before the reset.
        store->write(QStringLiteral("baseHash"), QStringLiteral("0123456789abcdef0123456789abcdef"));
        store->write(QStringLiteral("isFirstLaunch"), false);
        sessionManager().clearUserData();
        QCOMPARE(store->read(QStringLiteral("baseHash")).toString(), QStringLiteral("0123456789abcdef0123456789abcdef"));
        // The reset still removes the other keys.
        QVERIFY(!store->hasData(QStringLiteral("isFirstLaunch")));
    }
};

// Runs the tests with a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TestSessionManager)
#include "tst_session_manager.moc"

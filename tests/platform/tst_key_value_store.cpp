/*
 * Tests KeyValueStore, a named JSON store that keeps `<name>.json` and `<name>.bak` in the folder
 * named by VMK_DOCUMENTS_DIR. Every test points that variable at an emptied temporary folder and
 * calls resetAll, so no open store carries over from an earlier test. Changes go into memory
 * through write, remove and erase, and reach the disk through flush, a task run here with runTask,
 * or through flushNow. The tests then read the files directly to see what landed. reopen stands
 * for a new process over the same files, and tests that point the variable elsewhere set it back
 * to _dir before they end.
 */
#include "common/coro_test.h"
#include "common/diagnostic_categories.h"
#include "platform/diagnostics.h"
#include "platform/key_value_store.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

class TestKeyValueStore : public QObject
{
    Q_OBJECT
private:
    // One folder serves the whole test object: init empties and recreates it instead of making a
    // new one, so file names from one test never meet another's.
    QTemporaryDir _dir;

    // resetAll drops every open store, as the end of a process would, so the open that follows
    // reads the named store again from the files in the documents folder.
    KeyValueStore *reopen(const QString &name)
    {
        KeyValueStore::resetAll();
        return runTask(KeyValueStore::open(name));
    }

    // Reads a file under _dir straight from disk, bypassing the store. A missing file, an
    // unreadable one, or JSON that is not an object (QJsonDocument::object() gives an empty object
    // for an array) all yield an empty object.
    QJsonObject stored(const QString &name) const
    {
        QFile file(QDir(_dir.path()).filePath(name));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }

    // Why a flush failed; empty when it did not.
    static QString flushFailure(KeyValueStore *store)
    {
        // A failing flush shows up here as a std::exception from runTask; its message is handed
        // back so QVERIFY2 can print it.
        try {
            runTask(store->flush());
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }

    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(QDir(_dir.path()).filePath(name));
        // Truncate makes the given bytes the whole file, so damaged or blocking contents fully
        // replace what the store wrote.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(_dir.isValid());
        // Clears files left by the previous test, then recreates the folder, which the stores need
        // to exist.
        QDir(_dir.path()).removeRecursively();
        QDir().mkpath(_dir.path());
        // Stores opened or written after this go to the fresh folder; the tests that change this
        // variable rely on it being read anew.
        qputenv("VMK_DOCUMENTS_DIR", _dir.path().toUtf8());
        KeyValueStore::resetAll();
    }

    void valuesSurviveARestart()
    {
        KeyValueStore *store = runTask(KeyValueStore::open("preferences"));
        store->write("fontSize", 16.5);
        store->write("languages", QJsonArray{"en", "cop"});
        store->write("dark", true);
        // A successful flush is expected to leave both the main file and its backup.
        runTask(store->flush());
        QVERIFY(QFile::exists(QDir(_dir.path()).filePath("preferences.json")));
        QVERIFY(QFile::exists(QDir(_dir.path()).filePath("preferences.bak")));

        store = reopen("preferences");
        QCOMPARE(store->read("fontSize").toDouble(), 16.5);
        QCOMPARE(store->read("languages").toArray(), (QJsonArray{"en", "cop"}));
        QCOMPARE(store->read("dark").toBool(), true);
        // The removal must reach the disk too: after flushNow and a reopen, the key is gone.
        store->remove("dark");
        store->flushNow();
        QVERIFY(!reopen("preferences")->hasData("dark"));
    }

    // A write that flushNow() took over leaves its timer queued. A later write (here
    // into another folder, as a test's next documents folder) must not be taken by
    // that timer to the old place.
    void aFlushedWritesTimerDoesNotTakeALaterWrite()
    {
        QTemporaryDir other;
        QVERIFY(other.isValid());
        KeyValueStore *store = runTask(KeyValueStore::open("preferences"));
        store->write("first", 1);
        KeyValueStore::resetAll(); // flushNow(): "first" is written, its timer stays queued
        qputenv("VMK_DOCUMENTS_DIR", other.path().toUtf8());
        // This write goes to a handle whose store was dropped by resetAll; it waits for the next
        // open, which happens in the new folder.
        store->write("second", 2);
        store = runTask(KeyValueStore::open("preferences"));
        runTask(store->flush());
        KeyValueStore::resetAll();

        const auto stored = [](const QString &folder) {
            QFile file(QDir(folder).filePath("preferences.json"));
            return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
        };
        // The old folder keeps only "first": the timer queued by that first write must not carry
        // "second" back to _dir.
        QCOMPARE(stored(_dir.path()), (QJsonObject{{"first", 1}}));
        QCOMPARE(stored(other.path()), (QJsonObject{{"second", 2}}));
        qputenv("VMK_DOCUMENTS_DIR", _dir.path().toUtf8());
    }

    void storesAreSeparate()
    {
        // Each name has its own file: flushing appData alone writes nothing into preferences, and
        // the preferences store lists only its own key.
        runTask(KeyValueStore::open("appData"))->write("isFirstLaunch", false);
        runTask(KeyValueStore::open("preferences"))->write("fontSize", 12);
        KeyValueStore::instance("appData")->flushNow();
        QVERIFY(!reopen("preferences")->hasData("isFirstLaunch"));
        QCOMPARE(KeyValueStore::instance("preferences")->keys(), QStringList({"fontSize"}));
    }

    void truncatedFileFallsBackToItsBackup_data()
    {
        QTest::addColumn<QByteArray>("damage");
        // Four kinds of damage: cut-off JSON, an empty file, valid JSON that is not an object, and
        // bytes that are not JSON. Each must be treated as damaged.
        QTest::newRow("truncated") << QByteArray("{\"fontSize\":18,\"lang");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not an object") << QByteArray("[1,2,3]");
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe", 3);
    }
    void truncatedFileFallsBackToItsBackup()
    {
        QFETCH(QByteArray, damage);
        KeyValueStore *store = runTask(KeyValueStore::open("preferences"));
        store->write("fontSize", 18);
        // flushNow writes the file and its backup, both with fontSize 18, so the backup still
        // holds 18 after the main file is spoiled.
        store->flushNow();
        writeFile("preferences.json", damage);

        QStringList lines;
        enableDiagnostics({"vmk.store"});
        // The sink is set only around the reopen, so it captures just the lines written while the
        // damaged file is read.
        setDiagnosticSink([&](const QString &line) { lines << line; });
        store = reopen("preferences");
        setDiagnosticSink({});
        QCOMPARE(store->read("fontSize").toInt(), 18);
        QVERIFY(lines.join('\n').contains("damaged"));
        // The damaged file is kept aside and a good one written again.
        store->flushNow();
        // The set-aside file takes a suffix after "damaged-"; exactly one must exist, so the
        // damaged file is neither lost nor copied twice.
        const QStringList aside = QDir(_dir.path()).entryList({"preferences.json.damaged-*"});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(reopen("preferences")->read("fontSize").toInt(), 18);
    }

    void bothFilesDamagedStartsEmptyWithoutCrashing()
    {
        // Neither file can be read, so the store must open empty instead of failing.
        writeFile("appData.json", "{{{");
        writeFile("appData.bak", "nope");
        KeyValueStore *store = runTask(KeyValueStore::open("appData"));
        QVERIFY(store->keys().isEmpty());
        store->write("baseHash", "abc");
        store->flushNow();
        QCOMPARE(reopen("appData")->read("baseHash").toString(), QString("abc"));
        // The name filters overlap, but entryList lists each file once: one set-aside copy of the
        // .json and one of the .bak, 2 in all.
        QCOMPARE(QDir(_dir.path()).entryList({"appData.*.damaged-*", "appData.json.damaged-*", "appData.bak.damaged-*"}).size(), 2);
    }

    // Changes made before the store is open wait for it: written at once, the few
    // keys in memory would replace the file and its backup.
    void changesBeforeOpenKeepWhatTheFileHolds()
    {
        KeyValueStore *store = runTask(KeyValueStore::open("preferences"));
        store->write("fontSize", 18);
        store->write("dark", true);
        store->write("theme", "light");
        store->flushNow();
        const QJsonObject before = stored("preferences.json");
        KeyValueStore::resetAll();

        // The handle's store is not open after resetAll, so these three changes are kept pending
        // rather than written.
        store->write("languages", QJsonArray{"en"});
        store->write("theme", "dark");
        store->remove("dark");
        runTask(store->flush());
        // The flush must leave both files as they were: writing the pending keys alone would drop
        // fontSize and theme.
        QCOMPARE(stored("preferences.json"), before);
        QCOMPARE(stored("preferences.bak"), before);

        // Opening merges the pending changes over the file in order: fontSize 18 stays, theme
        // light becomes dark, dark is removed, languages is added.
        store = runTask(KeyValueStore::open("preferences"));
        const QJsonObject expected{{"fontSize", 18}, {"theme", "dark"}, {"languages", QJsonArray{"en"}}};
        QCOMPARE(store->values(), expected);
        runTask(store->flush());
        QCOMPARE(stored("preferences.json"), expected);
        QCOMPARE(reopen("preferences")->values(), expected);
    }

    void eraseBeforeOpenDropsWhatTheFileHolds()
    {
        KeyValueStore *store = runTask(KeyValueStore::open("appData"));
        store->write("isFirstLaunch", false);
        store->write("baseHash", "old");
        store->flushNow();
        KeyValueStore::resetAll();

        // An erase made before the open stands for dropping the whole file: once the store opens,
        // only the later write of baseHash remains.
        store->erase();
        store->write("baseHash", "kept");
        runTask(store->flush());
        // The store is still not open, so the flush leaves the old file untouched.
        QCOMPARE(stored("appData.json"), (QJsonObject{{"isFirstLaunch", false}, {"baseHash", "old"}}));
        QCOMPARE(runTask(KeyValueStore::open("appData"))->values(), (QJsonObject{{"baseHash", "kept"}}));
        QCOMPARE(reopen("appData")->values(), (QJsonObject{{"baseHash", "kept"}}));
    }

    // A file where the documents folder should be refuses every write, even to a
    // process that may write anywhere.
    void unwritableFolderKeepsTheValuesInMemoryAndFailsTheFlush()
    {
        const QString blocked = QDir(_dir.path()).filePath("documents");
        // A plain file named "documents" stands where the documents folder should be, so every
        // write into that folder fails.
        writeFile("documents", "not a folder");
        qputenv("VMK_DOCUMENTS_DIR", blocked.toUtf8());
        QStringList lines;
        enableDiagnostics({"vmk.store"});
        setDiagnosticSink([&](const QString &line) { lines << line; });
        KeyValueStore *store = reopen("preferences");
        store->write("fontSize", 16);
        // The failure reaches the caller as KeyValueStore::WriteError, while the values stay in
        // memory.
        VMK_EXPECT_THROW(runTask(store->flush()), KeyValueStore::WriteError);
        store->write("theme", "dark");
        store->remove("fontSize");
        store->write("fontSize", 18);
        VMK_EXPECT_THROW(runTask(store->flush()), KeyValueStore::WriteError);
        // Still not written, still failing.
        VMK_EXPECT_THROW(runTask(store->flush()), KeyValueStore::WriteError);
        QCOMPARE(store->values(), (QJsonObject{{"theme", "dark"}, {"fontSize", 18}}));
        // Three failing flushes produce only one "could not write" line: a failure that continues
        // is not reported again.
        QCOMPARE(lines.filter("could not write").size(), 1);
        QVERIFY2(lines.filter("could not write").first().contains("kept in memory only"), qPrintable(lines.join('\n')));

        // Once the folder can be written, the next change writes everything, and a
        // later failure is told again.
        QVERIFY(QFile::remove(blocked));
        // With a real folder in place, a single new change is enough to write every value kept in
        // memory, not just the new one.
        QVERIFY(QDir().mkpath(blocked));
        store->write("dark", true);
        runTask(store->flush());
        QFile file(QDir(blocked).filePath("preferences.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QJsonDocument::fromJson(file.readAll()).object(),
                 (QJsonObject{{"theme", "dark"}, {"fontSize", 18}, {"dark", true}}));
        file.close();
        QVERIFY(QDir(blocked).removeRecursively());
        // The folder is blocked again; a new failure after a success is reported again, bringing
        // the count to 2.
        writeFile("documents", "not a folder");
        store->write("dark", false);
        VMK_EXPECT_THROW(runTask(store->flush()), KeyValueStore::WriteError);
        setDiagnosticSink({});
        QCOMPARE(lines.filter("could not write").size(), 2);
        // Removes the blocking file and points the stores back at _dir for the tests that follow.
        QVERIFY(QFile::remove(blocked));
        qputenv("VMK_DOCUMENTS_DIR", _dir.path().toUtf8());
    }

    // The folder could not be written for a while; once it can, what the failed
    // writes kept in memory reaches the disk without any further change, by a
    // flush or at the end of the process.
    void failedWritesAreWrittenAgain_data()
    {
        QTest::addColumn<bool>("atTheEnd");
        QTest::newRow("a flush") << false;
        QTest::newRow("the end of the process") << true;
    }

    void failedWritesAreWrittenAgain()
    {
        QFETCH(bool, atTheEnd);
        const QString folder = QDir(_dir.path()).filePath("documents");
        QVERIFY(QDir().mkpath(folder));
        qputenv("VMK_DOCUMENTS_DIR", folder.toUtf8());
        KeyValueStore *store = reopen("preferences");
        store->write("pref_fontSize", 14.0);
        runTask(store->flush());

        // The folder is moved away and a file takes its place: every write fails.
        const QString aside = folder + ".aside";
        // The good folder is moved away intact, so its files still hold the last value that was
        // written, 14.
        QVERIFY(QDir().rename(folder, aside));
        writeFile("documents", "not a folder");
        // Each new font size is kept in memory while its flush fails; 17 is the last.
        for (const double size : {15.0, 16.0, 17.0}) {
            store->write("pref_fontSize", size);
            VMK_EXPECT_THROW(runTask(store->flush()), KeyValueStore::WriteError);
        }
        QVERIFY(QFile::remove(folder));
        QVERIFY(QDir().rename(aside, folder));
        // After the folder is put back, the disk still shows 14: nothing was written while it was
        // blocked.
        QCOMPARE(stored("documents/preferences.json"), (QJsonObject{{"pref_fontSize", 14.0}}));

        // Two ways with no further change must write the kept value: flushNow, as at the end of
        // the process, or a plain flush that must not fail.
        if (atTheEnd) {
            store->flushNow();
        } else {
            const QString failure = flushFailure(store);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        }
        // Both the main file and its backup now hold 17, the last value kept in memory.
        QCOMPARE(stored("documents/preferences.json"), (QJsonObject{{"pref_fontSize", 17.0}}));
        QCOMPARE(stored("documents/preferences.bak"), (QJsonObject{{"pref_fontSize", 17.0}}));
        qputenv("VMK_DOCUMENTS_DIR", _dir.path().toUtf8());
    }

    void eraseEmptiesTheContainer()
    {
        KeyValueStore *store = runTask(KeyValueStore::open("appData"));
        store->write("a", 1);
        store->write("b", 2);
        // Erasing drops a and b; a write made after the erase is kept and is the only key after
        // the reopen.
        store->erase();
        store->write("baseHash", "kept");
        store->flushNow();
        QCOMPARE(reopen("appData")->keys(), QStringList({"baseHash"}));
    }
};

QTEST_GUILESS_MAIN(TestKeyValueStore)
#include "tst_key_value_store.moc"

/*
 * Builds the reader test environment: test-mode paths, a temporary documents directory, an empty
 * dependency container and reset key-value stores. It also adds a diagnostics sink for reader and
 * database lines, an opened preferences store, a PreferenceController, an AppDatabase on a file in
 * that directory, and the recording navigation. The insert helpers run SQL to completion through
 * runTask, so rows exist as soon as a helper returns. HeldRowWorker keeps the row worker busy with
 * a task blocked on semaphores until release lets it finish.
 */
#include "reader_fixture.h"

#include "common/coro_test.h"
#include "common/diagnostic_categories.h"
#include "controllers/preference_controller.h"
#include "database/app_database.h"
#include "database/connection/database_connection.h"
#include "platform/dependency_container.h"
#include "platform/diagnostics.h"
#include "platform/key_value_store.h"
#include "ui/book_viewer/book_rows.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <utility>
#include <QStandardPaths>

// The documents directory is set before anything opens a file. The preferences store is opened
// before the PreferenceController is put into the container.
ReaderFixture::ReaderFixture()
{
    QStandardPaths::setTestModeEnabled(true);
    qputenv("VMK_DOCUMENTS_DIR", _dir.path().toUtf8());
    DependencyContainer::instance().clear();
    KeyValueStore::resetAll();
    enableDiagnostics({"vmk.reader", "vmk.database"});
    setDiagnosticSink([this](const QString &line) { _diagnostics.append(line); });
    runTask(KeyValueStore::open(QStringLiteral("preferences")));
    _preferences = DependencyContainer::instance().put(std::make_unique<PreferenceController>());
    _database = DependencyContainer::instance().put(
        std::make_unique<AppDatabase>(DatabaseConnection::forFile(_dir.filePath(QStringLiteral("app.db")))));
    Navigation::setCurrent(&_navigation);
}

// Navigation and the container are cleared before the stores are reset, and the sink is removed
// last, so lines logged during teardown are still recorded.
ReaderFixture::~ReaderFixture()
{
    Navigation::setCurrent(nullptr);
    DependencyContainer::instance().clear();
    KeyValueStore::resetAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setDiagnosticSink({});
}

bool ReaderFixture::hasDiagnosticStartingWith(const QString &prefix) const
{
    for (const QString &line : _diagnostics) {
        if (line.startsWith(prefix))
            return true;
    }
    return false;
}

void ReaderFixture::exec(const QString &sql, const QVariantList &args)
{
    // Blocks until the statement has run on the fixture's database.
    runTask(_database->connection().execute(sql, args));
}

void ReaderFixture::addBook(qint64 id, qint64 lines, const QString &english)
{
    // "table" is quoted because it is an SQL keyword; each book gets the table name book_<id>, so
    // id 7 gives book_7.
    exec(QStringLiteral("INSERT INTO book (id, \"table\", lines, english) VALUES (?1, ?2, ?3, ?4)"),
         {id, QStringLiteral("book_%1").arg(id), lines, english});
}

void ReaderFixture::addSection(qint64 id, const QString &english, qint64 collapsed)
{
    exec(QStringLiteral("INSERT INTO section (id, english, is_collapsed) VALUES (?1, ?2, ?3)"),
         {id, english, collapsed});
}

void ReaderFixture::addResponse(qint64 id, const QVariant &english, const QVariant &coptic, const QVariant &arabic,
                                const QVariant &bibleReference)
{
    exec(QStringLiteral("INSERT INTO responses (response_id, english, coptic, arabic, bible_reference) "
                        "VALUES (?1, ?2, ?3, ?4, ?5)"),
         {id, english, coptic, arabic, bibleReference});
}

void ReaderFixture::addLine(qint64 book, qint64 line, const QVariant &role, qint64 section, qint64 response,
                            const QVariant &chapter, const QVariant &verse)
{
    exec(QStringLiteral("INSERT INTO book_contents (book_id, line_id, role, section, response_id, chapter, verse) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"),
         {book, line, role, section, response, chapter, verse});
}

void ReaderFixture::addPlainLine(qint64 book, qint64 line, int role, qint64 section)
{
    const qint64 response = book * 100000 + line;
    addResponse(response, QStringLiteral("line %1").arg(line), QStringLiteral("ⲡⲓ %1").arg(line),
                QStringLiteral("سطر %1").arg(line));
    addLine(book, line, role, section, response);
}

HeldRowWorker::HeldRowWorker()
{
    // The task reports that it started, waits on _go, then signals _done, so the worker stays
    // occupied until release.
    rowWorker()->start([this] {
        _started.release();
        _go.acquire();
        _done.release();
    });
    // The constructor returns only once the task is running, so the worker is known to be busy.
    _started.acquire();
}

void HeldRowWorker::release()
{
    // std::exchange makes any call after the first return at once, so _go is released only once;
    // waiting on _done means the task has finished when release returns.
    if (std::exchange(_released, true))
        return;
    _go.release();
    _done.acquire();
}

// Loading server rows, pruning orphaned texts and reading the verses of a reading,
// each beside the same work done the plain way over the SQLite C API, in one run.
//
//   bench_database [rows [load|prune|verses]]   (default: 100000 rows per table, all three)

#include "database/app_database.h"
#include "database/connection/database_connection.h"
#include "database/iso_date_text.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

// A page of kPage rows is one transaction holding kPage / kSlice = 4 multi-row INSERTs, on both
// the app and plain paths.
constexpr int kSlice = 1000;
constexpr int kPage = 4000;
constexpr int kRepeats = 5;

const QStringList kLanguages = {"english", "arabic", "coptic", "german", "french", "dutch", "spanish", "italian",
                                "turkish", "simplified_chinese", "traditional_chinese", "portuguese", "urdu",
                                "indonesian", "thai"};

// Builds a date from i alone; i = 13 gives "2024-02-14 13:13:31" (month 1+13%12, day 1+13%28,
// seconds 13*7%60 = 31). Days stay at 28 or below, so every month is valid.
QString dateText(int i)
{
    return QStringLiteral("2024-%1-%2 %3:%4:%5")
        .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
        .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
        .arg(i % 24, 2, 10, QLatin1Char('0'))
        .arg(i % 60, 2, 10, QLatin1Char('0'))
        .arg((i * 7) % 60, 2, 10, QLatin1Char('0'));
}

// Line i gets line_id and response_id i+1, so each line names its own text; section 1+i/40 puts 40
// lines in each section.
QList<ServerRow> bookContentRows(int count)
{
    QList<ServerRow> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        rows << ServerRow{{"line_id", i + 1}, {"response_id", 1 + i}, {"role", i % 15}, {"season", QVariant()},
                          {"section", 1 + i / 40}, {"subsection", 0}, {"chapter", QVariant()}, {"verse", QVariant()},
                          {"updated_at", dateText(i)}, {"book_id", 29}};
    }
    return rows;
}

// response_id runs 1 to count, matching bookContentRows, with one text for each of the fifteen
// languages and a NULL bible_reference.
QList<ServerRow> responseRows(int count)
{
    QList<ServerRow> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        ServerRow row{{"response_id", 1 + i}};
        for (const QString &lang : kLanguages)
            row.insert(lang, QStringLiteral("%1 text of line %2, a sentence of ordinary length").arg(lang).arg(i));
        row.insert("bible_reference", QVariant());
        row.insert("updated_at", dateText(i));
        rows << row;
    }
    return rows;
}

// Runs a task in a real event loop, so a result from the worker is picked up at
// once (a test's polling wait would add its sleep to every statement).
template<typename T>
QCoro::Task<void> completeInto(QCoro::Task<T> task, std::optional<T> *value, std::exception_ptr *error, QEventLoop *loop)
{
    // Catching here hands a failure to runTask to rethrow, instead of letting it escape the
    // coroutine; quit follows either outcome.
    try {
        value->emplace(co_await std::move(task));
    } catch (...) {
        *error = std::current_exception();
    }
    loop->quit();
}

// Gives a void task a value so the optional-based runTask can serve it too, since
// std::optional<void> cannot exist.
QCoro::Task<bool> asBool(QCoro::Task<void> task)
{
    co_await std::move(task);
    co_return true;
}

template<typename T>
T runTask(QCoro::Task<T> task)
{
    QEventLoop loop;
    std::optional<T> value;
    std::exception_ptr error;
    // The task may finish before the loop runs; exec is then skipped, because a quit issued before
    // exec would not end a later exec.
    auto running = completeInto(std::move(task), &value, &error, &loop);
    if (!value && !error)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

void runTask(QCoro::Task<void> task)
{
    runTask(asBool(std::move(task)));
}

// With kRepeats 5, index 2 is the middle value.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// ---------------------------------------------------------------- the plain way

class PlainDatabase
{
public:
    // The plain file gets the app's own schema through createStatements, so both sides write into
    // the same tables and indexes.
    explicit PlainDatabase(const QString &path)
    {
        // One thread uses it, as the app's worker its own connection: no mutex.
        if (sqlite3_open_v2(path.toUtf8().constData(), &_db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr)
            != SQLITE_OK)
            throw std::runtime_error("cannot open");
        for (const QString &statement : AppDatabase::createStatements())
            exec(statement);
    }
    ~PlainDatabase() { sqlite3_close(_db); }

    void exec(const QString &sql)
    {
        if (sqlite3_exec(_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(_db));
    }

    // One prepared multi-row statement per slice size, values bound straight from the rows.
    void load(const QString &table, const QList<ServerRow> &rows)
    {
        // Every row's values are bound in the order of the first row's keys, so all rows must
        // carry the same keys as the first one.
        const QStringList &keys = rows.first().keys();
        QList<bool> isDate;
        for (const QString &key : keys)
            isDate << (key == QLatin1String("updated_at"));
        // The full-slice statement is prepared once and reused; only a shorter last slice gets a
        // statement of its own, finalized right after it runs.
        sqlite3_stmt *full = prepareInsert(table, keys, kSlice);
        // 100,000 rows give 25 transactions of 4 slices each; 2500 rows give one page with slices
        // of 1000, 1000 and 500, the last using a 500-row statement.
        for (qsizetype page = 0; page < rows.size(); page += kPage) {
            exec("BEGIN");
            IsoDateText dates;  // the same day-offset memo as the app's, one a page, so only the layer differs
            for (qsizetype start = page; start < std::min(rows.size(), page + kPage); start += kSlice) {
                const qsizetype n = std::min<qsizetype>(kSlice, rows.size() - start);
                sqlite3_stmt *statement = n == kSlice ? full : prepareInsert(table, keys, int(n));
                // The previous slice has already been stepped and reset, so its SQLITE_STATIC
                // buffers can go before the next slice binds new ones.
                _texts.clear();
                // Parameters are numbered across all the row groups: 1000 rows of 10 columns take
                // indexes 1 to 10,000.
                int index = 1;
                for (qsizetype r = start; r < start + n; ++r) {
                    const QVariantList &values = rows.at(r).values();
                    for (qsizetype k = 0; k < values.size(); ++k)
                        bind(statement, index++, values.at(k), isDate.at(k), dates);
                }
                if (sqlite3_step(statement) != SQLITE_DONE)
                    throw std::runtime_error(sqlite3_errmsg(_db));
                // Reset and cleared bindings let the full statement be bound again for the next
                // slice.
                sqlite3_reset(statement);
                sqlite3_clear_bindings(statement);
                if (statement != full)
                    sqlite3_finalize(statement);
            }
            exec("COMMIT");
        }
        sqlite3_finalize(full);
    }

    // Binds args as integers at positions 1..n, steps every row, and decodes each text column into
    // a QString that is thrown away, so decoding is part of the cost. It returns the number of
    // rows.
    qint64 selectCount(const QString &sql, const QList<qint64> &args)
    {
        sqlite3_stmt *statement = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(_db, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(_db));
        for (int i = 0; i < args.size(); ++i)
            sqlite3_bind_int64(statement, i + 1, args.at(i));
        qint64 rows = 0;
        const int columns = sqlite3_column_count(statement);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(statement, c) == SQLITE_TEXT)
                    (void)QString::fromUtf16(static_cast<const char16_t *>(sqlite3_column_text16(statement, c)));
            }
            ++rows;
        }
        sqlite3_finalize(statement);
        return rows;
    }

private:
    // With keys a, b, c and 2 rows this builds INSERT OR REPLACE INTO "t" ("a", "b", "c") VALUES
    // (?, ?, ?), (?, ?, ?); OR REPLACE lets a row with an existing key overwrite it.
    sqlite3_stmt *prepareInsert(const QString &table, const QStringList &keys, int rows)
    {
        QStringList quoted;
        for (const QString &key : keys)
            quoted << '"' + key + '"';
        QString group = "(?" + QString(", ?").repeated(keys.size() - 1) + ")";
        QStringList groups(rows, group);
        const QByteArray sql = ("INSERT OR REPLACE INTO \"" + table + "\" (" + quoted.join(", ") + ") VALUES "
                                + groups.join(", ")).toUtf8();
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(_db, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(_db));
        return statement;
    }

    // A null becomes NULL; a date string becomes integer seconds from the memo, or NULL when the
    // memo yields none; other strings go as UTF-8; doubles go as doubles; everything else goes as
    // a 64-bit integer.
    void bind(sqlite3_stmt *statement, int index, const QVariant &value, bool isDate, IsoDateText &dates)
    {
        if (value.isNull()) {
            sqlite3_bind_null(statement, index);
        } else if (value.typeId() == QMetaType::QString) {
            const QString text = value.toString();
            if (isDate) {
                const std::optional<qint64> seconds = dates.storedSeconds(text);
                seconds ? sqlite3_bind_int64(statement, index, *seconds) : sqlite3_bind_null(statement, index);
            } else {
                // UTF-8, the database's own encoding, kept until the statement has run.
                _texts.push_back(text.toUtf8());
                sqlite3_bind_text(statement, index, _texts.back().constData(), int(_texts.back().size()), SQLITE_STATIC);
            }
        } else if (value.typeId() == QMetaType::Double) {
            sqlite3_bind_double(statement, index, value.toDouble());
        } else {
            sqlite3_bind_int64(statement, index, value.toLongLong());
        }
    }

    sqlite3 *_db = nullptr;
    // Owns the UTF-8 bytes bound with SQLITE_STATIC for the slice in hand.
    std::vector<QByteArray> _texts;
};

// ---------------------------------------------------------------- through AppDatabase

// The slices of a page share one date memo, as the sync's pages do.
QCoro::Task<void> loadSlices(AppDatabase *db, QString table, QList<ServerRow> page, DatabaseTransaction *tx)
{
    // One memo, shared through the pointer with every slice's insert of this page.
    const auto dates = std::make_shared<IsoDateText>();
    for (qsizetype start = 0; start < page.size(); start += kSlice)
        co_await db->customBulkInsert(table, page.mid(start, kSlice), tx, dates);
}

QCoro::Task<void> loadThroughApp(AppDatabase *db, QString table, QList<ServerRow> rows)
{
    for (qsizetype start = 0; start < rows.size(); start += kPage) {
        const QList<ServerRow> page = rows.mid(start, kPage);
        // The page is captured by value, so the body still holds its rows whenever the transaction
        // calls it.
        std::function<QCoro::Task<void>(DatabaseTransaction &)> body = [db, table, page](DatabaseTransaction &tx) {
            return loadSlices(db, table, page, &tx);
        };
        co_await db->transaction(std::move(body));
    }
}

double seconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

void compareLoads(const QString &table, const QList<ServerRow> &rows)
{
    QList<double> app, plain;
    for (int run = 0; run < kRepeats; ++run) {
        // A fresh directory each run, so both loads start from empty files.
        QTemporaryDir dir;
        auto db = std::make_unique<AppDatabase>(DatabaseConnection::forFile(dir.filePath("app.db")));
        runTask(db->isTablePresent("book"));  // open and create before the clock starts
        app << seconds([&] { runTask(loadThroughApp(db.get(), table, rows)); });
        // The plain database is opened and its schema created outside its timed call, matching the
        // app side's untimed open.
        PlainDatabase raw(dir.filePath("plain.db"));
        plain << seconds([&] { raw.load(table, rows); });
    }
    // Rows per second from the median times; a ratio above 1 means the app path was faster.
    const double a = rows.size() / median(app), p = rows.size() / median(plain);
    std::printf("load %-14s %7lld rows x %2lld columns: customBulkInsert %9.0f rows/s, plain C API %9.0f rows/s, ratio %.2f\n",
                qPrintable(table), qlonglong(rows.size()), qlonglong(rows.first().size()), a, p, a / p);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A non-numeric first argument makes toInt yield 0.
    const int count = argc > 1 ? QString(argv[1]).toInt() : 100000;
    const QString only = argc > 2 ? QString(argv[2]) : QString();
    // With no second argument every part runs; otherwise only the part it names.
    const auto wanted = [&only](const char *part) { return only.isEmpty() || only == QLatin1String(part); };

    if (wanted("load")) {
        compareLoads("book_contents", bookContentRows(count));
        compareLoads("responses", responseRows(count));
    }

    // Pruning 50,000 texts that no line uses, beside 10,000 that are used.
    if (wanted("prune")) {
        QList<double> app, plain;
        const QList<ServerRow> texts = responseRows(60000);
        QList<ServerRow> lines = bookContentRows(10000);
        for (ServerRow &line : lines)
            line.insert("response_id", line.value("line_id").toInt() + 50000);
        for (int run = 0; run < kRepeats; ++run) {
            QTemporaryDir dir;
            auto db = std::make_unique<AppDatabase>(DatabaseConnection::forFile(dir.filePath("app.db")));
            runTask(loadThroughApp(db.get(), "responses", texts));
            runTask(loadThroughApp(db.get(), "book_contents", lines));
            qsizetype pruned = 0;
            // The app's call returns the pruned rows; their count is checked against the expected
            // orphans.
            app << seconds([&] { pruned = runTask(db->pruneOrphanedResponses()).size(); });
            if (pruned != 50000)
                std::printf("unexpected: pruned %lld\n", qlonglong(pruned));
            PlainDatabase raw(dir.filePath("plain.db"));
            raw.load("responses", texts);
            raw.load("book_contents", lines);
            plain << seconds([&] {
                // The same orphans, found by the same join, deleted in one statement
                // that returns nothing.
                raw.exec("DELETE FROM responses WHERE response_id IN (SELECT responses.response_id FROM responses "
                         "LEFT OUTER JOIN book_contents ON book_contents.response_id = responses.response_id "
                         "WHERE book_contents.response_id IS NULL)");
            });
        }
        std::printf("pruneOrphanedResponses, 50000 orphans (rows returned): %7.1f ms; one plain DELETE: %7.1f ms\n",
                    median(app) * 1000, median(plain) * 1000);
    }

    // Pruning the sections of 100,000 lines (2,500 used sections, 40 lines each,
    // and 500 that no line uses).
    if (wanted("prune")) {
        QList<double> app, plain;
        QList<ServerRow> sections;
        // Sections are 1 to 3000, while 100,000 lines at 40 a section name only 1 to 2500, which
        // leaves the 500 checked below.
        for (int i = 0; i < 3000; ++i)
            sections << ServerRow{{"id", 1 + i}, {"english", QStringLiteral("section %1").arg(i)},
                                  {"updated_at", dateText(i)}};
        QList<ServerRow> lines = bookContentRows(100000);
        const int runs = 3;
        for (int run = 0; run < runs; ++run) {
            QTemporaryDir dir;
            auto db = std::make_unique<AppDatabase>(DatabaseConnection::forFile(dir.filePath("app.db")));
            runTask(loadThroughApp(db.get(), "section", sections));
            runTask(loadThroughApp(db.get(), "book_contents", lines));
            qsizetype pruned = 0;
            app << seconds([&] { pruned = runTask(db->pruneOrphanedSections()).size(); });
            if (pruned != 500)
                std::printf("unexpected: pruned %lld sections\n", qlonglong(pruned));
            PlainDatabase raw(dir.filePath("plain.db"));
            raw.load("section", sections);
            raw.load("book_contents", lines);
            plain << seconds([&] {
                raw.exec("DELETE FROM section WHERE id NOT IN (SELECT section FROM book_contents WHERE section IS NOT NULL)");
            });
        }
        std::printf("pruneOrphanedSections, 100000 lines, 500 of 3000 sections orphaned (rows returned): %7.1f ms; "
                    "one plain DELETE ... NOT IN: %7.1f ms\n",
                    median(app) * 1000, median(plain) * 1000);
    }

    // The verses of a reading in a Bible of 31,000 verses (66 books, 25 verses a chapter).
    if (wanted("verses")) {
        QList<ServerRow> lines, texts;
        for (int i = 0; i < 31000; ++i) {
            // Each book holds 470 verses in chapters of 25: i = 500 gives book 1, chapter 1+30/25
            // = 2, verse 1. The 31,000 verses span book indexes 0 to 65.
            const int book = i / 470, chapter = 1 + (i % 470) / 25, verse = 1 + i % 25;
            lines << ServerRow{{"book_id", 18}, {"line_id", i + 1}, {"response_id", i + 1}, {"section", 648 + book},
                               {"chapter", chapter}, {"verse", verse}, {"updated_at", "2024-01-01 00:00:00"}};
            texts << ServerRow{{"response_id", i + 1}, {"english", QStringLiteral("verse %1 of the Bible").arg(i)},
                               {"arabic", QStringLiteral("آية %1").arg(i)}, {"updated_at", "2024-01-01 00:00:00"}};
        }
        QTemporaryDir dir;
        auto db = std::make_unique<AppDatabase>(DatabaseConnection::forFile(dir.filePath("app.db")));
        runTask(loadThroughApp(db.get(), "book_contents", lines));
        runTask(loadThroughApp(db.get(), "responses", texts));
        PlainDatabase raw(dir.filePath("plain.db"));
        raw.load("book_contents", lines);
        raw.load("responses", texts);
        // A query built with zeros is used only for its SQL text, which the plain side later binds
        // with the real five arguments in the same order.
        const QString sql = db->getResponsesByBibleReference(0, 0, 0, 0, 0).sql();
        constexpr int queries = 200;
        qsizetype found = 0;
        const double app = seconds([&] {
            for (int q = 0; q < queries; ++q) {
                // Cycles through 66 sections, keeping the other four arguments the same for every
                // query.
                const int section = 648 + q % 66;
                found += runTask(db->getResponsesByBibleReference(section, 3, 5, 10, 12).get()).size();
            }
        });
        qint64 plainFound = 0;
        const double plain = seconds([&] {
            for (int q = 0; q < queries; ++q)
                plainFound += raw.selectCount(sql, {648 + q % 66, 3, 5, 10, 12});
        });
        std::printf("getResponsesByBibleReference, 31000 verses, %lld verses a reading: %.2f ms a query; plain C API %.2f ms\n",
                    qlonglong(found / queries), app * 1000 / queries, plain * 1000 / queries);
        // Both paths ran the same statement with the same arguments, so their totals are expected
        // to agree.
        if (found != plainFound)
            std::printf("unexpected: %lld verses against %lld\n", qlonglong(found), qlonglong(plainFound));
    }
    return 0;
}

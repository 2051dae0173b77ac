// Full downloads of the synthetic book from the loopback sample server, resized
// to 2,000, 20,000 and 100,000 lines (500 sections per 20,000 lines, three
// languages). Prints the download end to end (the clock runs until the queue's
// final steps, the prunes among them, have ended), then the same pages fetched,
// decoded and stored one step at a time to split the time, the three prunes, and
// beside them the limit: the same decoded pages written over the bare C API by a
// prepared multi-row INSERT OR REPLACE (1000 rows a statement, one transaction
// per table and page, JSON values bound as read, texts as UTF-8), SQLite's share
// of it alone, and each prune as one plain DELETE over the bare C API on a copy
// of the same stored rows.
//
//   bench_sync [lines ...]   (default: 2000 20000 100000)

#include "controllers/sync_controller.h"
#include "database/app_database.h"
#include "database/connection/database_connection.h"
#include "database/iso_date_text.h"
#include "platform/build_settings.h"
#include "services/gzip_interceptor.h"
#include "services/service.h"
#include "services/sync_document.h"

#include "common/coro_test.h"
#include "sync_test_environment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <qcoronetworkreply.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>

namespace {

// Runs a task on a real event loop: the tests' runTask polls with pauses of 10 ms,
// which would dominate every figure here.
template<typename T>
QCoro::Task<void> settle(QCoro::Task<T> task, coro_test::Outcome<T> *out, QEventLoop *loop)
{
    // The value or the exception is kept in the outcome, so the waiting caller can rethrow it
    // after the loop instead of losing it inside the coroutine.
    try {
        out->value.emplace(co_await std::move(task));
    } catch (...) {
        out->error = std::current_exception();
    }
    // done is set before quit. If the task ends before the loop has started, the caller sees done
    // and never enters exec, since a quit sent before exec does not stop a later exec.
    out->done = true;
    loop->quit();
}

// The void form of settle. It records true as the value only so that the same outcome shape (done,
// value, error) serves both forms.
QCoro::Task<void> settleVoid(QCoro::Task<void> task, coro_test::Outcome<bool> *out, QEventLoop *loop)
{
    try {
        co_await std::move(task);
        out->value.emplace(true);
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
    loop->quit();
}

// Blocks the caller on a nested event loop until the task ends, then returns its value or rethrows
// its exception. Network replies and the controller's signals are served meanwhile.
template<typename T>
T await(QCoro::Task<T> task)
{
    QEventLoop loop;
    coro_test::Outcome<T> out;
    // The running task is held in a local until the loop has ended. out and loop live in this
    // frame, which outlasts the coroutine's use of them.
    auto running = settle<T>(std::move(task), &out, &loop);
    // A task that finished without suspending has already called quit. Entering exec then would
    // wait for a quit that never comes.
    if (!out.done)
        loop.exec();
    if (out.error)
        std::rethrow_exception(out.error);
    // value is set whenever no error was recorded, because settle marks done only after one of the
    // two.
    return std::move(*out.value);
}

// Same as the template, for a task with no value to return.
void await(QCoro::Task<void> task)
{
    QEventLoop loop;
    coro_test::Outcome<bool> out;
    auto running = settleVoid(std::move(task), &out, &loop);
    if (!out.done)
        loop.exec();
    if (out.error)
        std::rethrow_exception(out.error);
}

// Lets the queue's final steps (prunes, the update count) end.
void awaitIdle(SyncController &controller)
{
    // Quits on the first change of isSyncing. If the controller is not syncing at the call, it
    // returns at once, so it is only useful right after something that starts a sync.
    QEventLoop loop;
    QObject::connect(&controller, &SyncController::isSyncingChanged, &loop, &QEventLoop::quit);
    if (controller.isSyncing())
        loop.exec();
}

// An odd count, so the median below is one measured run rather than a mean of two.
constexpr int kRepeats = 3;

// Sorts its own copy and takes the middle element: 1.2, 0.9 and 1.5 give 1.2. The list must not be
// empty.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Nanoseconds elapsed, as seconds for the printed figures.
double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// The same signed form as the client's, posted by a bare network manager that
// keeps the raw gzip bytes: the transfer alone.
QCoro::Task<QByteArray> fetchRaw(QNetworkAccessManager *manager, QList<SyncRequest> body, int page)
{
    // The same signed fields the client posts for this page, so the server does the same work as
    // for the app.
    const Service::ApiParameters fields = Service::instance().formFields(false, body, page);
    // Each field becomes one form-data part named by its key, with its value as UTF-8.
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto &[name, value] : fields) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition", "form-data; name=\"" + name.toLatin1() + '"');
        part.setBody(value.toUtf8());
        form->append(part);
    }
    QNetworkRequest request(Service::endpoint());
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // The sample server's certificate is trusted by adding the content CA file to the default set.
    tls.addCaCertificates(QSslCertificate::fromPath(BuildSettings::contentCaFile()));
    request.setSslConfiguration(tls);
    // Because Accept-Encoding is set by hand, Qt's network manager leaves the body compressed.
    // This is what lets the transfer be timed apart from inflating.
    request.setRawHeader("Accept-Encoding", "gzip");
    QNetworkReply *reply = manager->post(request, form);
    // From here the form belongs to the reply and is freed with it.
    form->setParent(reply);
    co_await reply;
    // The whole gzip body, read at once after the reply has finished.
    const QByteArray bytes = reply->readAll();
    reply->deleteLater();
    co_return bytes;
}

// Page 1 comes first because only its inflated answer holds the page count. Pages 2 to that count
// follow one at a time, in order, and a count of 0 or 1 leaves page 1 alone.
QCoro::Task<QList<QByteArray>> fetchAllRaw(QNetworkAccessManager *manager, QList<SyncRequest> body)
{
    QList<QByteArray> pages;
    pages.append(co_await fetchRaw(manager, body, 1));
    // Decoded here only to read "pages". The timed decoding in run works on the raw bytes again.
    const QJsonObject first = GzipInterceptor::decodeJson(GzipInterceptor::inflate(pages.first())).toObject();
    const int count = first.value(QStringLiteral("pages")).toInt();
    for (int page = 2; page <= count; ++page)
        pages.append(co_await fetchRaw(manager, body, page));
    co_return pages;
}

// ---------------------------------------------------------------- the limit

void check(int rc, sqlite3 *db, const char *what)
{
    // SQLite's DONE and ROW are results of stepping, not failures, so one check serves open,
    // prepare, exec and step alike.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// The table name is joined into the SQL as given, so callers pass only the fixed table names of
// this file.
qint64 countRows(sqlite3 *db, const char *table)
{
    sqlite3_stmt *statement = nullptr;
    check(sqlite3_prepare_v2(db, (QByteArray("SELECT COUNT(*) FROM ") + table).constData(), -1, &statement, nullptr), db,
          "count");
    sqlite3_step(statement);
    const qint64 n = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return n;
}

// A file of its own with the app's schema, written over the bare C API.
class RawStore
{
public:
    // Creates or opens the file and runs the app's own create statements, so table and column
    // names match the rows the sync produces.
    explicit RawStore(const QString &path)
    {
        // One thread uses it, as the app's worker its own connection: no mutex.
        check(sqlite3_open_v2(path.toUtf8().constData(), &_db,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr),
              _db, "open");
        for (const QString &statement : AppDatabase::createStatements())
            exec(statement);
    }
    // Cached statements are finalized before the close, because SQLite will not close a connection
    // that still holds unfinalized statements.
    ~RawStore()
    {
        for (auto it = _statements.begin(); it != _statements.end(); ++it)
            sqlite3_finalize(it.value());
        sqlite3_close(_db);
    }

    // Throws on any failure, so a failed BEGIN or COMMIT stops the benchmark instead of timing a
    // half-written page.
    void exec(const QString &sql) { check(sqlite3_exec(_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), _db, "exec"); }

    // One page: each table's rows in one transaction, 1000 rows a prepared statement.
    void storePage(const QList<QPair<QString, QList<ServerRow>>> &tables)
    {
        IsoDateText dates;
        // One transaction per table of the page. Without BEGIN, each multi-row insert would commit
        // on its own.
        for (const auto &[table, rows] : tables) {
            exec(QStringLiteral("BEGIN"));
            // Chunks of at most 1000 rows: 2,500 rows give statements of 1000, 1000 and 500 rows.
            // The last one is cached apart because the row count is part of its SQL.
            for (qsizetype start = 0; start < rows.size(); start += 1000) {
                const qsizetype n = std::min<qsizetype>(1000, rows.size() - start);
                // The columns are those of the chunk's first row. Every row in the chunk is bound
                // in that key order and count, so the rows of one table must share the first row's
                // keys.
                const QStringList &keys = rows.at(start).keys();
                sqlite3_stmt *statement = prepared(table, keys, int(n));
                // Parameters are numbered across the whole multi-row statement: with 3 keys, the
                // second row's first value is parameter 4.
                int index = 1;
                // Holds each text's UTF-8 bytes until the step below, because SQLITE_STATIC lets
                // SQLite read them in place without a copy. Room for every value of the chunk is
                // reserved up front.
                std::vector<QByteArray> texts;
                texts.reserve(size_t(n * keys.size()));
                for (qsizetype r = start; r < start + n; ++r) {
                    const QVariantList &values = rows.at(r).values();
                    for (qsizetype k = 0; k < values.size(); ++k) {
                        const QVariant &value = values.at(k);
                        // updated_at is stored as seconds. A text that IsoDateText cannot read is
                        // stored as NULL.
                        const bool date = keys.at(k) == QLatin1String("updated_at");
                        if (value.isNull()) {
                            sqlite3_bind_null(statement, index);
                        } else if (value.typeId() == QMetaType::QString) {
                            if (date) {
                                const std::optional<qint64> seconds = dates.storedSeconds(value.toString());
                                seconds ? sqlite3_bind_int64(statement, index, *seconds)
                                        : sqlite3_bind_null(statement, index);
                            } else {
                                texts.push_back(value.toString().toUtf8());
                                sqlite3_bind_text(statement, index, texts.back().constData(),
                                                  int(texts.back().size()), SQLITE_STATIC);
                            }
                        } else if (value.typeId() == QMetaType::Double) {
                            // Doubles stay real. Any other type, integers and booleans among them,
                            // is bound as a 64-bit integer.
                            sqlite3_bind_double(statement, index, value.toDouble());
                        } else {
                            sqlite3_bind_int64(statement, index, value.toLongLong());
                        }
                        ++index;
                    }
                }
                // One step inserts all n rows. Reset and cleared bindings leave the cached
                // statement ready for its next use, with no value left over from this chunk.
                check(sqlite3_step(statement), _db, "insert");
                sqlite3_reset(statement);
                sqlite3_clear_bindings(statement);
            }
            exec(QStringLiteral("COMMIT"));
        }
    }

    // The same page straight from the decoded answer: each row's JSON values bound
    // as they are read, no row objects in between (a book's lines to book_contents
    // with book_id added).
    void storeJsonPage(const QJsonArray &page, const QString &bookTable, qint64 bookId)
    {
        // The page's items are grouped by table, in the order the tables first appear, found by a
        // linear scan.
        QList<QPair<QString, QList<QJsonObject>>> tables;
        for (const QJsonValue &element : page) {
            const QJsonObject item = element.toObject();
            const QString name = item.value(QStringLiteral("object")).toString();
            // The book's own table maps to book_contents, the table the lines are stored in.
            const QString table = name == bookTable ? QStringLiteral("book_contents") : name;
            qsizetype at = 0;
            while (at < tables.size() && tables.at(at).first != table)
                ++at;
            if (at == tables.size())
                tables.append({table, {}});
            tables[at].second.append(item.value(QStringLiteral("data")).toObject());
        }
        IsoDateText dates;
        for (const auto &[table, rows] : tables) {
            const bool lines = table == QLatin1String("book_contents");
            exec(QStringLiteral("BEGIN"));
            for (qsizetype start = 0; start < rows.size(); start += 1000) {
                const qsizetype n = std::min<qsizetype>(1000, rows.size() - start);
                // The chunk's first row's keys, plus book_id last for lines, since the JSON holds
                // no book id. Its value is bound after each row's own values.
                QStringList keys = rows.at(start).keys();
                if (lines)
                    keys << QStringLiteral("book_id");
                sqlite3_stmt *statement = prepared(table, keys, int(n));
                int index = 1;
                std::vector<QByteArray> texts;
                texts.reserve(size_t(n * keys.size()));
                for (qsizetype r = start; r < start + n; ++r) {
                    const QJsonObject &data = rows.at(r);
                    // Each row's values are bound in its own key order. QJsonObject keeps keys
                    // sorted, so this lines up with the first row's keys only when the rows share
                    // the same keys.
                    for (auto it = data.constBegin(); it != data.constEnd(); ++it, ++index) {
                        const QJsonValue value = it.value();
                        switch (value.type()) {
                        case QJsonValue::String:
                            if (it.key() == QLatin1String("updated_at")) {
                                const std::optional<qint64> seconds = dates.storedSeconds(value.toString());
                                seconds ? sqlite3_bind_int64(statement, index, *seconds)
                                        : sqlite3_bind_null(statement, index);
                            } else {
                                texts.push_back(value.toString().toUtf8());
                                sqlite3_bind_text(statement, index, texts.back().constData(),
                                                  int(texts.back().size()), SQLITE_STATIC);
                            }
                            break;
                        // A number is bound as an integer when it is one. 42 comes back as 42 from
                        // toInteger and is bound as int64; 2.5 gives the default 0, which differs,
                        // so it is bound as a double.
                        case QJsonValue::Double: {
                            const double real = value.toDouble();
                            const qint64 integer = value.toInteger();
                            if (double(integer) == real)
                                sqlite3_bind_int64(statement, index, integer);
                            else
                                sqlite3_bind_double(statement, index, real);
                            break;
                        }
                        // Booleans go in as 0 and 1. Null, arrays and objects fall through to
                        // NULL.
                        case QJsonValue::Bool:
                            sqlite3_bind_int64(statement, index, value.toBool() ? 1 : 0);
                            break;
                        default:
                            sqlite3_bind_null(statement, index);
                        }
                    }
                    // index++ steps past book_id, so the next row starts on its own first
                    // parameter.
                    if (lines)
                        sqlite3_bind_int64(statement, index++, bookId);
                }
                check(sqlite3_step(statement), _db, "insert");
                sqlite3_reset(statement);
                sqlite3_clear_bindings(statement);
            }
            exec(QStringLiteral("COMMIT"));
        }
    }

    qint64 count(const char *table) { return countRows(_db, table); }

private:
    // Returns the cached statement for this table, column list and row count, or prepares and
    // caches one under a key such as "section|id,english|1000". Rows times keys must fit SQLite's
    // limit on parameters.
    sqlite3_stmt *prepared(const QString &table, const QStringList &keys, int rows)
    {
        const QString id = table + QLatin1Char('|') + keys.join(QLatin1Char(',')) + QLatin1Char('|') + QString::number(rows);
        if (sqlite3_stmt *known = _statements.value(id))
            return known;
        QStringList quoted;
        // Column names are double-quoted, so a name that is also an SQL word, such as the book's
        // "table" column, still parses.
        for (const QString &key : keys)
            quoted << QLatin1Char('"') + key + QLatin1Char('"');
        // With 3 keys, the group is "(?, ?, ?)". It is repeated once per row, joined by commas.
        const QString group = QStringLiteral("(?") + QStringLiteral(", ?").repeated(keys.size() - 1) + QLatin1Char(')');
        const QByteArray sql = (QStringLiteral("INSERT OR REPLACE INTO \"") + table + QStringLiteral("\" (")
                                + quoted.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ")
                                + QStringList(rows, group).join(QStringLiteral(", ")))
                                   .toUtf8();
        sqlite3_stmt *statement = nullptr;
        check(sqlite3_prepare_v2(_db, sql.constData(), int(sql.size()), &statement, nullptr), _db, "prepare");
        _statements.insert(id, statement);
        return statement;
    }

    sqlite3 *_db = nullptr;
    QHash<QString, sqlite3_stmt *> _statements;
};

// The rows of each page grouped by table as the controller groups them (a book's
// lines to book_contents with book_id added), made before the clock starts.
QList<QList<QPair<QString, QList<ServerRow>>>> groupPages(const QList<QJsonArray> &pages, const QString &bookTable,
                                                          qint64 bookId)
{
    // Rows become ServerRow objects here, so storePage later times SQLite without building them.
    // This building is timed on its own as the grouping figure.
    QList<QList<QPair<QString, QList<ServerRow>>>> grouped;
    for (const QJsonArray &rows : pages) {
        QList<QPair<QString, QList<ServerRow>>> tables;
        for (const QJsonValue &element : rows) {
            const QJsonObject item = element.toObject();
            const QString name = item.value(QStringLiteral("object")).toString();
            ServerRow row = ServerRow::fromJson(item.value(QStringLiteral("data")).toObject());
            QString table = name;
            if (name == bookTable) {
                // The book's lines get book_id, since their JSON carries none, and go to
                // book_contents, as the controller stores them.
                row.insert(QStringLiteral("book_id"), bookId);
                table = QStringLiteral("book_contents");
            }
            // A linear scan keeps each table's rows together, in the order the table first appears
            // on the page.
            qsizetype at = 0;
            while (at < tables.size() && tables.at(at).first != table)
                ++at;
            if (at == tables.size())
                tables.append({table, {}});
            tables[at].second.append(row);
        }
        grouped.append(tables);
    }
    return grouped;
}

// ---------------------------------------------------------------- the served book

void execOn(sqlite3 *db, const QString &sql)
{
    // The same as RawStore::exec, for a connection not held in a class.
    check(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), db, "exec");
}

// The served copy of the synthetic book (book 90, lines 1 to 20,000 in sections
// from 5000, 40 lines each, texts from 500001), cut or grown to `lines` lines the
// way the content script makes them.
void resizeServedBook(const QString &path, int lines)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open served");
    execOn(db, QStringLiteral("BEGIN"));
    // Trimming comes first. Lines past the new count go, then the sections from 5000 and the texts
    // above 500000 that no remaining line names. With 2,000 lines, sections 5000 to 5049 stay.
    execOn(db, QStringLiteral("DELETE FROM synthetic_book WHERE line_id > %1").arg(lines));
    execOn(db, QStringLiteral("DELETE FROM section WHERE id >= 5000 AND id NOT IN (SELECT section FROM synthetic_book "
                              "WHERE section IS NOT NULL)"));
    execOn(db, QStringLiteral("DELETE FROM responses WHERE response_id > 500000 AND response_id NOT IN "
                              "(SELECT response_id FROM synthetic_book WHERE response_id IS NOT NULL)"));
    // Three prepared statements are reused for every added line. Each step is followed by a reset,
    // so the next binds start a fresh run.
    sqlite3_stmt *line = nullptr, *text = nullptr, *section = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO synthetic_book (line_id, response_id, role, season, section, subsection, "
                                 "updated_at) VALUES (?, ?, ?, NULL, ?, 0, '2024-12-01 10:00:00')", -1, &line, nullptr),
          db, "prepare line");
    check(sqlite3_prepare_v2(db, "INSERT INTO responses (response_id, english, arabic, coptic, updated_at) "
                                 "VALUES (?, ?, ?, ?, '2024-12-01 10:00:00')", -1, &text, nullptr),
          db, "prepare text");
    // OR IGNORE because 40 lines share one section: only the first of them adds it, and the other
    // 39 inserts are ignored.
    check(sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO section (id, english, arabic, coptic, is_collapsed, updated_at) "
                                 "VALUES (?, ?, ?, ?, ?, '2024-12-01 10:00:00')", -1, &section, nullptr),
          db, "prepare section");
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is freed when the lambda returns.
    const auto bindText = [](sqlite3_stmt *statement, int index, const QString &value) {
        const QByteArray utf8 = value.toUtf8();
        sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    };
    // The role of each added line, cycling through these eight values by line number.
    const int speaking[] = {1, 2, 3, 5, 9, 6, 8, 4};
    // Growing. For 20,000 lines or fewer this loop runs zero times, and only the trims above
    // change the book.
    for (int n = 20001; n <= lines; ++n) {
        const int sectionId = 5000 + (n - 1) / 40;
        const int k = sectionId - 5000 + 1;
        sqlite3_bind_int64(section, 1, sectionId);
        bindText(section, 2, QStringLiteral("Synthetic section %1").arg(k));
        bindText(section, 3, QStringLiteral("قسم تجريبي %1").arg(k));
        bindText(section, 4, QStringLiteral("ⲥⲁϫⲓ %1").arg(k));
        // Every 50th section is marked collapsed: k = 550 gives 1, k = 551 gives 0.
        sqlite3_bind_int64(section, 5, k % 50 == 0 ? 1 : 0);
        check(sqlite3_step(section), db, "section");
        sqlite3_reset(section);

        sqlite3_bind_int64(text, 1, 500000 + n);
        bindText(text, 2, QStringLiteral("Synthetic line %1: a sentence of ordinary length to fill the column of the reader.").arg(n));
        bindText(text, 3, QStringLiteral("سطر تجريبي %1: جملة بطول عادي لملء عمود القارئ.").arg(n));
        bindText(text, 4, QStringLiteral("ⲥⲁϫⲓ %1: ⲟⲩⲥⲁϫⲓ ⲛ̀ⲧⲉ ⲡⲓϫⲱⲙ ⲉⲧⲟⲩⲱϣ ⲙ̀ⲙⲟϥ.").arg(n));
        check(sqlite3_step(text), db, "text");
        sqlite3_reset(text);

        sqlite3_bind_int64(line, 1, n);
        sqlite3_bind_int64(line, 2, 500000 + n);
        sqlite3_bind_int64(line, 3, speaking[n % 8]);
        sqlite3_bind_int64(line, 4, sectionId);
        check(sqlite3_step(line), db, "line");
        sqlite3_reset(line);
    }
    sqlite3_finalize(line);
    sqlite3_finalize(text);
    sqlite3_finalize(section);
    // The book's line count is set to the lines kept, since the prune of lines deletes those past
    // their book's count.
    execOn(db, QStringLiteral("UPDATE book SET lines = %1 WHERE id = 90").arg(lines));
    // All trims and inserts land in one transaction.
    execOn(db, QStringLiteral("COMMIT"));
    sqlite3_close(db);
}

// rows is the count the download added across the three tables; total is its seconds.
struct Figures
{
    qint64 rows = 0;
    double total = 0;
};

Figures downloadWithController(SyncTestEnvironment &env, const QString &bookTable)
{
    SyncController &controller = env.controller();
    // The book list is synced first, off the clock, so the book is known before its contents are
    // downloaded. awaitIdle lets that sync's final steps end too.
    await(controller.syncBooks(await(controller.getBookSync())));
    awaitIdle(controller);
    // Rows already stored are counted here and subtracted after, so only the download's own rows
    // are figured.
    const qint64 before = env.count("book_contents") + env.count("section") + env.count("responses");
    QElapsedTimer timer;
    timer.start();
    await(controller.downloadBooks({bookTable}));
    // The clock stops only once isSyncing changes after downloadBooks, so the final steps, the
    // prunes among them, fall inside the figure.
    awaitIdle(controller);
    Figures figures;
    figures.total = seconds(timer);
    figures.rows = env.count("book_contents") + env.count("section") + env.count("responses") - before;
    return figures;
}

// Pages are stored one after another, each awaited before the next.
QCoro::Task<void> storeAll(SyncController *controller, QList<QJsonArray> pages)
{
    for (const QJsonArray &rows : pages)
        co_await controller->parseAndLoadResponse(rows);
}

// Only the three content tables are emptied, through the app's own connection. The book row stays,
// so the book is still known.
void emptyTheBook(SyncTestEnvironment &env)
{
    for (const char *table : {"book_contents", "section", "responses"})
        await(env.database().connection().execute(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
}

qint64 storedRows(SyncTestEnvironment &env)
{
    return env.count("book_contents") + env.count("section") + env.count("responses");
}

// The three prunes as plain statements, prepared on a connection of their own to
// a page by page copy of the app's file: the lines past their book's count, then
// the sections and the texts that no line names.
class PlainPrunes
{
public:
    // The arrays below are indexed 0 for lines, 1 for sections and 2 for texts.
    static constexpr int kCount = 3;

    PlainPrunes(const QString &original, const QString &path)
    {
        // One thread uses it, as the worker its own connection: no mutex.
        check(sqlite3_open_v2(path.toUtf8().constData(), &_db,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr),
              _db, "open copy");
        // The original is opened read-only. The backup copies all its pages in one step (-1) into
        // this connection's file, and the source is then closed.
        sqlite3 *source = nullptr;
        check(sqlite3_open_v2(original.toUtf8().constData(), &source, SQLITE_OPEN_READONLY, nullptr), source,
              "open original");
        sqlite3_backup *backup = sqlite3_backup_init(_db, "main", source, "main");
        // A failed init gives no backup, and passing SQLITE_ERROR to check throws with this
        // connection's message.
        if (!backup)
            check(SQLITE_ERROR, _db, "copy");
        check(sqlite3_backup_step(backup, -1), _db, "copy");
        check(sqlite3_backup_finish(backup), _db, "copy");
        sqlite3_close(source);
        const char *const statements[kCount] = {
            // Book by book (CROSS JOIN keeps that order), each one's surplus lines
            // found through the lines' key, as the app deletes them.
            "DELETE FROM book_contents WHERE rowid IN (SELECT bc.rowid FROM book AS b CROSS JOIN book_contents AS bc "
            "ON bc.book_id = b.id AND bc.line_id > b.lines)",
            "DELETE FROM section WHERE id NOT IN (SELECT section FROM book_contents WHERE section IS NOT NULL)",
            "DELETE FROM responses WHERE response_id NOT IN "
            "(SELECT response_id FROM book_contents WHERE response_id IS NOT NULL)",
        };
        // Prepared once here, so each run times only the delete.
        for (int i = 0; i < kCount; ++i)
            check(sqlite3_prepare_v2(_db, statements[i], -1, &_statements[i], nullptr), _db, "prepare prune");
    }
    ~PlainPrunes()
    {
        for (sqlite3_stmt *statement : _statements)
            sqlite3_finalize(statement);
        sqlite3_close(_db);
    }
    // The class owns raw handles that its destructor frees, so a copy would free them twice.
    PlainPrunes(const PlainPrunes &) = delete;
    PlainPrunes &operator=(const PlainPrunes &) = delete;

    // The rows the prune deleted.
    qint64 run(int prune)
    {
        // The reset lets the same statement run again in the next repeat. sqlite3_changes64 counts
        // the rows the last statement deleted, which is 0 once nothing is left.
        check(sqlite3_step(_statements[prune]), _db, "prune");
        sqlite3_reset(_statements[prune]);
        return sqlite3_changes64(_db);
    }

    qint64 count(const char *table) { return countRows(_db, table); }

private:
    sqlite3 *_db = nullptr;
    sqlite3_stmt *_statements[kCount] = {};
};

void run(int lines)
{
    const QString bookTable = QStringLiteral("synthetic_book");
    QTemporaryDir content;
    // The served file is a copy in a temporary directory, so resizing leaves the sample database
    // as it was.
    const QString served = content.filePath(QStringLiteral("content.db"));
    QFile::copy(SampleServer::bigSampleDatabase(), served);
    // Made writable by its owner, so the copy can be resized even when the source's permissions do
    // not allow writing.
    QFile::setPermissions(served, QFile::ReadOwner | QFile::WriteOwner);
    resizeServedBook(served, lines);
    SampleServer::Options options;
    options.database = served;
    SyncTestEnvironment env(options);
    if (!env.isReady()) {
        std::printf("%d lines: the sample server did not start: %s\n", lines, qPrintable(env.problem()));
        return;
    }
    // Sections are (lines + 39) / 40, rounded up: 2,000 lines give 50, and 2,001 would give 51.
    std::printf("\nsynthetic book, %d lines, %d sections, three languages\n", lines, (lines + 39) / 40);

    // End to end runs first, on the tables as the environment starts them. The steps below run
    // after they are emptied.
    const Figures endToEnd = downloadWithController(env, bookTable);
    std::printf("  end to end (downloadBooks to the end of the final steps, pages of %d rows): %lld rows in %.2f s"
                " = %.0f rows/s\n",
                SyncDocument::limit, static_cast<long long>(endToEnd.rows), endToEnd.total,
                endToEnd.rows / endToEnd.total);

    // The same pages again, one step at a time.
    SyncController &controller = env.controller();
    // Emptied so the timed steps store the same rows the download has just stored.
    emptyTheBook(env);
    // The three request lists are joined into one body, as fetchRaw posts them together.
    QList<SyncRequest> body = await(controller.getBookContentsSyncForBooks({bookTable}));
    body += await(controller.getSectionSyncForBooks({bookTable}));
    body += await(controller.getResponsesSyncForBooks({bookTable}));

    QNetworkAccessManager manager;
    QElapsedTimer timer;
    timer.start();
    // The transfer alone: raw gzip bytes, neither inflated nor parsed.
    const QList<QByteArray> raw = await(fetchAllRaw(&manager, body));
    const double transfer = seconds(timer);
    qint64 wireBytes = 0;
    for (const QByteArray &page : raw)
        wireBytes += page.size();

    timer.restart();
    QList<QByteArray> inflated;
    // Inflating and JSON parsing are timed apart, each over every page.
    for (const QByteArray &page : raw)
        inflated.append(GzipInterceptor::inflate(page));
    const double inflating = seconds(timer);
    qint64 jsonBytes = 0;
    timer.restart();
    QList<QJsonArray> pages;
    for (const QByteArray &page : inflated) {
        jsonBytes += page.size();
        // Only the answer's "data" array is kept. Both parseAndLoadResponse and the limit store
        // from it.
        pages.append(GzipInterceptor::decodeJson(page).toObject().value(QStringLiteral("data")).toArray());
    }
    const double parsing = seconds(timer);
    qint64 rows = 0;
    for (const QJsonArray &page : pages)
        rows += page.size();

    // Storing and its limit alternate, three times each, into emptied tables; the
    // medians are shown (this kind of machine is shared, single runs wander).
    QList<double> storingRuns;
    // The first run stores into the tables emptied above. Later runs empty them again, off the
    // clock.
    for (int run = 0; run < kRepeats; ++run) {
        if (run)
            emptyTheBook(env);
        timer.restart();
        await(storeAll(&controller, pages));
        storingRuns << seconds(timer);
    }
    const double storing = median(storingRuns);
    // Counted after the last run, to print beside the rows decoded.
    const qint64 stored = storedRows(env);

    // The prunes and their plain statements in turn, three times each, on the rows
    // just stored and on a copy of the file made before the first prune (the first
    // runs delete what there is to delete, the rest find nothing left).
    const char *const pruned[PlainPrunes::kCount] = {"book_contents", "section", "responses"};
    // The copy is taken after storing, so the plain deletes meet the same rows the app's prunes
    // will.
    QTemporaryDir pruneDir;
    // The path of the app's file is read from SQLite's own list of attached databases.
    PlainPrunes plainPrunes(env.scalar(QStringLiteral("SELECT file FROM pragma_database_list WHERE name = 'main'")).toString(),
                            pruneDir.filePath(QStringLiteral("copy.db")));
    qint64 prunedRows[PlainPrunes::kCount] = {};
    qint64 plainPrunedRows[PlainPrunes::kCount] = {};
    for (int prune = 0; prune < PlainPrunes::kCount; ++prune) {
        // Counting warms the copy's connection as storing warmed the app's.
        prunedRows[prune] = env.count(QLatin1String(pruned[prune]));
        // If the copy held different rows, the plain figures would describe other work, so this
        // size is given up.
        if (plainPrunes.count(pruned[prune]) != prunedRows[prune]) {
            std::printf("%d lines: the copy of %s does not hold the stored rows\n", lines, pruned[prune]);
            return;
        }
    }
    const AppDatabase &database = env.database();
    // The app's prunes, each awaited to its end, in the same order as the plain statements.
    const std::function<void()> appPrunes[PlainPrunes::kCount] = {
        [&database] { await(database.pruneOrphanedLines()); },
        [&database] { await(database.pruneOrphanedSections()); },
        [&database] { await(database.pruneOrphanedResponses()); },
    };
    QList<double> pruneRuns[PlainPrunes::kCount];
    QList<double> plainPruneRuns[PlainPrunes::kCount];
    // Each app prune is followed at once by its plain statement, prune by prune. In the first
    // repeat each deletes on its own file what there is to delete.
    for (int run = 0; run < kRepeats; ++run) {
        for (int prune = 0; prune < PlainPrunes::kCount; ++prune) {
            timer.restart();
            appPrunes[prune]();
            pruneRuns[prune] << seconds(timer);
            timer.restart();
            const qint64 deleted = plainPrunes.run(prune);
            plainPruneRuns[prune] << seconds(timer);
            if (run == 0) {
                // In the first repeat, the app's deleted rows are the count before minus the count
                // after. For example, 20,000 stored and 19,960 left give 40.
                prunedRows[prune] -= env.count(QLatin1String(pruned[prune]));
                plainPrunedRows[prune] = deleted;
            }
        }
    }
    // The prunes' share of the step sum is the sum of the three medians.
    double prunes = 0;
    for (const QList<double> &runs : pruneRuns)
        prunes += median(runs);

    // The limit, on a file of its own.
    const qint64 bookId = env.scalar(QStringLiteral("SELECT id FROM book WHERE \"table\" = 'synthetic_book'")).toLongLong();
    timer.restart();
    const auto grouped = groupPages(pages, bookTable, bookId);
    const double grouping = seconds(timer);
    QTemporaryDir plainDir;
    RawStore plain(plainDir.filePath(QStringLiteral("plain.db")));
    // Into emptied tables, as the controller's storing above.
    for (const auto &page : grouped)
        plain.storePage(page);
    // The first storePage pass above is off the clock. Emptying here makes the timed pass store
    // into emptied tables, as the controller's timed storing did.
    for (const char *table : {"book_contents", "section", "responses"})
        plain.exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    timer.restart();
    for (const auto &page : grouped)
        plain.storePage(page);
    // SQLite with its input built before the clock, set apart from the JSON path below.
    const double sqliteAlone = seconds(timer);
    QList<double> limitRuns;
    // Each limit run empties the tables, then stores straight from the decoded JSON. The median of
    // the runs is shown.
    for (int run = 0; run < kRepeats; ++run) {
        for (const char *table : {"book_contents", "section", "responses"})
            plain.exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        timer.restart();
        for (const QJsonArray &page : pages)
            plain.storeJsonPage(page, bookTable, bookId);
        limitRuns << seconds(timer);
    }
    const double limit = median(limitRuns);
    // Counted after the last limit run, to set beside the controller's stored rows.
    const qint64 storedPlainly = plain.count("book_contents") + plain.count("section") + plain.count("responses");

    std::printf("  %d pages, %lld rows, %.1f MB gzip on the wire, %.1f MB of JSON\n", int(raw.size()),
                static_cast<long long>(rows), wireBytes / 1e6, jsonBytes / 1e6);
    std::printf("  transfer (signed post, raw bytes):   %6.2f s\n", transfer);
    std::printf("  decoding: inflate %.2f s + JSON %.2f s = %6.2f s\n", inflating, parsing, inflating + parsing);
    std::printf("  storing (parseAndLoadResponse, median of %d): %6.2f s = %7.0f rows/s (%lld rows stored)\n", kRepeats,
                storing, rows / storing, static_cast<long long>(stored));
    std::printf("  limit (bare C API from the decoded pages, prepared multi-row insert, emptied tables): %6.2f s = %7.0f "
                "rows/s (%lld rows stored); storing runs at %.2fx the limit\n",
                limit, rows / limit, static_cast<long long>(storedPlainly), limit / storing);
    std::printf("  (SQLite alone, from server rows made before the clock: %.2f s = %.0f rows/s; making those rows from "
                "the JSON and grouping them: %.2f s)\n",
                sqliteAlone, rows / sqliteAlone, grouping);
    std::printf("  prunes, median of %d (rows the first run deleted), against one plain DELETE each over the bare C API:\n",
                kRepeats);
    const char *const pruneNames[PlainPrunes::kCount] = {"lines past their book's count", "sections no line names",
                                                         "texts no line names"};
    for (int prune = 0; prune < PlainPrunes::kCount; ++prune) {
        // A ratio above 1 means the app's prune took longer than the plain DELETE on the copy.
        const double app = median(pruneRuns[prune]);
        const double bare = median(plainPruneRuns[prune]);
        std::printf("    %-30s %8.1f ms (%lld) | plain %8.1f ms (%lld) | %.2fx the plain\n", pruneNames[prune], app * 1000,
                    static_cast<long long>(prunedRows[prune]), bare * 1000, static_cast<long long>(plainPrunedRows[prune]),
                    app / bare);
    }
    // Single timings and medians summed, set beside the end-to-end total measured first.
    std::printf("  the steps add up to %.2f s of the %.2f s end to end\n",
                transfer + inflating + parsing + storing + prunes, endToEnd.total);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Line-buffered stdout, so each printed line appears at once even when the output is piped.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Test mode points Qt's writable standard locations at test directories.
    QStandardPaths::setTestModeEnabled(true);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {2000, 20000, 100000};
    for (int lines : sizes)
        run(lines);
    return 0;
}

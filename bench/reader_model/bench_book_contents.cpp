// Opening a 20,000-line book (500 sections, a text in fifteen languages per line)
// the way the reader does, getBookContents down to the finished BookLine list,
// against the same two-join query stepped by hand over the SQLite C API into
// plain values (the plain way). Median of several runs each.

#include "common/coro_test.h"

#include "database/app_database.h"
#include "database/book_contents_queries.h"
#include "database/connection/database_connection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kLines = 20000;
constexpr int kSections = 500;
constexpr int kRuns = 5;
constexpr qint64 kBookId = 12;

const char *const kLanguages[] = {"english", "arabic", "coptic", "german", "french", "dutch", "spanish", "italian",
                                  "turkish", "simplified_chinese", "traditional_chinese", "portuguese", "urdu",
                                  "indonesian", "thai"};

void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

void fill(const QString &path)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");

    QString columns;
    QString places;
    for (const char *language : kLanguages) {
        columns += QStringLiteral(", ") + QLatin1String(language);
        places += QStringLiteral(", ?");
    }
    sqlite3_stmt *section = nullptr;
    check(sqlite3_prepare_v2(db, ("INSERT INTO section (id" + columns + ", is_collapsed, updated_at) VALUES (?" + places
                                  + ", 0, 1700000000)").toUtf8().constData(), -1, &section, nullptr),
          db, "prepare section");
    for (int s = 1; s <= kSections; ++s) {
        sqlite3_bind_int64(section, 1, s);
        for (int c = 0; c < 15; ++c) {
            const QByteArray name = QStringLiteral("%1 section %2").arg(QLatin1String(kLanguages[c])).arg(s).toUtf8();
            sqlite3_bind_text(section, c + 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        }
        check(sqlite3_step(section), db, "section");
        sqlite3_reset(section);
    }
    sqlite3_finalize(section);

    sqlite3_stmt *response = nullptr;
    check(sqlite3_prepare_v2(db, ("INSERT INTO responses (response_id" + columns + ", updated_at) VALUES (?" + places
                                  + ", 1700000000)").toUtf8().constData(), -1, &response, nullptr),
          db, "prepare response");
    sqlite3_stmt *line = nullptr;
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO book_contents (book_id, line_id, response_id, role, section, chapter, verse) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?)",
                             -1, &line, nullptr),
          db, "prepare line");
    const QByteArray arabic = QStringLiteral("السلام لك يا مريم العذراء القديسة والدة الإله").toUtf8();
    const QByteArray coptic = QStringLiteral("ⲭⲉⲣⲉ ⲛⲉ Ⲙⲁⲣⲓⲁ ϯⲡⲁⲣⲑⲉⲛⲟⲥ ⲉⲑⲟⲩⲁⲃ ⲑⲙⲁⲥⲛⲟⲩϯ").toUtf8();
    for (int l = 1; l <= kLines; ++l) {
        sqlite3_bind_int64(response, 1, l);
        for (int c = 0; c < 15; ++c) {
            QByteArray text = c == 1 ? arabic : c == 2 ? coptic
                                                       : QStringLiteral("Line %1 of the book in %2, a sentence of ordinary length.")
                                                             .arg(l)
                                                             .arg(QLatin1String(kLanguages[c]))
                                                             .toUtf8();
            sqlite3_bind_text(response, c + 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        check(sqlite3_step(response), db, "response");
        sqlite3_reset(response);

        sqlite3_bind_int64(line, 1, kBookId);
        sqlite3_bind_int64(line, 2, l);
        sqlite3_bind_int64(line, 3, l);
        sqlite3_bind_int64(line, 4, l % 12);
        sqlite3_bind_int64(line, 5, 1 + (l - 1) * kSections / kLines);
        sqlite3_bind_int64(line, 6, 1 + l / 40);
        sqlite3_bind_int64(line, 7, 1 + l % 40);
        check(sqlite3_step(line), db, "line");
        sqlite3_reset(line);
    }
    sqlite3_finalize(response);
    sqlite3_finalize(line);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

// The same statement as the reader's, every column read into plain values.
qint64 plainJoin(const QString &path)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    sqlite3_stmt *statement = nullptr;
    check(sqlite3_prepare_v2(db,
                             "SELECT bc.*, s.*, r.* FROM book_contents AS bc "
                             "LEFT OUTER JOIN section AS s ON s.id = bc.section "
                             "LEFT OUTER JOIN responses AS r ON r.response_id = bc.response_id "
                             "WHERE bc.book_id = ?1 ORDER BY bc.line_id ASC",
                             -1, &statement, nullptr),
          db, "prepare join");
    sqlite3_bind_int64(statement, 1, kBookId);
    const int count = sqlite3_column_count(statement);
    std::vector<std::vector<QVariant>> rows;
    rows.reserve(kLines);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        std::vector<QVariant> row;
        row.reserve(count);
        for (int c = 0; c < count; ++c) {
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_INTEGER:
                row.emplace_back(qint64(sqlite3_column_int64(statement, c)));
                break;
            case SQLITE_TEXT:
                row.emplace_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, c)),
                                                   sqlite3_column_bytes(statement, c)));
                break;
            default:
                row.emplace_back();
            }
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return qint64(rows.size());
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("app.db"));

    {
        // Lets the app create the schema, then fills it directly.
        AppDatabase schema(DatabaseConnection::forFile(path));
        runTask(getSection(schema, 1));
    }
    fill(path);

    AppDatabase database(DatabaseConnection::forFile(path));
    const UIBook book({.id = kBookId, .lines = kLines});
    runTask(getSection(database, 1)); // opens the file outside the timed runs

    std::vector<double> app_ms;
    std::vector<double> plain_ms;
    qsizetype appLines = 0;
    qint64 plainLines = 0;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        appLines = runTask(getBookContents(database, book), 120000).size();
        app_ms.push_back(timer.nsecsElapsed() / 1e6);

        timer.restart();
        plainLines = plainJoin(path);
        plain_ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    if (appLines != kLines || plainLines != kLines) {
        std::fprintf(stderr, "expected %d lines, got %lld and %lld\n", kLines, qint64(appLines), plainLines);
        return 1;
    }
    const double appMedian = median(app_ms);
    const double plainMedian = median(plain_ms);
    std::printf("getBookContents, %d lines, two left joins: %.1f ms (median of %d)\n", kLines, appMedian, kRuns);
    std::printf("plain SQLite C API, same join and columns:  %.1f ms (median of %d)\n", plainMedian, kRuns);
    std::printf("ratio: %.2fx\n", appMedian / plainMedian);
    return 0;
}

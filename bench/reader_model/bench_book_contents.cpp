// Opening a book of 2,000, 20,000 and 100,000 lines (500 sections per 20,000
// lines, a text in fifteen languages per line) the way the reader does,
// getBookContents down to the finished BookLine list, against the bare C API:
// the same two-join query stepped by hand, every column read straight into flat
// arrays of integers and texts (no QVariant, no record). Median of several runs.
//
//   bench_book_contents [lines ...]   (default: 2000 20000 100000)

#include "bare_sqlite.h"
#include "common/coro_test.h"

#include "database/app_database.h"
#include "database/book_contents_queries.h"
#include "database/connection/database_connection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTemporaryDir>


#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kLinesPerSection = 40;
constexpr int kRuns = 5;
constexpr qint64 kBookId = 12;

// getBookContents on this machine before it read rows in place (the reader's
// result set with a QVariant per value, every date converted), clocked then
// with the freeing of the lines and a polling wait of up to 10 ms: lines -> ms.
double measuredBefore(int lines)
{
    switch (lines) {
    case 2000:
        return 97.5;
    case 20000:
        return 952.0;
    case 100000:
        return 5417.1;
    default:
        return 0;
    }
}

const char *const kLanguages[] = {"english", "arabic", "coptic", "german", "french", "dutch", "spanish", "italian",
                                  "turkish", "simplified_chinese", "traditional_chinese", "portuguese", "urdu",
                                  "indonesian", "thai"};

void fill(const QString &path, int lines)
{
    const int kSections = (lines + kLinesPerSection - 1) / kLinesPerSection;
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
    for (int l = 1; l <= lines; ++l) {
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
        sqlite3_bind_int64(line, 5, 1 + (l - 1) / kLinesPerSection);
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

// The same statement as the reader's, every column read over the bare C API into
// flat arrays: integers as integers, texts decoded once into QString.
struct PlainRows
{
    std::vector<qint64> integers;
    std::vector<QString> texts;
    qint64 rows = 0;
};

PlainRows plainJoin(const QString &path, int lines)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    sqlite3_stmt *statement = nullptr;
    check(sqlite3_prepare_v2(db,
                             kReaderJoin, -1, &statement, nullptr),
          db, "prepare join");
    sqlite3_bind_int64(statement, 1, kBookId);
    const int count = sqlite3_column_count(statement);
    PlainRows plain;
    std::vector<qint64> &integers = plain.integers;
    std::vector<QString> &texts = plain.texts;
    integers.reserve(size_t(lines) * 16);
    texts.reserve(size_t(lines) * 31);
    qint64 &rows = plain.rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int c = 0; c < count; ++c) {
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_INTEGER:
                integers.push_back(sqlite3_column_int64(statement, c));
                break;
            case SQLITE_TEXT: {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, c));
                texts.push_back(QString::fromUtf8(text, sqlite3_column_bytes(statement, c)));
                break;
            }
            default:
                break;
            }
        }
        ++rows;
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return plain;
}

// Runs a task on a real event loop, so the answer from the worker is picked up at
// once (the tests' polling wait would add its pause to the figure).
QCoro::Task<void> settle(QCoro::Task<QList<BookLine>> task, QList<BookLine> *lines, bool *done, QEventLoop *loop)
{
    *lines = co_await std::move(task);
    *done = true;
    loop->quit();
}

// The lines as the reader receives them; freeing them is not part of the clock.
QList<BookLine> readLines(const AppDatabase &database, const UIBook &book)
{
    QEventLoop loop;
    QList<BookLine> lines;
    bool done = false;
    auto running = settle(getBookContents(database, book), &lines, &done, &loop);
    if (!done)
        loop.exec();
    return lines;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void measure(int lines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("app.db"));
    {
        // Lets the app create the schema, then fills it directly.
        AppDatabase schema(DatabaseConnection::forFile(path));
        runTask(getSection(schema, 1));
    }
    fill(path, lines);

    AppDatabase database(DatabaseConnection::forFile(path));
    const UIBook book({.id = kBookId, .lines = lines});
    runTask(getSection(database, 1)); // opens the file outside the timed runs

    std::vector<double> app_ms;
    std::vector<double> plain_ms;
    qsizetype appLines = 0;
    qint64 plainLines = 0;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        {
            const QList<BookLine> read = readLines(database, book);
            app_ms.push_back(timer.nsecsElapsed() / 1e6);
            appLines = read.size();
        }

        timer.restart();
        {
            const PlainRows plain = plainJoin(path, lines);
            plain_ms.push_back(timer.nsecsElapsed() / 1e6);
            plainLines = plain.rows;
        }
    }
    if (appLines != lines || plainLines != lines) {
        std::fprintf(stderr, "expected %d lines, got %lld and %lld\n", lines, qint64(appLines), plainLines);
        std::exit(1);
    }
    const double appMedian = median(app_ms);
    const double plainMedian = median(plain_ms);
    const double before = measuredBefore(lines);
    std::printf("%7d lines, %4d sections | getBookContents %8.1f ms", lines,
                (lines + kLinesPerSection - 1) / kLinesPerSection, appMedian);
    if (before > 0)
        std::printf(" (before: %8.1f ms)", before);
    std::printf(" | bare C API join %7.1f ms | ratio %.2fx\n", plainMedian, appMedian / plainMedian);
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QStandardPaths::setTestModeEnabled(true);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {2000, 20000, 100000};
    std::printf("getBookContents (two left joins, every column) against the bare C API, median of %d runs\n", kRuns);
    for (int lines : sizes)
        measure(lines);
    return 0;
}

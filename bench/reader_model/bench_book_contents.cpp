// Opening a book of 2,000, 20,000 and 100,000 lines (500 sections per 20,000
// lines, a text in fifteen languages per line) the way the reader does,
// getBookContents down to the finished BookLine list, against the bare C API on
// a warm connection: the same statements (the count of the lines, the sections
// they name, the lines with their texts), prepared once on a connection opened
// before the clock, stepped by hand, and every column they select decoded into
// flat arrays (integers as integers, texts as UTF-16 end to end in one buffer),
// no records in between. Medians of several runs, the two ways
// taken in turn.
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
#include <QHash>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr int kLinesPerSection = 40;
constexpr int kRuns = 5;
constexpr qint64 kBookId = 12;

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

// A column of the join read as the reader reads it: a text decoded into UTF-16,
// anything else kept as an integer (NULL as a mark of its own).
struct Column
{
    int at = 0;
    bool text = false;
};

constexpr qint64 kNull = std::numeric_limits<qint64>::min();

// Decoded texts end to end in one buffer, each found by its place in it: the
// decoding the reader does, without an allocation per text.
struct Texts
{
    struct Span
    {
        qint64 start = 0;
        qint32 length = -1; // -1: NULL
    };

    QString chars;
    std::vector<Span> spans;
    QStringDecoder decoder{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};

    void append(const char *utf8, int bytes)
    {
        // A UTF-8 byte makes at most one UTF-16 unit; resize leaves the new room
        // unwritten and grows the buffer geometrically.
        const qsizetype start = chars.size();
        chars.resize(start + bytes);
        const QChar *end = decoder.appendToBuffer(chars.data() + start, QByteArrayView(utf8, bytes));
        const qsizetype length = end - chars.constData() - start;
        chars.resize(start + length);
        spans.push_back({start, qint32(length)});
    }
    void appendNull() { spans.push_back({chars.size(), -1}); }
    // Keeps the buffers' room (resize, unlike clear, keeps the capacity).
    void clear()
    {
        chars.resize(0);
        spans.clear();
    }
};

// The book as flat arrays: each line's integers and texts, and the index of its
// section, whose columns are kept once.
struct PlainBook
{
    std::vector<qint64> lineIntegers;
    Texts lineTexts;
    std::vector<qint32> lineSection;
    std::vector<qint64> sectionIntegers;
    Texts sectionTexts;
    qint64 rows = 0;
    qint64 sections = 0;

    void clear()
    {
        lineIntegers.clear();
        lineTexts.clear();
        lineSection.clear();
        sectionIntegers.clear();
        sectionTexts.clear();
        rows = 0;
        sections = 0;
    }
};

// The statements the reader's open runs (the count of the book's lines, the
// sections they name, the lines with their texts), on a connection of their own,
// opened and prepared once: the code under test keeps its file open and its
// statements cached on the worker.
class PlainReader
{
public:
    PlainReader(const QString &path, const BookReadStatements &statements)
    {
        // One thread uses it, as the worker its own connection: no mutex.
        check(sqlite3_open_v2(path.toUtf8().constData(), &_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr), _db,
              "open");
        _count = prepare(statements.count);
        _sections = prepare(statements.sections);
        _lines = prepare(statements.lines);
        _section = columnsOf(_sections);
        _line = columnsOf(_lines);
        for (const Column &column : _line)
            ++(column.text ? _lineTexts : _lineIntegers);
        // The line's section reference, by the name the statement gives it.
        for (int c = 0; c < sqlite3_column_count(_lines); ++c) {
            if (std::strcmp(sqlite3_column_name(_lines, c), "bc.section") == 0)
                _sectionReference = c;
        }
        if (_sectionReference < 0) {
            std::fprintf(stderr, "the lines' statement names no section\n");
            std::exit(1);
        }
    }
    ~PlainReader()
    {
        for (sqlite3_stmt *statement : {_count, _sections, _lines})
            sqlite3_finalize(statement);
        sqlite3_close(_db);
    }
    PlainReader(const PlainReader &) = delete;
    PlainReader &operator=(const PlainReader &) = delete;

    // Into the arrays of the run before, emptied but not given back: the memory
    // the reader's worker allocates from is just as warm after its first run.
    void read(qint64 bookId, PlainBook &book)
    {
        book.clear();
        sqlite3_bind_int64(_count, 1, bookId);
        check(sqlite3_step(_count), _db, "count");
        const auto lines = size_t(sqlite3_column_int64(_count, 0));
        sqlite3_reset(_count);
        book.lineIntegers.reserve(lines * _lineIntegers);
        book.lineTexts.spans.reserve(lines * _lineTexts);
        book.lineSection.reserve(lines);

        // Each section row once, found again by its id.
        QHash<qint64, qint32> sectionAt;
        sqlite3_bind_int64(_sections, 1, bookId);
        int rc;
        while ((rc = sqlite3_step(_sections)) == SQLITE_ROW) {
            sectionAt.insert(integer(_sections, 0), qint32(sectionAt.size()));
            read(_sections, _section, book.sectionIntegers, book.sectionTexts);
        }
        check(rc, _db, "step sections");
        sqlite3_reset(_sections);

        sqlite3_bind_int64(_lines, 1, bookId);
        qint64 section = kNull;
        qint32 run = -1;
        while ((rc = sqlite3_step(_lines)) == SQLITE_ROW) {
            read(_lines, _line, book.lineIntegers, book.lineTexts);
            // A new run of lines starts with a section other than the line before's.
            const qint64 id = integer(_lines, _sectionReference);
            if (run < 0 || id != section) {
                section = id;
                run = sectionAt.value(id, -1);
                ++book.sections;
            }
            book.lineSection.push_back(run);
            ++book.rows;
        }
        check(rc, _db, "step lines");
        sqlite3_reset(_lines);
    }

private:
    sqlite3_stmt *prepare(const QString &sql)
    {
        sqlite3_stmt *statement = nullptr;
        check(sqlite3_prepare_v2(_db, sql.toUtf8().constData(), -1, &statement, nullptr), _db, "prepare");
        return statement;
    }

    static std::vector<Column> columnsOf(sqlite3_stmt *statement)
    {
        std::vector<Column> columns;
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            const char *declared = sqlite3_column_decltype(statement, c);
            columns.push_back({c, declared && std::strcmp(declared, "TEXT") == 0});
        }
        return columns;
    }

    static qint64 integer(sqlite3_stmt *statement, int at)
    {
        return sqlite3_column_type(statement, at) == SQLITE_NULL ? kNull : qint64(sqlite3_column_int64(statement, at));
    }

    static void read(sqlite3_stmt *statement, const std::vector<Column> &columns, std::vector<qint64> &integers,
                     Texts &texts)
    {
        for (const Column &column : columns) {
            if (!column.text) {
                integers.push_back(integer(statement, column.at));
            } else if (sqlite3_column_type(statement, column.at) == SQLITE_NULL) {
                texts.appendNull();
            } else {
                // The pointer first, then the length: asking for the text settles its encoding.
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column.at));
                texts.append(text, sqlite3_column_bytes(statement, column.at));
            }
        }
    }

    sqlite3 *_db = nullptr;
    sqlite3_stmt *_count = nullptr;
    sqlite3_stmt *_sections = nullptr;
    sqlite3_stmt *_lines = nullptr;
    std::vector<Column> _line;
    std::vector<Column> _section;
    int _sectionReference = -1;
    size_t _lineIntegers = 0;
    size_t _lineTexts = 0;
};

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

    PlainReader plain(path, bookReadStatements(database));
    PlainBook plainBook;
    plain.read(kBookId, plainBook); // warms the plain connection as getSection warmed the app's

    std::vector<double> app_ms;
    std::vector<double> plain_ms;
    qsizetype appLines = 0;
    qint64 plainLines = 0;
    qint64 plainSections = 0;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        {
            const QList<BookLine> read = readLines(database, book);
            app_ms.push_back(timer.nsecsElapsed() / 1e6);
            appLines = read.size();
        }

        timer.restart();
        plain.read(kBookId, plainBook);
        plain_ms.push_back(timer.nsecsElapsed() / 1e6);
        plainLines = plainBook.rows;
        plainSections = plainBook.sections;
    }
    const int sections = (lines + kLinesPerSection - 1) / kLinesPerSection;
    if (appLines != lines || plainLines != lines || plainSections != sections) {
        std::fprintf(stderr, "expected %d lines in %d sections, got %lld lines and %lld lines in %lld sections\n", lines,
                     sections, qint64(appLines), plainLines, plainSections);
        std::exit(1);
    }
    const double appMedian = median(app_ms);
    const double plainMedian = median(plain_ms);
    std::printf("%7d lines, %4d sections | getBookContents %8.1f ms | bare C API, warm %7.1f ms | ratio %.2fx\n", lines,
                sections, appMedian, plainMedian, appMedian / plainMedian);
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
    std::printf("getBookContents against the bare C API running the same statements (the count, the sections, the "
                "lines with their texts) and decoding every column they select into flat arrays on a warm "
                "connection, median of %d runs\n",
                kRuns);
    for (int lines : sizes)
        measure(lines);
    return 0;
}

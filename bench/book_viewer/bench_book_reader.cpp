// The reader over the synthetic book of the sample content (English, Coptic and
// Arabic, 40 lines a section, every fiftieth section collapsed by the content,
// speaking roles in turn) at 20,000, 100,000 and 300,000 lines, opened by
// its route from the home screen of the real root view, in a 1200 x 800 window.
//
// Every figure comes from a process of its own, started for it, so that an open
// is the first open of the book a user gets (nothing of the book read, laid out
// or allocated before it, every role shown) and a peak memory is that of its
// process. For each size, in turn, five times: an open (--open) and its limit
// (--limit); then the use sequence (--use) once. The open's ratio is the median
// of the opens over the median of the limits taken between them.
//
// Idle: the app is idle when, over the last second, the CPU of the whole process
// (every thread) grew by less than 10 ms beyond what the stall probe itself
// costs. The probe is a 1 ms timer on the UI thread; its cost per tick is
// calibrated on the settled home screen (the least of three half-second
// windows), and every CPU figure below is net of it. A figure "to idle" ends at
// the start of the quiet second; a wait for idle gives up after 120 s.
//
// An open (--open):
//   open          the reader's first painted frame (its spinner) to the list's
//                 first painted frame; also from the click, since the book is
//                 asked for before the reader's first frame is painted;
//   stall         the longest the UI thread kept the probe waiting, from the
//                 click (the route pushed) to idle, and the UI thread's CPU in it;
//   CPU           of the UI thread from the click and from the first frame to
//                 idle; of all threads from the first frame to idle; and each
//                 thread's own from the click to the first frame and from the
//                 first frame to the end of the quiet second (schedstat of
//                 /proc/self/task, summed by thread name; the UI thread's to
//                 idle and net of the probe);
//   peak memory   the peak resident size from the click to idle.
// Its limit (--limit), in a fresh process too, run where the open would start:
// the home screen shown and settled. The very statements the app runs to open a book
// (bookReadStatements: the count of its lines, the sections its lines name, the
// lines' seven columns with their texts), prepared and stepped over the C API of
// the library the app's connection loads (the bundle's when it is built),
// reading only what the store reads, texts decoded and packed as the store
// decodes and packs them, into flat arrays; then the first screen of rows made,
// laid out and painted by the app's own row layout, once.
// The use sequence (--use): the open; the scroll bar dragged to the bottom, then
// to the middle; font size 14 -> 16 and 16 -> 18, each to its painted frame;
// three collapses and expands of a section on screen by its header's handler; the
// settings screen, where the deacon's lines are hidden in the appearance dialog;
// back to the reader; the peak memory from the click to here, beside the home
// screen's resident size once it has settled. After it, not part of it:
// hiding a role by the settings (median of three), 30 resize steps of the window
// each to its painted frame and a collapse at once, and three re-opens from the
// home screen with every role shown.
// Every timed action starts on an idle app, but for the collapse after the
// resizes. Every wait has a time-out that says what did not happen and fails
// the size, with what was measured so far.
//
// Run without arguments for the table; `--open N`, `--limit N` and `--use N` run
// one process's part.

#include "common/coro_test.h"
#include "book_viewer/reader_fixture.h"

#include "controllers/preference_controller.h"
#include "database/app_database.h"
#include "database/book_contents_queries.h"
#include "database/connection/database_connection.h"
#include "database/connection/sqlite_library.h"
#include "models/book_store.h"
#include "platform/key_value_store.h"
#include "ui/book_viewer/book_list_view.h"
#include "ui/book_viewer/book_reader.h"
#include "ui/book_viewer/book_view.h"
#include "ui/book_viewer/page_line.h"
#include "ui/book_viewer/reader_style.h"
#include "ui/book_viewer/row_layout.h"
#include "ui/core/navigator.h"
#include "ui/my_app.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStringDecoder>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr qint64 kBook = 90;
constexpr int kPerSection = 40;
constexpr int kWidth = 1200;
constexpr int kHeight = 800;
const int kSizes[] = {20000, 100000, 300000};

constexpr qint64 kMs = 1000000;
constexpr qint64 kIdleWindowNs = 1000 * kMs;
constexpr qint64 kIdleCpuNs = 10 * kMs;
constexpr int kIdleTimeoutMs = 120000;
constexpr int kPaintTimeoutMs = 30000;
// Reading the largest book takes the worker seconds before anything is shown.
constexpr int kOpenTimeoutMs = 120000;
// Opens, and limits between them, whose medians are the open figures.
constexpr int kOpenRuns = 5;
// Collapses, expands and hidden roles whose medians are their figures.
constexpr int kToggleRuns = 3;
constexpr int kReopens = 3;
constexpr int kResizeSteps = 30;
constexpr int kResizeStepPx = 8;

// A wait that timed out: what did not happen. Ends the size.
struct Failure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const QString &what)
{
    throw Failure(what.toStdString());
}

// The C API as the app's connection has it: loaded by the same names, so the
// same library file, and the same handle once the app has opened it.
std::shared_ptr<SqliteLibrary> sqliteLibrary;

const SqliteLibrary &api()
{
    return *sqliteLibrary;
}

// Ends the run on a failed call: its figures would mean nothing.
void ok(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        fail(QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(api().sqlite3_errmsg(db))));
}

QString databasePath()
{
    return QString::fromLocal8Bit(qgetenv("VMK_DOCUMENTS_DIR")) + QStringLiteral("/app.db");
}

// The synthetic book of the sample content, written straight into the file.
void fill(int lines)
{
    const SqliteLibrary &c = api();
    sqlite3 *db = nullptr;
    ok(c.sqlite3_open_v2(databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
    ok(c.sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    const auto prepare = [&](const char *sql) {
        sqlite3_stmt *statement = nullptr;
        ok(c.sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), db, sql);
        return statement;
    };
    sqlite3_stmt *section = prepare("INSERT INTO section (id, english, arabic, coptic, is_collapsed, updated_at) "
                                    "VALUES (?1, ?2, ?3, ?4, ?5, 1733047200)");
    sqlite3_stmt *response = prepare("INSERT INTO responses (response_id, english, arabic, coptic, updated_at) "
                                     "VALUES (?1, ?2, ?3, ?4, 1733047200)");
    sqlite3_stmt *line = prepare("INSERT INTO book_contents (book_id, line_id, response_id, role, section, subsection, "
                                 "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, 0, 1733047200)");
    const auto bind = [&](sqlite3_stmt *statement, int index, const QString &text) {
        const QByteArray utf8 = text.toUtf8();
        c.sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    };
    const auto step = [&](sqlite3_stmt *statement, const char *what) {
        ok(c.sqlite3_step(statement), db, what);
        c.sqlite3_reset(statement);
    };
    const QString copticWord = QStringLiteral("ⲥⲁϫⲓ");
    const int speaking[] = {1, 2, 3, 5, 9, 6, 8, 4};
    for (int n = 1; n <= lines; ++n) {
        const int sectionId = 5000 + (n - 1) / kPerSection;
        if ((n - 1) % kPerSection == 0) {
            const int k = sectionId - 5000 + 1;
            c.sqlite3_bind_int64(section, 1, sectionId);
            bind(section, 2, QStringLiteral("Synthetic section %1").arg(k));
            bind(section, 3, QStringLiteral("قسم تجريبي %1").arg(k));
            bind(section, 4, QStringLiteral("%1 %2").arg(copticWord).arg(k));
            c.sqlite3_bind_int64(section, 5, k % 50 == 0 ? 1 : 0);
            step(section, "section");
        }
        const int responseId = 500000 + n;
        c.sqlite3_bind_int64(response, 1, responseId);
        bind(response, 2,
             QStringLiteral("Synthetic line %1: a sentence of ordinary length to fill the column of the reader.").arg(n));
        bind(response, 3, QStringLiteral("سطر تجريبي %1: جملة بطول عادي لملء عمود القارئ.").arg(n));
        bind(response, 4, QStringLiteral("%1 %2: ⲟⲩⲥⲁϫⲓ ⲛ̀ⲧⲉ ⲡⲓϫⲱⲙ ⲉⲧⲟⲩⲱϣ ⲙ̀ⲙⲟϥ.").arg(copticWord).arg(n));
        step(response, "response");

        c.sqlite3_bind_int64(line, 1, kBook);
        c.sqlite3_bind_int64(line, 2, n);
        c.sqlite3_bind_int64(line, 3, responseId);
        c.sqlite3_bind_int64(line, 4, speaking[n % 8]);
        c.sqlite3_bind_int64(line, 5, sectionId);
        step(line, "line");
    }
    for (sqlite3_stmt *statement : {section, response, line})
        c.sqlite3_finalize(statement);
    ok(c.sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    c.sqlite3_close_v2(db);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template<class Run>
double medianMs(int runs, Run run)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return median(times);
}

constexpr qint64 kNull = std::numeric_limits<qint64>::min();

// Texts end to end in large blocks, decoded and packed as the app's store does:
// an all-ASCII text a byte a letter; a text whose letters beyond ASCII lie in one
// run of 128 code points a byte a letter after the run's first code point; any
// other as UTF-16. Sections' texts stay UTF-16, as the store keeps them. Like
// the store's, a block is never grown or copied: a text that does not fit
// starts the next.
struct FlatTexts
{
    enum Kind : std::uint8_t { bytes1, window, utf16 };
    struct Span
    {
        std::uint32_t block = 0;
        std::uint32_t offset = 0;
        std::uint32_t letters = 0;
        Kind kind = bytes1;
    };
    static constexpr qsizetype blockSize = 2 << 20;

    std::vector<std::unique_ptr<char[]>> blocks;
    qsizetype blockBytes = 0;
    qsizetype used = 0;

    // At least `bytes` free bytes at an even offset.
    char *room(qsizetype bytes)
    {
        used += used & 1;
        if (blocks.empty() || used + bytes > blockBytes) {
            blockBytes = std::max(blockSize, bytes);
            blocks.emplace_back(new char[std::size_t(blockBytes)]);
            used = 0;
        }
        return blocks.back().get() + used;
    }
    Span place(qsizetype bytes, qsizetype letters, Kind kind)
    {
        const Span span{std::uint32_t(blocks.size() - 1), std::uint32_t(used), std::uint32_t(letters), kind};
        used += bytes;
        return span;
    }

    // Where the text went.
    Span append(QByteArrayView utf8, bool pack)
    {
        // The store drops a leading byte-order mark.
        if (utf8.startsWith("\xEF\xBB\xBF"))
            utf8 = utf8.sliced(3);
        if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 0x80; })) {
            std::memcpy(room(utf8.size()), utf8.data(), std::size_t(utf8.size()));
            return place(utf8.size(), utf8.size(), bytes1);
        }
        // A UTF-8 byte never decodes to more than one UTF-16 code unit.
        char *start = room(utf8.size() * 2 + 2);
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        auto *first = reinterpret_cast<QChar *>(start);
        const qsizetype units = decoder.appendToBuffer(first, utf8) - first;
        const auto *text = reinterpret_cast<const char16_t *>(first);
        char16_t low = 0xFFFF;
        char16_t high = 0;
        if (pack) {
            for (qsizetype i = 0; i < units; ++i) {
                if (text[i] >= 0x80) {
                    low = std::min(low, text[i]);
                    high = std::max(high, text[i]);
                }
            }
        }
        if (!pack || high == 0 || high - low >= 0x80)
            return place(units * 2, units, utf16);
        const char16_t leading[2] = {text[0], units > 1 ? text[1] : char16_t(0)};
        std::memcpy(start, &low, sizeof low);
        auto *packed = reinterpret_cast<uchar *>(start + sizeof low);
        for (qsizetype i = 0; i < units; ++i) {
            const char16_t unit = i < 2 ? leading[i] : text[i];
            packed[i] = uchar(unit < 0x80 ? unit : 0x80 + (unit - low));
        }
        return place(qsizetype(sizeof low) + units, units, window);
    }

    QString text(const Span &s) const
    {
        const char *start = blocks[s.block].get() + s.offset;
        switch (s.kind) {
        case bytes1:
            return QString::fromLatin1(start, s.letters);
        case utf16:
            return QString(reinterpret_cast<const QChar *>(start), s.letters);
        case window: {
            char16_t low;
            std::memcpy(&low, start, sizeof low);
            QString out(s.letters, Qt::Uninitialized);
            const auto *packed = reinterpret_cast<const uchar *>(start + sizeof low);
            for (std::uint32_t i = 0; i < s.letters; ++i)
                out[i] = QChar(packed[i] < 0x80 ? char16_t(packed[i]) : char16_t(low + packed[i] - 0x80));
            return out;
        }
        }
        return {};
    }
};

constexpr std::uint32_t kNoText = UINT32_MAX;

// The book as flat arrays: each line's numbers (a NULL as kNull) and the spans of
// its texts, its section run; each section's numbers and texts once.
struct FlatBook
{
    static constexpr int textColumns = BookStore::textColumns;
    std::vector<qint64> lineIds, chapters, verses, responseIds, updatedAt;
    std::vector<std::int8_t> roles;
    std::vector<std::uint8_t> flags;
    std::vector<qint32> lineRun;
    // One vector of spans per column that any line has text in, by line, as the
    // store keeps its slots.
    std::vector<FlatTexts::Span> lineTexts[textColumns];
    FlatTexts texts;
    std::vector<qint64> sectionIntegers; // the integer columns of each section row
    std::vector<std::optional<FlatTexts::Span>> sectionTexts; // the text columns of each section row
    int sectionColumns = 0;
    FlatTexts sectionTextBytes;
    std::vector<qint64> runSection;
    qint64 rows = 0;
};

// Opening a book the plain way: the app's own statements, on a connection of
// their own opened before the clock (the app's is open once the home screen
// shows), prepared and stepped by hand; reading what the store reads and nothing
// more.
class PlainOpen
{
public:
    PlainOpen(const AppDatabase &database, BookReadStatements statements)
        : _c(api())
        , _statements(std::move(statements))
    {
        // One thread uses it, as the worker its own connection: no mutex.
        ok(_c.sqlite3_open_v2(databasePath().toUtf8().constData(), &_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                              nullptr),
           _db, "open");
        const BookContents &bc = database.bookContents();
        const Responses &r = database.responses();
        _lineNames = {bc.lineId().name(), bc.role().name(), bc.season().name(), bc.chapter().name(),
                      bc.verse().name(), bc.section().name(), bc.responseId().name()};
        _responseNames = {r.responseId().name(), r.updatedAt().name()};
        const QList<TableColumn> &columns = r.columnList();
        qsizetype english = 0;
        while (english < columns.size() && columns.at(english).name() != r.english().name())
            ++english;
        for (int language = 0; language < BookStore::languageCount; ++language)
            _textNames << columns.at(english + language).name();
        _textNames << r.bibleReference().name();
    }
    ~PlainOpen() { _c.sqlite3_close_v2(_db); }
    PlainOpen(const PlainOpen &) = delete;
    PlainOpen &operator=(const PlainOpen &) = delete;

    // The three statements, prepared as a first open prepares them.
    void read(FlatBook &book)
    {
        sqlite3_stmt *count = prepare(_statements.count);
        sqlite3_stmt *sections = prepare(_statements.sections);
        sqlite3_stmt *lines = prepare(_statements.lines);

        _c.sqlite3_bind_int64(count, 1, kBook);
        ok(_c.sqlite3_step(count), _db, "count");
        const auto expected = std::size_t(std::max<qint64>(0, _c.sqlite3_column_int64(count, 0)));
        for (auto *array : {&book.lineIds, &book.chapters, &book.verses, &book.responseIds, &book.updatedAt})
            array->reserve(expected);
        book.roles.reserve(expected);
        book.flags.reserve(expected);
        book.lineRun.reserve(expected);

        // The sections, every column, each row once; found again by id.
        QHash<qint64, qint32> sectionAt;
        _c.sqlite3_bind_int64(sections, 1, kBook);
        const int sectionColumns = _c.sqlite3_column_count(sections);
        book.sectionColumns = sectionColumns;
        int rc;
        while ((rc = _c.sqlite3_step(sections)) == SQLITE_ROW) {
            const qint32 index = qint32(book.runSection.size());
            book.runSection.push_back(integer(sections, 0));
            for (int at = 0; at < sectionColumns; ++at) {
                if (_c.sqlite3_column_type(sections, at) == SQLITE_TEXT) {
                    const auto *text = reinterpret_cast<const char *>(_c.sqlite3_column_text(sections, at));
                    book.sectionTexts.push_back(book.sectionTextBytes.append(
                        QByteArrayView(text, _c.sqlite3_column_bytes(sections, at)), false));
                    book.sectionIntegers.push_back(kNull);
                } else {
                    book.sectionTexts.push_back(std::nullopt);
                    book.sectionIntegers.push_back(integer(sections, at));
                }
            }
            sectionAt.insert(book.runSection.back(), index);
        }
        ok(rc, _db, "step sections");
        book.runSection.clear();

        _c.sqlite3_bind_int64(lines, 1, kBook);
        const std::vector<int> lineAt = positions(lines, QStringLiteral("bc."), _lineNames);
        const std::vector<int> responseAt = positions(lines, QStringLiteral("r."), _responseNames);
        const std::vector<int> textAt = positions(lines, QStringLiteral("r."), _textNames);
        qint64 previousSection = kNull;
        qint32 run = -1;
        while ((rc = _c.sqlite3_step(lines)) == SQLITE_ROW) {
            ++book.rows;
            book.lineIds.push_back(integer(lines, lineAt[0]));
            const qint64 role = integer(lines, lineAt[1]);
            if (role != kNull && (role < 0 || role > 14))
                fail(QStringLiteral("role %1 out of range").arg(role));
            book.roles.push_back(role == kNull || role == 0 ? std::int8_t(-1) : std::int8_t(role));
            const bool season = _c.sqlite3_column_type(lines, lineAt[2]) != SQLITE_NULL;
            book.chapters.push_back(integer(lines, lineAt[3]));
            book.verses.push_back(integer(lines, lineAt[4]));
            // A run of lines starts with a section other than the line before's.
            const qint64 section = integer(lines, lineAt[5]);
            if (run < 0 || section != previousSection) {
                previousSection = section;
                const auto known = sectionAt.constFind(section);
                book.runSection.push_back(known == sectionAt.cend() ? -1 : *known);
                ++run;
            }
            book.lineRun.push_back(run);
            const bool hasResponse = _c.sqlite3_column_type(lines, responseAt[0]) != SQLITE_NULL;
            book.flags.push_back(std::uint8_t((season ? 1 : 0) | (hasResponse ? 2 : 0)));
            book.responseIds.push_back(hasResponse ? integer(lines, responseAt[0]) : kNull);
            book.updatedAt.push_back(hasResponse ? integer(lines, responseAt[1]) : kNull);
            for (int column = 0; hasResponse && column < FlatBook::textColumns; ++column) {
                const int at = textAt[std::size_t(column)];
                if (_c.sqlite3_column_type(lines, at) == SQLITE_NULL)
                    continue;
                // The pointer first, then the length: asking for the text settles its encoding.
                const auto *text = reinterpret_cast<const char *>(_c.sqlite3_column_text(lines, at));
                const FlatTexts::Span span =
                    book.texts.append(QByteArrayView(text, _c.sqlite3_column_bytes(lines, at)), true);
                std::vector<FlatTexts::Span> &cells = book.lineTexts[column];
                const auto line = std::size_t(book.rows - 1);
                if (cells.size() <= line) {
                    cells.reserve(expected);
                    cells.resize(line + 1, FlatTexts::Span{0, 0, kNoText, FlatTexts::bytes1});
                }
                cells[line] = span;
            }
        }
        ok(rc, _db, "step lines");
        for (sqlite3_stmt *statement : {count, sections, lines})
            _c.sqlite3_finalize(statement);
    }

private:
    sqlite3_stmt *prepare(const QString &sql)
    {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt *statement = nullptr;
        ok(_c.sqlite3_prepare_v2(_db, text.constData(), int(text.size()), &statement, nullptr), _db, "prepare");
        return statement;
    }

    qint64 integer(sqlite3_stmt *statement, int at) const
    {
        return _c.sqlite3_column_type(statement, at) == SQLITE_NULL ? kNull
                                                                    : qint64(_c.sqlite3_column_int64(statement, at));
    }

    // Where the statement's columns of those names are, as the store finds its own.
    std::vector<int> positions(sqlite3_stmt *statement, const QString &prefix, const QStringList &names) const
    {
        std::vector<int> at;
        const int count = _c.sqlite3_column_count(statement);
        for (const QString &name : names) {
            int found = -1;
            for (int c = 0; c < count && found < 0; ++c) {
                if (QString::fromUtf16(static_cast<const char16_t *>(_c.sqlite3_column_name16(statement, c)))
                    == prefix + name)
                    found = c;
            }
            if (found < 0)
                fail(QStringLiteral("the lines' statement has no column %1%2").arg(prefix, name));
            at.push_back(found);
        }
        return at;
    }

    const SqliteLibrary &_c;
    BookReadStatements _statements;
    sqlite3 *_db = nullptr;
    QStringList _lineNames;
    QStringList _responseNames;
    QStringList _textNames;
};

// The first screen of the book, made from the flat read: its first section's
// header, then its lines, laid out and painted by the app's own row layout.
void paintFirstScreen(const FlatBook &book, const AppDatabase &database, const ReaderStyle &style, QImage &frame)
{
    const auto responseOf = [&](qsizetype line) -> SharedRecord<Response> {
        if (!(book.flags[std::size_t(line)] & 2))
            return std::nullopt;
        Response::Fields fields;
        fields.responseId = book.responseIds[std::size_t(line)];
        for (int column = 0; column < FlatBook::textColumns; ++column) {
            const std::vector<FlatTexts::Span> &cells = book.lineTexts[column];
            if (std::size_t(line) < cells.size() && cells[std::size_t(line)].letters != kNoText)
                BookStore::setText(fields, column, book.texts.text(cells[std::size_t(line)]));
        }
        return SharedRecord<Response>(Response(std::move(fields)));
    };
    const QList<TableColumn> &sectionColumns = database.section().columnList();
    const auto sectionOf = [&](qint32 run) -> SharedRecord<UISection> {
        const qint32 at = book.runSection[std::size_t(run)];
        if (at < 0)
            return SharedRecord<UISection>(UISection());
        SectionData::Fields fields;
        const std::size_t base = std::size_t(at) * std::size_t(book.sectionColumns);
        fields.id = book.sectionIntegers[base];
        const auto text = [&](const QString &name) -> std::optional<QString> {
            for (qsizetype c = 0; c < sectionColumns.size() && c < book.sectionColumns; ++c) {
                if (sectionColumns.at(c).name() == name && book.sectionTexts[base + std::size_t(c)])
                    return book.sectionTextBytes.text(*book.sectionTexts[base + std::size_t(c)]);
            }
            return std::nullopt;
        };
        const Section &s = database.section();
        fields.english = text(s.english().name());
        fields.arabic = text(s.arabic().name());
        fields.coptic = text(s.coptic().name());
        UISection section(std::move(fields));
        section.setFirstLineId(book.lineIds[0]);
        return SharedRecord<UISection>(std::move(section));
    };
    const auto roleOf = [&](qsizetype line) -> std::optional<Role> {
        const std::int8_t role = book.roles[std::size_t(line)];
        return role < 0 ? std::nullopt : std::optional<Role>(static_cast<Role>(role));
    };
    QPainter painter(&frame);
    qreal y = 0;
    const auto paint = [&](const PageLine &row) {
        const RowLayout layout(row, style, frame.width());
        layout.paint(painter, QPointF(0, y));
        y += layout.height();
    };
    const SharedRecord<UISection> section = sectionOf(0);
    BookLine::Named header;
    header.lineId = book.lineIds[0];
    header.section = section;
    paint(PageLine(BookLine(responseOf(0), Role::sectionTitle, header, {}), true, true));
    for (qsizetype line = 0; line < book.rows && y < frame.height(); ++line) {
        BookLine::Named named;
        named.lineId = book.lineIds[std::size_t(line)];
        named.chapter = book.chapters[std::size_t(line)] == kNull
            ? std::nullopt
            : std::optional<qint64>(book.chapters[std::size_t(line)]);
        named.verse =
            book.verses[std::size_t(line)] == kNull ? std::nullopt : std::optional<qint64>(book.verses[std::size_t(line)]);
        named.section = section;
        const std::optional<Role> role = roleOf(line);
        paint(PageLine(BookLine(responseOf(line), role, named, {}), false, PageLine::namesSpeaker(role)));
    }
}

// "VmHWM" or "VmRSS" of this process, in MB.
double memoryMb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

qint64 cpuNs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The CPU each thread of this process has had, in ns, by thread id, with its
// name; the UI thread is called "ui".
struct ThreadTime
{
    QString name;
    qint64 ns = 0;
};
std::map<int, ThreadTime> threadTimes()
{
    std::map<int, ThreadTime> times;
    const QString tasks = QStringLiteral("/proc/self/task");
    for (const QString &entry : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + QLatin1Char('/') + entry + QStringLiteral("/comm"));
        QFile schedstat(tasks + QLatin1Char('/') + entry + QStringLiteral("/schedstat"));
        if (!comm.open(QIODevice::ReadOnly) || !schedstat.open(QIODevice::ReadOnly))
            continue;
        const int tid = entry.toInt();
        ThreadTime time;
        time.name = tid == int(getpid()) ? QStringLiteral("ui") : QString::fromUtf8(comm.readAll().trimmed());
        time.ns = schedstat.readAll().split(' ').first().toLongLong();
        times[tid] = time;
    }
    return times;
}

// Each thread's CPU between two snapshots, summed by name, in ms, as RESULT
// fields "<prefix>.<name>".
void addThreadFigures(const std::map<int, ThreadTime> &from, const std::map<int, ThreadTime> &to,
                      const QString &prefix, std::map<std::string, double> &out)
{
    std::map<QString, double> byName;
    for (const auto &[tid, time] : to) {
        const auto before = from.find(tid);
        byName[time.name] += (time.ns - (before == from.end() ? 0 : before->second.ns)) / 1e6;
    }
    for (const auto &[name, ms] : byName) {
        QString key = name;
        key.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
        out[(prefix + QLatin1Char('.') + key).toStdString()] = ms;
    }
}

// Runs the event loop until the condition holds; false on time-out. Each turn
// handles what is pending, so a time taken after it is that of the end of the
// turn that did the work. The probe's 1 ms timer keeps the turns coming.
template<class Condition>
bool runUntil(const QElapsedTimer &clock, Condition condition, int timeoutMs)
{
    const qint64 deadline = clock.nsecsElapsed() + qint64(timeoutMs) * kMs;
    while (!condition()) {
        if (clock.nsecsElapsed() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void pause(const QElapsedTimer &clock, qint64 ns)
{
    const qint64 end = clock.nsecsElapsed() + ns;
    runUntil(clock, [&] { return clock.nsecsElapsed() >= end; }, int(ns / kMs) + 1000);
}

// The UI thread watched by a 1 ms timer: the longest wait between two of its
// ticks (a stall) with the thread's CPU in it, and marks of the UI thread's and
// the whole process's CPU every 10 ms, from which idle is judged.
class UiProbe
{
public:
    struct Mark
    {
        qint64 wall = 0;
        qint64 cpu = 0;
        qint64 processCpu = 0;
        qint64 ticks = 0;
    };

    explicit UiProbe(const QElapsedTimer &clock)
        : _clock(clock)
    {
        _timer.setTimerType(Qt::PreciseTimer);
        _timer.setInterval(1);
        QObject::connect(&_timer, &QTimer::timeout, [this] { tick(); });
        _last = now();
        _timer.start();
    }

    Mark now() const
    {
        return {_clock.nsecsElapsed(), cpuNs(CLOCK_THREAD_CPUTIME_ID), cpuNs(CLOCK_PROCESS_CPUTIME_ID), _ticks};
    }

    // The probe's own cost per tick, on an app with nothing else to do: the
    // least of a few windows, so that a stray piece of work does not count.
    void calibrate()
    {
        double least = std::numeric_limits<double>::max();
        double leastProcess = std::numeric_limits<double>::max();
        for (int i = 0; i < 3; ++i) {
            const Mark from = now();
            pause(_clock, 500 * kMs);
            const Mark to = now();
            if (to.ticks > from.ticks) {
                least = std::min(least, double(to.cpu - from.cpu) / double(to.ticks - from.ticks));
                leastProcess =
                    std::min(leastProcess, double(to.processCpu - from.processCpu) / double(to.ticks - from.ticks));
            }
        }
        _tickCostNs = least == std::numeric_limits<double>::max() ? 0 : least;
        _processTickCostNs = leastProcess == std::numeric_limits<double>::max() ? 0 : leastProcess;
    }
    double tickCostNs() const { return _tickCostNs; }

    // The UI thread's CPU between two marks, less the probe's own.
    double netCpuMs(const Mark &from, const Mark &to) const
    {
        return std::max(0.0, double(to.cpu - from.cpu) - double(to.ticks - from.ticks) * _tickCostNs) / 1e6;
    }
    // The whole process's, less the probe's.
    double netProcessCpuMs(const Mark &from, const Mark &to) const
    {
        return std::max(0.0, double(to.processCpu - from.processCpu) - double(to.ticks - from.ticks) * _processTickCostNs)
            / 1e6;
    }

    // Stalls count from here on.
    void watchStalls()
    {
        _watching = true;
        _longestGap = 0;
        _longestGapCpu = 0;
        _last = now();
    }
    void stopWatching() { _watching = false; }
    double longestStallMs() const { return _longestGap / 1e6; }
    double longestStallCpuMs() const { return _longestGapCpu / 1e6; }

    // Runs the event loop until the process has done no work for a second that
    // started at `after` or later; the mark at the start of that second. Fails,
    // saying what did not settle and how much CPU went by, after the time-out.
    Mark waitIdle(const Mark &after, const QString &what)
    {
        std::optional<Mark> idleFrom;
        const bool idle = runUntil(
            _clock,
            [&] {
                const Mark current = now();
                const qint64 windowStart = current.wall - kIdleWindowNs;
                if (windowStart < after.wall)
                    return false;
                // The last mark at or before the window's start.
                auto it = std::upper_bound(_marks.begin(), _marks.end(), windowStart,
                                           [](qint64 wall, const Mark &mark) { return wall < mark.wall; });
                if (it == _marks.begin())
                    return false;
                const Mark &start = *std::prev(it);
                if (start.wall < after.wall || netProcessCpuMs(start, current) * 1e6 >= kIdleCpuNs)
                    return false;
                idleFrom = start;
                return true;
            },
            kIdleTimeoutMs);
        if (!idle) {
            fail(QStringLiteral("the app was not idle within %1 s of %2 (%3 ms of CPU by then)")
                     .arg(kIdleTimeoutMs / 1000)
                     .arg(what)
                     .arg(netProcessCpuMs(after, now()), 0, 'f', 0));
        }
        return *idleFrom;
    }

private:
    void tick()
    {
        ++_ticks;
        const Mark current = now();
        if (_watching && current.wall - _last.wall > _longestGap) {
            _longestGap = current.wall - _last.wall;
            _longestGapCpu = current.cpu - _last.cpu;
        }
        _last = current;
        if (_marks.empty() || current.wall - _marks.back().wall >= 10 * kMs) {
            _marks.push_back(current);
            while (_marks.front().wall < current.wall - 2 * kIdleWindowNs)
                _marks.pop_front();
        }
    }

    const QElapsedTimer &_clock;
    QTimer _timer;
    qint64 _ticks = 0;
    Mark _last;
    std::deque<Mark> _marks;
    double _tickCostNs = 0;
    double _processTickCostNs = 0;
    bool _watching = false;
    qint64 _longestGap = 0;
    qint64 _longestGapCpu = 0;
};

// The paints a widget gets, and the first that comes while an awaited
// condition holds (checked as the paint arrives, so it is the paint that shows
// the change).
class PaintWatch final : public QObject
{
public:
    explicit PaintWatch(QWidget *widget) { widget->installEventFilter(this); }

    // Arms the watch, does the action, and runs the loop until a paint comes
    // while the condition holds; the ms from the action to the end of the turn
    // that painted.
    double msToPaint(const QElapsedTimer &clock, const std::function<void()> &action,
                     const std::function<bool()> &condition, const QString &what, int timeoutMs = kPaintTimeoutMs)
    {
        _awaited = condition;
        _seen = false;
        const qint64 start = clock.nsecsElapsed();
        action();
        const bool painted = runUntil(clock, [&] { return _seen; }, timeoutMs);
        _awaited = {};
        if (!painted)
            fail(QStringLiteral("%1 was not painted within %2 s").arg(what).arg(timeoutMs / 1000));
        return (clock.nsecsElapsed() - start) / 1e6;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && _awaited && !_seen && _awaited())
            _seen = true;
        return false;
    }

private:
    std::function<bool()> _awaited;
    bool _seen = false;
};

// Lays out and paints the rows on screen, as the list does for one frame: the
// median of five, after one to warm the font caches.
double visibleRowsMs(BookListView *list)
{
    const ReaderStyle style = list->readerStyle();
    const int width = list->viewport()->width();
    QImage frame(list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<PageLine> rows;
    for (const ItemPosition &position : list->visibleItems())
        rows.push_back(list->rows().at(position.index));
    const auto run = [&] {
        QPainter painter(&frame);
        qreal y = 0;
        for (const PageLine &row : rows) {
            const RowLayout layout(row, style, width);
            layout.paint(painter, QPointF(0, y));
            y += layout.height();
        }
    };
    run();
    return medianMs(5, run);
}

// A mouse event sent to a widget as a pointer would.
void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Where the scroll bar's handle is.
QRect handleOf(QScrollBar *bar)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    if (bar->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
}

// The handle pressed, moved in steps until its centre is at y, and let go.
void dragHandle(QScrollBar *bar, int y, const QElapsedTimer &clock)
{
    const QPoint from = handleOf(bar).center();
    sendMouse(bar, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    constexpr int steps = 10;
    for (int step = 1; step <= steps; ++step) {
        const QPoint at(from.x(), from.y() + (y - from.y()) * step / steps);
        sendMouse(bar, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        // A pointer moves at the screen's pace: the list gets its turns between.
        pause(clock, 16 * kMs);
    }
    sendMouse(bar, QEvent::MouseButtonRelease, QPoint(from.x(), y), Qt::LeftButton, Qt::NoButton);
}

// What a process measured, printed as one RESULT line (also when it failed, with
// what it had by then).
using Figures = std::map<std::string, double>;

void printResult(const char *mode, int lines, const Figures &figures, bool failed)
{
    std::string line = std::string("RESULT ") + mode + " lines=" + std::to_string(lines);
    for (const auto &[name, value] : figures)
        line += " " + name + "=" + QString::number(value, 'f', 2).toStdString();
    if (failed)
        line += " failed=1";
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// A reader opened by its route from the home screen of the real root view, and
// everything a process needs around it.
class Session
{
public:
    explicit Session(int lines)
    {
        _fixture.addBook(kBook, lines, QStringLiteral("Synthetic Book (benchmarks)"));
        // The app's connection has opened the file by now, and with it its library.
        const QString appLibrary = _fixture.database().connection().libraryName();
        if (appLibrary != sqliteLibrary->loadedName())
            fail(QStringLiteral("the app loaded SQLite as %1, the bench as %2")
                     .arg(appLibrary, sqliteLibrary->loadedName()));
        fill(lines);
        // The home screen of the real root view, past the tour, with the catalogue
        // stored; nothing answers for the server, so nothing is downloaded.
        qputenv("VMK_CONTENT_HOST", "127.0.0.1:9");
        KeyValueStore *appData = runTask(KeyValueStore::open(QStringLiteral("appData")));
        appData->write(QStringLiteral("isFirstLaunch"), false);
        _clock.start();
        _probe = std::make_unique<UiProbe>(_clock);
    }

    ReaderFixture &fixture() { return _fixture; }
    const QElapsedTimer &clock() const { return _clock; }
    UiProbe &probe() { return *_probe; }
    MyApp *app() const { return _app.get(); }
    BookReader *reader() const { return _reader; }
    BookView *view() const { return _reader->bookView(); }
    BookListView *list() const { return _reader->bookView()->list(); }
    PaintWatch &listPaints() { return *_listPaints; }

    void showHome(Figures &out)
    {
        _app = std::make_unique<MyApp>();
        _app->resize(kWidth, kHeight);
        _app->show();
        pause(_clock, 2000 * kMs);
        // A user opens a book from a home screen that has settled: its start-up
        // checks (and the sync's final steps after them) have run.
        _probe->calibrate();
        _probe->waitIdle(_probe->now(), QStringLiteral("the home screen"));
        _probe->calibrate();
        out["home"] = memoryMb("VmRSS");
        out["tick"] = _probe->tickCostNs() / 1000.0;
    }

    // The click to the list's first frame and on to idle.
    void open(Figures &out)
    {
        resetPeakMemory();
        _probe->watchStalls();
        const std::map<int, ThreadTime> atClick = threadTimes();
        const UiProbe::Mark click = _probe->now();
        if (!_app->navigator()->pushNamed(QStringLiteral("/book/%1-synthetic-book").arg(kBook)))
            fail(QStringLiteral("the reader's route was refused"));
        _reader = qobject_cast<BookReader *>(_app->navigator()->currentScreen());
        if (!_reader)
            fail(QStringLiteral("the route shows no reader"));
        PaintWatch readerPaints(_reader);
        _listPaints = std::make_unique<PaintWatch>(list()->viewport());
        const auto anything = [] { return true; };
        readerPaints.msToPaint(_clock, [] {}, anything, QStringLiteral("the reader"), kOpenTimeoutMs);
        out["open"] = _listPaints->msToPaint(_clock, [] {}, [&] { return list()->count() > 0; },
                                             QStringLiteral("the book"), kOpenTimeoutMs);
        const UiProbe::Mark firstFrame = _probe->now();
        // The book is asked for before the reader's first frame is painted.
        out["openclick"] = (firstFrame.wall - click.wall) / 1e6;
        const std::map<int, ThreadTime> atFirstFrame = threadTimes();
        const UiProbe::Mark opened = _probe->waitIdle(firstFrame, QStringLiteral("the first frame"));
        const std::map<int, ThreadTime> atQuiet = threadTimes();
        _probe->stopWatching();
        out["stall"] = _probe->longestStallMs();
        out["stallcpu"] = _probe->longestStallCpuMs();
        out["cpuopen"] = _probe->netCpuMs(click, opened);
        out["cpuframe"] = _probe->netCpuMs(firstFrame, opened);
        out["cpuall"] = _probe->netProcessCpuMs(firstFrame, opened);
        out["cpuallopen"] = _probe->netProcessCpuMs(click, opened);
        addThreadFigures(atClick, atFirstFrame, QStringLiteral("before"), out);
        addThreadFigures(atFirstFrame, atQuiet, QStringLiteral("after"), out);
        // The UI thread's own, to idle and net of the probe, like the figures above.
        out["after.ui"] = out["cpuframe"];
        out["idle"] = (opened.wall - firstFrame.wall) / 1e9;
        out["peakopen"] = memoryMb("VmHWM");
        out["rows"] = list()->count();
        out["vpw"] = list()->viewport()->width();
        out["vph"] = list()->viewport()->height();
    }

    // Each timed action starts on an idle app; the wait after it lets the work
    // it set off finish before the next one.
    void settle(const QString &what) { _probe->waitIdle(_probe->now(), what); }

    void close()
    {
        _listPaints.reset();
        _app.reset();
    }

private:
    ReaderFixture _fixture;
    QElapsedTimer _clock;
    std::unique_ptr<UiProbe> _probe;
    std::unique_ptr<MyApp> _app;
    BookReader *_reader = nullptr;
    std::unique_ptr<PaintWatch> _listPaints;
};

void measureOpen(int lines, Figures &out)
{
    Session session(lines);
    session.showHome(out);
    session.open(out);
    session.close();
}

void measureLimit(int lines, int width, int height, Figures &out)
{
    Session session(lines);
    // The process as an open finds it: the home screen shown and settled, its
    // start-up checks run over the same file.
    Figures home;
    session.showHome(home);
    QImage frame(width, height, QImage::Format_ARGB32_Premultiplied);
    const AppDatabase &database = session.fixture().database();
    const ReaderStyle style = ReaderStyle::fromPreferences(session.fixture().preferences(), kBook);
    PlainOpen plain(database, bookReadStatements(database));
    FlatBook book;
    QElapsedTimer timer;
    timer.start();
    plain.read(book);
    const double read = timer.nsecsElapsed() / 1e6;
    paintFirstScreen(book, database, style, frame);
    out["limit"] = timer.nsecsElapsed() / 1e6;
    out["limitread"] = read;
    out["limitpaint"] = out["limit"] - read;
    const auto runs = std::size_t((lines + kPerSection - 1) / kPerSection);
    if (book.rows != lines || book.runSection.size() != runs)
        fail(QStringLiteral("the plain read gave %1 rows in %2 runs").arg(book.rows).arg(book.runSection.size()));
}

void measureUse(int lines, Figures &out)
{
    Session session(lines);
    session.showHome(out);
    session.open(out);
    const QElapsedTimer &clock = session.clock();
    BookListView *list = session.list();
    BookView *view = session.view();
    BookReader *reader = session.reader();
    PaintWatch &listPaints = session.listPaints();
    const auto anything = [] { return true; };
    const auto settle = [&](const QString &what) { session.settle(what); };

    // The scroll bar dragged to its bottom, then to the middle.
    QScrollBar *bar = list->verticalScrollBar();
    listPaints.msToPaint(clock, [&] { dragHandle(bar, bar->height() + 20, clock); }, anything,
                         QStringLiteral("the drag to the end"));
    settle(QStringLiteral("the drag to the end"));
    const QList<ItemPosition> atEnd = list->visibleItems();
    out["endshown"] = !atEnd.isEmpty() && atEnd.last().index == list->count() - 1 ? 1 : 0;
    listPaints.msToPaint(clock, [&] { dragHandle(bar, bar->height() / 2, clock); }, anything,
                         QStringLiteral("the drag to the middle"));
    settle(QStringLiteral("the drag to the middle"));
    // Where the peak grows along the sequence.
    out["peakdrags"] = memoryMb("VmHWM");

    // Two font changes, the top row kept.
    const int topKey = list->rows().key(list->anchorIndex());
    const auto fontChange = [&](double size) {
        return listPaints.msToPaint(
            clock, [&] { session.fixture().preferences().setFontSize(size); },
            [&] { return list->readerStyle().fontSize == size; }, QStringLiteral("font size %1").arg(size));
    };
    const UiProbe::Mark fontStart = session.probe().now();
    out["font"] = fontChange(16);
    out["fontcpu"] = session.probe().netProcessCpuMs(
        fontStart, session.probe().waitIdle(fontStart, QStringLiteral("font size 16")));
    out["visible"] = visibleRowsMs(list);
    settle(QStringLiteral("the rows on screen"));
    out["font2"] = fontChange(18);
    settle(QStringLiteral("font size 18"));
    out["peakfonts"] = memoryMb("VmHWM");
    const bool fontKept = list->rows().key(list->anchorIndex()) == topKey;

    // A section collapsed by its header's own handler, and expanded back: a
    // header on screen with lines under it (the content collapses some
    // sections itself), brought there if none is.
    const auto expandedHeader = [&](int index) {
        return index + 1 < list->count() && list->rows().at(index).isHeader && !list->rows().at(index + 1).isHeader;
    };
    const auto visibleHeader = [&]() -> int {
        for (const ItemPosition &position : list->visibleItems()) {
            if (expandedHeader(position.index))
                return position.index;
        }
        return -1;
    };
    if (visibleHeader() < 0) {
        int header = list->anchorIndex();
        while (header < list->count() && !expandedHeader(header))
            ++header;
        if (header == list->count())
            fail(QStringLiteral("no section header after the top row"));
        listPaints.msToPaint(clock, [&] { list->jumpTo(header); }, anything, QStringLiteral("the jump to a header"));
        settle(QStringLiteral("the jump to a header"));
    }
    const int header = visibleHeader();
    if (header < 0)
        fail(QStringLiteral("no section header on screen"));
    const PageLine headerRow = list->rows().at(header);
    const std::optional<qint64> section = headerRow.line.section ? headerRow.line.section->id() : std::nullopt;
    const int expanded = list->count();
    const auto collapse = [&] {
        return listPaints.msToPaint(
            clock, [&] { view->toggleSection(section); }, [&] { return list->count() < expanded; },
            QStringLiteral("the collapse"));
    };
    const auto expand = [&] {
        return listPaints.msToPaint(
            clock, [&] { view->toggleSection(section); }, [&] { return list->count() == expanded; },
            QStringLiteral("the expand"));
    };
    std::vector<double> collapses;
    std::vector<double> expands;
    for (int run = 0; run < kToggleRuns; ++run) {
        collapses.push_back(collapse());
        settle(QStringLiteral("the collapse"));
        expands.push_back(expand());
        settle(QStringLiteral("the expand"));
    }
    out["collapse"] = median(collapses);
    out["expand"] = median(expands);
    out["peakcollapses"] = memoryMb("VmHWM");

    // The settings screen, the deacon's lines hidden in its appearance dialog,
    // and back to the book.
    AppNavigator *navigator = session.app()->navigator();
    if (!navigator->pushNamed(QStringLiteral("/settings")) || navigator->currentScreen() == reader)
        fail(QStringLiteral("the settings route was refused"));
    QWidget *settings = navigator->currentScreen();
    PaintWatch settingsPaints(settings);
    settingsPaints.msToPaint(clock, [] {}, anything, QStringLiteral("the settings screen"));
    settle(QStringLiteral("the settings screen"));
    auto *appearance = settings->findChild<QPushButton *>(QStringLiteral("appearance"));
    if (!appearance)
        fail(QStringLiteral("the settings screen has no appearance button"));
    appearance->click();
    auto *deacon = settings->findChild<QCheckBox *>(QStringLiteral("deacon"));
    if (!deacon || !deacon->isChecked())
        fail(QStringLiteral("the appearance dialog shows no checked box for the deacon"));
    QWidget *dialog = deacon->window();
    settle(QStringLiteral("the appearance dialog"));
    const int rowsShown = list->count();
    deacon->click();
    settle(QStringLiteral("the deacon hidden"));
    dialog->close();
    settle(QStringLiteral("the appearance dialog closed"));
    listPaints.msToPaint(clock, [&] { navigator->back(); }, [&] { return list->count() < rowsShown; },
                         QStringLiteral("the book after the settings"));
    if (navigator->currentScreen() != reader)
        fail(QStringLiteral("going back from the settings did not show the book"));
    settle(QStringLiteral("the return from the settings"));
    out["peakuse"] = memoryMb("VmHWM");

    // After the use sequence: hiding a role, the top row kept or the next shown
    // row in its place; the deacon shown first.
    const auto showDeacon = [&] {
        listPaints.msToPaint(
            clock, [&] { session.fixture().preferences().setRoleVisibilities({{Role::deacon, true}}); },
            [&] { return list->count() == rowsShown; }, QStringLiteral("the role shown again"));
        settle(QStringLiteral("the role shown again"));
    };
    showDeacon();
    const int keyBefore = list->rows().key(list->anchorIndex());
    std::vector<double> hides;
    for (int run = 0; run < kToggleRuns; ++run) {
        if (run > 0)
            showDeacon();
        hides.push_back(listPaints.msToPaint(
            clock, [&] { session.fixture().preferences().setRoleVisibilities({{Role::deacon, false}}); },
            [&] { return list->count() < rowsShown; }, QStringLiteral("the hidden role")));
        settle(QStringLiteral("the hidden role"));
    }
    out["role"] = median(hides);
    const int keyAfter = list->rows().key(list->anchorIndex());
    const bool roleKept = keyAfter == keyBefore
        || (keyAfter > keyBefore && list->anchorIndex() > 0 && list->rows().key(list->anchorIndex() - 1) < keyBefore);
    out["kept"] = fontKept && roleKept ? 1 : 0;
    showDeacon();

    // The window's edge dragged in 30 steps, each painted, and a collapse at once.
    if (visibleHeader() < 0) {
        listPaints.msToPaint(clock, [&] { list->jumpTo(header); }, anything, QStringLiteral("the jump to a header"));
        settle(QStringLiteral("the jump to a header"));
    }
    const int allRows = list->count();
    for (int step = 1; step <= kResizeSteps; ++step) {
        listPaints.msToPaint(
            clock, [&] { session.app()->resize(kWidth - step * kResizeStepPx, kHeight); }, anything,
            QStringLiteral("resize step %1").arg(step));
    }
    out["resizecollapse"] = listPaints.msToPaint(
        clock, [&] { view->toggleSection(section); }, [&] { return list->count() < allRows; },
        QStringLiteral("the collapse after the resizes"));
    settle(QStringLiteral("the collapse after the resizes"));
    listPaints.msToPaint(
        clock, [&] { view->toggleSection(section); }, [&] { return list->count() == allRows; },
        QStringLiteral("the expand after the resizes"));
    session.app()->resize(kWidth, kHeight);
    settle(QStringLiteral("the window's own size again"));
    session.fixture().preferences().setFontSize(14);
    settle(QStringLiteral("font size 14"));

    // The book closed and opened again from the home screen, every role shown.
    std::vector<double> opens;
    for (int again = 0; again < kReopens; ++again) {
        navigator->back();
        settle(QStringLiteral("the home screen after the book"));
        if (!navigator->pushNamed(QStringLiteral("/book/%1-synthetic-book").arg(kBook)))
            fail(QStringLiteral("the reader's route was refused again"));
        auto *next = qobject_cast<BookReader *>(navigator->currentScreen());
        if (!next)
            fail(QStringLiteral("the route shows no reader again"));
        BookListView *nextList = next->bookView()->list();
        PaintWatch nextPaints(next);
        PaintWatch nextListPaints(nextList->viewport());
        nextPaints.msToPaint(clock, [] {}, anything, QStringLiteral("the reader again"), kOpenTimeoutMs);
        opens.push_back(nextListPaints.msToPaint(clock, [] {}, [&] { return nextList->count() > 0; },
                                                 QStringLiteral("the book again"), kOpenTimeoutMs));
        if (nextList->count() != allRows)
            fail(QStringLiteral("the book opened again with %1 rows, not %2").arg(nextList->count()).arg(allRows));
        settle(QStringLiteral("the book opened again"));
    }
    out["openwarm"] = median(opens);
    session.close();
}

int runOne(const char *mode, int lines, const std::function<void(Figures &)> &measure)
{
    Figures figures;
    try {
        measure(figures);
    } catch (const std::exception &error) {
        printResult(mode, lines, figures, true);
        std::fprintf(stderr, "%s, %d lines: %s\n", mode, lines, error.what());
        return 1;
    }
    printResult(mode, lines, figures, false);
    return 0;
}

using Result = std::map<QString, double>;

// A child process of the bench for one part; its RESULT fields, empty when it
// printed none.
std::optional<Result> runChild(const QString &self, const QStringList &arguments, bool &anyFailed)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(self, arguments);
    // Every wait of the child has its own time-out; this one is for a child
    // that hangs anyway.
    if (!child.waitForFinished(60 * 60 * 1000)) {
        child.kill();
        child.waitForFinished();
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(arguments.join(QLatin1Char(' '))));
        anyFailed = true;
    }
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    const int at = int(out.indexOf(QStringLiteral("RESULT")));
    if (at < 0)
        return std::nullopt;
    Result result;
    const QRegularExpression field(QStringLiteral("([\\w.]+)=(-?[0-9.]+)"));
    for (auto it = field.globalMatch(out.mid(at)); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result[match.captured(1)] = match.captured(2).toDouble();
    }
    return result;
}

struct SizeResults
{
    std::vector<Result> opens;
    std::vector<Result> limits;
    Result use;
};

std::vector<double> samples(const std::vector<Result> &runs, const QString &key)
{
    std::vector<double> values;
    for (const Result &run : runs) {
        if (const auto it = run.find(key); it != run.end())
            values.push_back(it->second);
    }
    return values;
}

int runAll(const QString &self)
{
    std::map<int, SizeResults> results;
    bool anyFailed = false;
    for (const int lines : kSizes) {
        SizeResults &size = results[lines];
        QStringList window;
        for (int run = 0; run < kOpenRuns; ++run) {
            if (auto open = runChild(self, {QStringLiteral("--open"), QString::number(lines)}, anyFailed)) {
                if (window.isEmpty() && open->contains(QStringLiteral("vpw")))
                    window = {QStringLiteral("--size"), QString::number(int(open->at(QStringLiteral("vpw")))),
                              QString::number(int(open->at(QStringLiteral("vph"))))};
                size.opens.push_back(*open);
            }
            if (auto limit = runChild(self, QStringList{QStringLiteral("--limit"), QString::number(lines)} + window,
                                      anyFailed))
                size.limits.push_back(*limit);
        }
        if (auto use = runChild(self, {QStringLiteral("--use"), QString::number(lines)}, anyFailed))
            size.use = *use;
    }

    // A figure of a size: the median over the opens or the limits, the worst of
    // the opens, or the use sequence's own.
    using Figure = std::function<std::optional<double>(int)>;
    const auto fromOpens = [&](const QString &key) -> Figure {
        return [&results, key](int lines) -> std::optional<double> {
            const std::vector<double> values = samples(results[lines].opens, key);
            return values.empty() ? std::nullopt : std::optional<double>(median(values));
        };
    };
    const auto worstOfOpens = [&](const QString &key) -> Figure {
        return [&results, key](int lines) -> std::optional<double> {
            const std::vector<double> values = samples(results[lines].opens, key);
            return values.empty() ? std::nullopt : std::optional<double>(*std::max_element(values.begin(), values.end()));
        };
    };
    const auto fromLimits = [&](const QString &key) -> Figure {
        return [&results, key](int lines) -> std::optional<double> {
            const std::vector<double> values = samples(results[lines].limits, key);
            return values.empty() ? std::nullopt : std::optional<double>(median(values));
        };
    };
    const auto fromUse = [&](const QString &key) -> Figure {
        return [&results, key](int lines) -> std::optional<double> {
            const Result &use = results[lines].use;
            const auto it = use.find(key);
            return it == use.end() ? std::nullopt : std::optional<double>(it->second);
        };
    };
    const auto cell = [](std::optional<double> v) {
        return v ? QString::number(*v, 'f', *v < 10 ? 1 : 0) : QStringLiteral("-");
    };

    std::printf("reader, synthetic book, 3 languages, 40 lines a section, %d x %d; each open in a fresh process\n",
                kWidth, kHeight);
    std::printf("%-46s | %-26s | %-26s | %-20s | %s\n", "", "measured", "limit", "ratio", "goal");
    std::printf("%-46s | %8s %8s %8s | %8s %8s %8s | %6s %6s %6s |\n", "lines", "20,000", "100,000", "300,000",
                "20,000", "100,000", "300,000", "20k", "100k", "300k");
    const auto row = [&](const char *name, const Figure &measured, const Figure &limit, const char *goal) {
        QString line = QStringLiteral("%1 |").arg(QLatin1String(name), -46);
        for (const int lines : kSizes)
            line += QStringLiteral(" %1").arg(cell(measured(lines)), 8);
        line += QStringLiteral(" |");
        for (const int lines : kSizes)
            line += QStringLiteral(" %1").arg(limit ? cell(limit(lines)) : QStringLiteral("-"), 8);
        line += QStringLiteral(" |");
        for (const int lines : kSizes) {
            const auto m = measured(lines);
            const auto bound = limit ? limit(lines) : std::nullopt;
            line += QStringLiteral(" %1").arg(
                m && bound && *bound > 0 ? QString::number(*m / *bound, 'f', 2) : QStringLiteral("-"), 6);
        }
        line += QStringLiteral(" | ") + QLatin1String(goal);
        std::printf("%s\n", qPrintable(line));
    };
    const Figure openLimit = fromLimits(QStringLiteral("limit"));
    const Figure paintLimit = fromUse(QStringLiteral("visible"));
    const Figure home = fromUse(QStringLiteral("home"));
    row("first open: reader painted -> first frame, ms", fromOpens(QStringLiteral("open")), openLimit,
        "ratio <= 2 at 20k, 100k");
    row("  the same from the click, ms", fromOpens(QStringLiteral("openclick")), openLimit, "");
    row("  limit: the read alone, ms", fromLimits(QStringLiteral("limitread")), {}, "");
    row("  limit: the first screen laid out, painted, ms", fromLimits(QStringLiteral("limitpaint")), {}, "");
    row("re-open, warm, median of 3, ms", fromUse(QStringLiteral("openwarm")), openLimit, "");
    row("longest UI stall, click -> idle, worst, ms", worstOfOpens(QStringLiteral("stall")), {}, "< 50 ms");
    row("  its UI CPU, ms", worstOfOpens(QStringLiteral("stallcpu")), {}, "");
    row("  the median of the opens' longest, ms", fromOpens(QStringLiteral("stall")), {}, "");
    row("UI CPU, click -> idle, ms", fromOpens(QStringLiteral("cpuopen")), {}, "");
    row("UI CPU, first frame -> idle, ms", fromOpens(QStringLiteral("cpuframe")), {}, "");
    row("CPU of all threads, click -> idle, ms", fromOpens(QStringLiteral("cpuallopen")), {}, "");
    row("CPU of all threads, first frame -> idle, ms", fromOpens(QStringLiteral("cpuall")), {}, "<= 100 ms at 100k");
    row("first frame -> idle, s", fromOpens(QStringLiteral("idle")), {}, "");
    row("first font change 14 -> 16 to painted, ms", fromUse(QStringLiteral("font")), paintLimit, "< 30 ms");
    row("CPU of all threads, font change -> idle, ms", fromUse(QStringLiteral("fontcpu")), {}, "");
    row("second font change 16 -> 18 to painted, ms", fromUse(QStringLiteral("font2")), paintLimit, "");
    row("collapse, press -> painted frame, ms", fromUse(QStringLiteral("collapse")), paintLimit, "< 16 ms");
    row("expand, press -> painted frame, ms", fromUse(QStringLiteral("expand")), paintLimit, "");
    row("hide a role -> painted frame, ms", fromUse(QStringLiteral("role")), paintLimit, "< 16 ms");
    row("collapse after 30 resize steps -> painted, ms", fromUse(QStringLiteral("resizecollapse")), {},
        "< 50 ms at 300k");
    row("peak memory at idle after open, MB", fromOpens(QStringLiteral("peakopen")), home, "");
    row("peak memory after the use sequence, MB", fromUse(QStringLiteral("peakuse")), home,
        "ratio <= 1.5 at 20k, <= 2 at 100k");
    std::printf("open: medians of %d first opens, each in a process of its own, and of the %d limits run between "
                "them; limit = the app's own statements for a book's open (count, sections, lines with texts) over "
                "the bare C API of the app's SQLite, read and decoded as the store does into flat arrays, + the first "
                "screen of rows laid out and painted, in a fresh process from the settled home screen; font, collapse, role = the rows on screen "
                "laid out and painted (warm); memory = the home screen's resident size. CPU is net of the stall "
                "probe; idle = under %lld ms of CPU of the whole process in a second.\n",
                kOpenRuns, kOpenRuns, kIdleCpuNs / kMs);
    std::printf("use: open, scroll bar to the end and to the middle, font 14 -> 16 -> 18, three collapses and "
                "expands, the settings screen with the deacon hidden there, back to the book\n");
    for (const int lines : kSizes) {
        const SizeResults &size = results[lines];
        QString opens;
        QString limits;
        for (const double v : samples(size.opens, QStringLiteral("open")))
            opens += QStringLiteral(" %1").arg(v, 0, 'f', 0);
        for (const double v : samples(size.limits, QStringLiteral("limit")))
            limits += QStringLiteral(" %1").arg(v, 0, 'f', 0);
        const auto get = [&](const char *key) { return fromUse(QLatin1String(key))(lines).value_or(-1); };
        std::printf("%d lines: opens%s ms; limits%s ms; %.0f rows shown, home screen %.1f MB, peak after the open "
                    "%.1f, the drags %.1f, the fonts %.1f, the collapses %.1f, the settings %.1f MB, probe %.1f us a "
                    "tick, end %s by the scroll bar, top row %s%s\n",
                    lines, qPrintable(opens), qPrintable(limits), get("rows"), get("home"), get("peakopen"),
                    get("peakdrags"), get("peakfonts"), get("peakcollapses"), get("peakuse"), get("tick"),
                    get("endshown") > 0 ? "shown" : "NOT shown", get("kept") > 0 ? "kept" : "LOST",
                    size.use.contains(QStringLiteral("failed")) || size.opens.size() < std::size_t(kOpenRuns)
                        ? ", FAILED (see above)"
                        : "");
        // Each thread's CPU, the median over the opens.
        for (const char *phase : {"before", "after"}) {
            std::map<QString, std::vector<double>> byName;
            for (const Result &open : size.opens) {
                for (const auto &[key, value] : open) {
                    if (key.startsWith(QLatin1String(phase) + QLatin1Char('.')))
                        byName[key.mid(int(std::strlen(phase)) + 1)].push_back(value);
                }
            }
            QString threads;
            for (const auto &[name, values] : byName)
                threads += QStringLiteral(" %1 %2,").arg(name).arg(median(values), 0, 'f', 1);
            threads.chop(1);
            std::printf("  threads' CPU, %s, ms:%s\n",
                        std::strcmp(phase, "before") == 0 ? "click -> first frame"
                                                          : "first frame -> end of the quiet second",
                        qPrintable(threads));
        }
    }
    std::printf("SQLite: %s %s\n", qPrintable(sqliteLibrary->fileName()), api().sqlite3_libversion());
    return anyFailed ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The app finds the bundle's SQLite beside its module; the bench is no such
    // module, so it is pointed there (children inherit it), and loads it itself
    // by the same names the app's connection tries.
    const QString bundled = QStringLiteral(VMK_BUNDLED_SQLITE);
    if (!qEnvironmentVariableIsSet("VMK_SQLITE_LIBRARY") && QFileInfo::exists(bundled))
        qputenv("VMK_SQLITE_LIBRARY", bundled.toLocal8Bit());
    try {
        sqliteLibrary = SqliteLibrary::load(SqliteLibrary::defaultNames());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    const QStringList arguments = QCoreApplication::arguments();
    const auto valueOf = [&](const QString &name, int offset = 1) -> std::optional<int> {
        const qsizetype at = arguments.indexOf(name);
        if (at < 0 || at + offset >= arguments.size())
            return std::nullopt;
        return arguments.at(at + offset).toInt();
    };
    if (const auto lines = valueOf(QStringLiteral("--open")))
        return runOne("open", *lines, [&](Figures &out) { measureOpen(*lines, out); });
    if (const auto lines = valueOf(QStringLiteral("--use")))
        return runOne("use", *lines, [&](Figures &out) { measureUse(*lines, out); });
    if (const auto lines = valueOf(QStringLiteral("--limit"))) {
        const int width = valueOf(QStringLiteral("--size")).value_or(kWidth - 16);
        const int height = valueOf(QStringLiteral("--size"), 2).value_or(kHeight - 56);
        return runOne("limit", *lines, [&](Figures &out) { measureLimit(*lines, width, height, out); });
    }
    return runAll(QCoreApplication::applicationFilePath());
}

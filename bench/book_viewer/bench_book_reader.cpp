// The reader over the synthetic book of the sample content (English, Coptic and
// Arabic, 40 lines a section, every fiftieth section collapsed by the content,
// speaking roles in turn) at 2,000, 20,000, 100,000 and 300,000 lines, opened by
// its route from the home screen of the real root view, in a 1200 x 800 window.
// Each size runs in a process of its own, so that its peak memory is its own.
//
// Idle: the UI thread is idle when, over the last second, its own CPU time
// (CLOCK_THREAD_CPUTIME_ID) grew by less than 10 ms beyond what the stall probe
// itself costs. The probe is a 1 ms timer; its cost per tick is calibrated on
// the settled home screen (the least of three half-second windows), and every
// UI-thread CPU figure below is net of it (ticks times that cost). A figure "to
// idle" ends at the start of the quiet second; a wait for idle gives up after 120 s.
//
// For each size:
//   open          the reader's first painted frame (its spinner) to the list's
//                 first painted frame: the median of five opens of the book (the
//                 first, then four more from the home screen, each after the
//                 reader before it was closed and the UI thread idle), as the
//                 limit is a median of warm runs; the first open on its own too;
//   stall         the longest the UI thread kept the probe waiting, from the
//                 click (the route pushed) to idle, and the UI thread's CPU in it;
//   UI CPU        from the click to idle, and from the first frame to idle;
//   font          font size 14 -> 16 to the painted frame, and the UI CPU from
//                 the change to idle; later 16 -> 18 to the painted frame;
//   collapse      a visible section header's own handler to the painted frame,
//                 and the expand back, medians of five of each;
//   hide a role   hiding the deacon's lines, to the painted frame, the median of
//                 five (each after the lines were shown again);
//   peak memory   the peak resident size from the click to idle after the open,
//                 and after a use sequence (three font changes, five collapses
//                 and expands, 300 wheel steps each painted, a visit to the
//                 settings screen), beside the home screen's resident size
//                 after two seconds on it.
// Every timed action starts on an idle UI thread. Every wait has a time-out that
// says what did not happen and fails the size, with what was measured so far.
//
// The limits, warm, medians of five, in the same run: for open, the reader's
// statement stepped over the SQLite C API of the very library the app's
// connection loaded (the bundle's when it is built, as the app loads it),
// reading what the app must read (a line's own columns and its text's on every
// row, a section's once per run of its lines, texts as UTF-8 decoded as the
// store decodes them) into flat arrays, plus laying out and painting the rows on
// screen; for font, collapse and a role, the rows on screen alone.
//
// Run without arguments for the table; `--lines N` runs one size.

#include "bare_sqlite.h"
#include "common/coro_test.h"
#include "book_viewer/reader_fixture.h"

#include "controllers/preference_controller.h"
#include "database/app_database.h"
#include "database/connection/database_connection.h"
#include "database/connection/sqlite_library.h"
#include "platform/key_value_store.h"
#include "ui/book_viewer/book_list_view.h"
#include "ui/book_viewer/book_reader.h"
#include "ui/book_viewer/book_view.h"
#include "ui/book_viewer/reader_style.h"
#include "ui/book_viewer/row_layout.h"
#include "ui/core/navigator.h"
#include "ui/my_app.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>
#include <QWheelEvent>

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

namespace {

constexpr qint64 kBook = 90;
constexpr int kPerSection = 40;
constexpr int kWidth = 1200;
constexpr int kHeight = 800;
const int kSizes[] = {2000, 20000, 100000, 300000};

constexpr qint64 kMs = 1000000;
constexpr qint64 kIdleWindowNs = 1000 * kMs;
constexpr qint64 kIdleCpuNs = 10 * kMs;
constexpr int kIdleTimeoutMs = 120000;
constexpr int kPaintTimeoutMs = 30000;
// Reading the largest book takes the worker seconds before anything is shown.
constexpr int kOpenTimeoutMs = 120000;
constexpr int kWheelSteps = 300;
// Opens of the book whose median is the open figure.
constexpr int kOpenRuns = 5;
// Collapses, expands and hidden roles whose medians are their figures.
constexpr int kToggleRuns = 5;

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
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

constexpr qint64 kNull = std::numeric_limits<qint64>::min();

// Texts end to end in one buffer as the app's store keeps them: an all-ASCII
// text a byte a letter, any other as UTF-16 at an even offset.
struct FlatTexts
{
    static constexpr std::uint32_t oneByte = 0x80000000u;
    struct Span
    {
        std::uint32_t offset = 0;
        std::uint32_t letters = 0; // | oneByte for a text of one byte a letter
    };

    // QByteArray, unlike a vector, leaves the room it grows by unwritten.
    QByteArray bytes;
    std::vector<Span> spans;
    QStringDecoder decoder{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};

    void append(QByteArrayView utf8)
    {
        // The store drops a leading byte-order mark.
        if (utf8.startsWith("\xEF\xBB\xBF"))
            utf8 = utf8.sliced(3);
        qsizetype at = bytes.size();
        at += at & 1;
        if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 0x80; })) {
            bytes.resize(at + utf8.size());
            std::memcpy(bytes.data() + at, utf8.data(), std::size_t(utf8.size()));
            spans.push_back({std::uint32_t(at), std::uint32_t(utf8.size()) | oneByte});
            return;
        }
        // A UTF-8 byte never decodes to more than one UTF-16 code unit.
        bytes.resize(at + utf8.size() * 2);
        auto *first = reinterpret_cast<QChar *>(bytes.data() + at);
        const qsizetype units = decoder.appendToBuffer(first, utf8) - first;
        bytes.resize(at + units * 2);
        spans.push_back({std::uint32_t(at), std::uint32_t(units)});
    }
    // resize(0), unlike clear, keeps the room for the next run.
    void clear()
    {
        bytes.resize(0);
        spans.clear();
    }
};

// The book as flat arrays: each line's integers (a NULL as kNull) and texts, its
// text's too, and the index of its section run, whose columns are kept once.
struct FlatBook
{
    std::vector<qint64> integers;
    FlatTexts texts;
    std::vector<qint32> lineRun;
    std::vector<qint64> sectionIntegers;
    FlatTexts sectionTexts;
    qint64 rows = 0;
    qint64 runs = 0;

    void clear()
    {
        integers.clear();
        texts.clear();
        lineRun.clear();
        sectionIntegers.clear();
        sectionTexts.clear();
        rows = 0;
        runs = 0;
    }
};

// The reader's statement on a connection of its own, opened and prepared once
// (the app keeps its file open and its statements cached on the worker), stepped
// by hand: what any reader of these rows must do, and nothing more.
class PlainReader
{
public:
    PlainReader()
        : _c(api())
    {
        // One thread uses it, as the worker its own connection: no mutex.
        ok(_c.sqlite3_open_v2(databasePath().toUtf8().constData(), &_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                              nullptr),
           _db, "open");
        ok(_c.sqlite3_prepare_v2(_db, kReaderJoin, -1, &_join, nullptr), _db, "prepare join");
        // The join's columns are the line's, the section's and the text's, in the
        // order of the tables; each table's own statement says how many are whose.
        _sectionFrom = columnsOf("book_contents");
        _responseFrom = _sectionFrom + columnsOf("section");
        _end = _c.sqlite3_column_count(_join);
        for (int c = _sectionFrom; c < _responseFrom; ++c) {
            if (QString::fromUtf16(static_cast<const char16_t *>(_c.sqlite3_column_name16(_join, c)))
                == QLatin1String("id"))
                _sectionId = c;
        }
        if (_sectionId < 0)
            fail(QStringLiteral("the join has no section id"));
    }
    ~PlainReader()
    {
        _c.sqlite3_finalize(_join);
        _c.sqlite3_close_v2(_db);
    }
    PlainReader(const PlainReader &) = delete;
    PlainReader &operator=(const PlainReader &) = delete;

    // Into the arrays of the run before, emptied but not given back: the memory
    // the app's worker allocates from is just as warm after its first read.
    void read(FlatBook &book)
    {
        book.clear();
        _c.sqlite3_bind_int64(_join, 1, kBook);
        qint64 section = kNull;
        int rc;
        while ((rc = _c.sqlite3_step(_join)) == SQLITE_ROW) {
            ++book.rows;
            read(0, _sectionFrom, book.integers, book.texts);
            // A run of lines starts with a section other than the line before's.
            const qint64 id = integer(_sectionId);
            if (id == kNull) {
                book.lineRun.push_back(-1);
            } else {
                if (id != section) {
                    read(_sectionFrom, _responseFrom, book.sectionIntegers, book.sectionTexts);
                    section = id;
                    ++book.runs;
                }
                book.lineRun.push_back(qint32(book.runs - 1));
            }
            read(_responseFrom, _end, book.integers, book.texts);
        }
        ok(rc, _db, "step join");
        _c.sqlite3_reset(_join);
    }

private:
    int columnsOf(const char *table)
    {
        sqlite3_stmt *statement = nullptr;
        ok(_c.sqlite3_prepare_v2(_db, (QByteArray("SELECT * FROM ") + table).constData(), -1, &statement, nullptr), _db,
           "prepare columns");
        const int count = _c.sqlite3_column_count(statement);
        _c.sqlite3_finalize(statement);
        return count;
    }

    qint64 integer(int at) const
    {
        return _c.sqlite3_column_type(_join, at) == SQLITE_NULL ? kNull : qint64(_c.sqlite3_column_int64(_join, at));
    }

    void read(int from, int to, std::vector<qint64> &integers, FlatTexts &texts) const
    {
        for (int at = from; at < to; ++at) {
            switch (_c.sqlite3_column_type(_join, at)) {
            case SQLITE_NULL:
                integers.push_back(kNull);
                break;
            case SQLITE_TEXT: {
                // The pointer first, then the length: asking for the text settles its encoding.
                const auto *text = reinterpret_cast<const char *>(_c.sqlite3_column_text(_join, at));
                texts.append(QByteArrayView(text, _c.sqlite3_column_bytes(_join, at)));
                break;
            }
            default:
                integers.push_back(_c.sqlite3_column_int64(_join, at));
                break;
            }
        }
    }

    const SqliteLibrary &_c;
    sqlite3 *_db = nullptr;
    sqlite3_stmt *_join = nullptr;
    int _sectionFrom = 0;
    int _responseFrom = 0;
    int _end = 0;
    int _sectionId = -1;
};

// The plain read, the median of five after one to warm the cache and the arrays.
double plainOpenMs(int lines)
{
    PlainReader reader;
    FlatBook book;
    reader.read(book);
    const double ms = medianMs(5, [&] { reader.read(book); });
    const qint64 runs = (lines + kPerSection - 1) / kPerSection;
    if (book.rows != lines || book.runs != runs)
        fail(QStringLiteral("the plain read gave %1 rows in %2 runs").arg(book.rows).arg(book.runs));
    return ms;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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

// The CPU time of the calling thread, in ns.
qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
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
// ticks (a stall) with the thread's CPU in it, and marks of the thread's CPU
// every 10 ms, from which idle is judged.
class UiProbe
{
public:
    struct Mark
    {
        qint64 wall = 0;
        qint64 cpu = 0;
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

    Mark now() const { return {_clock.nsecsElapsed(), threadCpuNs(), _ticks}; }

    // The probe's own cost per tick, on a UI thread with nothing else to do: the
    // least of a few windows, so that a stray piece of work does not count.
    void calibrate()
    {
        double least = std::numeric_limits<double>::max();
        for (int i = 0; i < 3; ++i) {
            const Mark from = now();
            pause(_clock, 500 * kMs);
            const Mark to = now();
            if (to.ticks > from.ticks)
                least = std::min(least, double(to.cpu - from.cpu) / double(to.ticks - from.ticks));
        }
        _tickCostNs = least == std::numeric_limits<double>::max() ? 0 : least;
    }
    double tickCostNs() const { return _tickCostNs; }

    // The UI thread's CPU between two marks, less the probe's own.
    double netCpuMs(const Mark &from, const Mark &to) const
    {
        return std::max(0.0, double(to.cpu - from.cpu) - double(to.ticks - from.ticks) * _tickCostNs) / 1e6;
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

    // Runs the event loop until the UI thread has done no work for a second that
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
                if (start.wall < after.wall || netCpuMs(start, current) * 1e6 >= kIdleCpuNs)
                    return false;
                idleFrom = start;
                return true;
            },
            kIdleTimeoutMs);
        if (!idle) {
            fail(QStringLiteral("the UI thread was not idle within %1 s of %2 (%3 ms of UI CPU by then)")
                     .arg(kIdleTimeoutMs / 1000)
                     .arg(what)
                     .arg(netCpuMs(after, now()), 0, 'f', 0));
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

// What a size measured, printed as one RESULT line (also when it failed, with
// what it had by then).
using Figures = std::map<std::string, double>;

void printResult(int lines, const Figures &figures, bool failed)
{
    std::string line = "RESULT lines=" + std::to_string(lines);
    for (const auto &[name, value] : figures)
        line += " " + name + "=" + QString::number(value, 'f', 2).toStdString();
    if (failed)
        line += " failed=1";
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void measure(int lines, Figures &out)
{
    ReaderFixture fixture;
    fixture.addBook(kBook, lines, QStringLiteral("Synthetic Book (benchmarks)"));
    // The app's connection has opened the file by now, and with it its library.
    const QString appLibrary = fixture.database().connection().libraryName();
    if (appLibrary != sqliteLibrary->loadedName())
        fail(QStringLiteral("the app loaded SQLite as %1, the bench as %2").arg(appLibrary, sqliteLibrary->loadedName()));
    fill(lines);
    // The home screen of the real root view, past the tour, with the catalogue
    // stored; nothing answers for the server, so nothing is downloaded.
    qputenv("VMK_CONTENT_HOST", "127.0.0.1:9");
    KeyValueStore *appData = runTask(KeyValueStore::open(QStringLiteral("appData")));
    appData->write(QStringLiteral("isFirstLaunch"), false);

    QElapsedTimer clock;
    clock.start();
    UiProbe probe(clock);
    auto app = std::make_unique<MyApp>();
    app->resize(kWidth, kHeight);
    app->show();
    pause(clock, 2000 * kMs);
    out["home"] = memoryMb("VmRSS");
    probe.calibrate();
    out["tick"] = probe.tickCostNs() / 1000.0;

    // The click: the route pushed, as a tile does.
    resetPeakMemory();
    probe.watchStalls();
    const UiProbe::Mark click = probe.now();
    if (!app->navigator()->pushNamed(QStringLiteral("/book/%1-synthetic-book").arg(kBook)))
        fail(QStringLiteral("the reader's route was refused"));
    auto *reader = qobject_cast<BookReader *>(app->navigator()->currentScreen());
    if (!reader)
        fail(QStringLiteral("the route shows no reader"));
    BookView *view = reader->bookView();
    BookListView *list = view->list();
    PaintWatch readerPaints(reader);
    PaintWatch listPaints(list->viewport());
    const auto anything = [] { return true; };
    readerPaints.msToPaint(clock, [] {}, anything, QStringLiteral("the reader"), kOpenTimeoutMs);
    out["opencold"] = listPaints.msToPaint(clock, [] {}, [&] { return list->count() > 0; },
                                           QStringLiteral("the book"), kOpenTimeoutMs);
    const UiProbe::Mark firstFrame = probe.now();
    const UiProbe::Mark opened = probe.waitIdle(firstFrame, QStringLiteral("the first frame"));
    probe.stopWatching();
    out["stall"] = probe.longestStallMs();
    out["stallcpu"] = probe.longestStallCpuMs();
    out["cpuopen"] = probe.netCpuMs(click, opened);
    out["cpuframe"] = probe.netCpuMs(firstFrame, opened);
    out["idle"] = (opened.wall - firstFrame.wall) / 1e9;
    out["peakopen"] = memoryMb("VmHWM");
    const int shownRows = list->count();
    out["rows"] = shownRows;

    // Each timed action starts on an idle UI thread; the wait after it lets the
    // work it set off finish before the next one.
    const auto settle = [&](const QString &what) { probe.waitIdle(probe.now(), what); };

    // Font size +2 in the middle of the book, the top row kept; then +2 again,
    // and back, for the use sequence's three changes.
    listPaints.msToPaint(clock, [&] { list->jumpTo(list->count() / 2); }, anything, QStringLiteral("the jump"));
    settle(QStringLiteral("the jump"));
    const int topKey = list->rows().key(list->anchorIndex());
    const auto fontChange = [&](double size) {
        return listPaints.msToPaint(
            clock, [&] { fixture.preferences().setFontSize(size); },
            [&] { return list->readerStyle().fontSize == size; },
            QStringLiteral("font size %1").arg(size));
    };
    const UiProbe::Mark fontStart = probe.now();
    out["font"] = fontChange(16);
    out["fontcpu"] = probe.netCpuMs(fontStart, probe.waitIdle(fontStart, QStringLiteral("font size 16")));
    out["font2"] = fontChange(18);
    settle(QStringLiteral("font size 18"));
    fontChange(14);
    settle(QStringLiteral("font size 14"));
    const bool fontKept = list->rows().key(list->anchorIndex()) == topKey;

    // A section collapsed by its header's own handler, and expanded back: a
    // header on screen, brought there if none is.
    // A header with lines under it: the content collapses some sections itself.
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
    std::vector<double> collapses;
    std::vector<double> expands;
    for (int run = 0; run < kToggleRuns; ++run) {
        collapses.push_back(listPaints.msToPaint(
            clock, [&] { view->toggleSection(section); }, [&] { return list->count() < expanded; },
            QStringLiteral("the collapse")));
        settle(QStringLiteral("the collapse"));
        expands.push_back(listPaints.msToPaint(
            clock, [&] { view->toggleSection(section); }, [&] { return list->count() == expanded; },
            QStringLiteral("the expand")));
        settle(QStringLiteral("the expand"));
    }
    out["collapse"] = median(collapses);
    out["expand"] = median(expands);

    // Wheel steps towards the end, as a mouse turns them over the rows.
    const QPointF centre(list->viewport()->width() / 2.0, list->viewport()->height() / 2.0);
    for (int step = 1; step <= kWheelSteps; ++step) {
        listPaints.msToPaint(
            clock,
            [&] {
                QWheelEvent wheel(centre, list->viewport()->mapToGlobal(centre), QPoint(), QPoint(0, -120),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(list->viewport(), &wheel);
            },
            anything, QStringLiteral("wheel step %1").arg(step));
    }
    settle(QStringLiteral("the wheel steps"));

    // The settings screen and back to the book.
    AppNavigator *navigator = app->navigator();
    if (!navigator->pushNamed(QStringLiteral("/settings")) || navigator->currentScreen() == reader)
        fail(QStringLiteral("the settings route was refused"));
    PaintWatch settingsPaints(navigator->currentScreen());
    settingsPaints.msToPaint(clock, [] {}, anything, QStringLiteral("the settings screen"));
    settle(QStringLiteral("the settings screen"));
    listPaints.msToPaint(clock, [&] { navigator->back(); }, anything, QStringLiteral("the book after the settings"));
    if (navigator->currentScreen() != reader)
        fail(QStringLiteral("going back from the settings did not show the book"));
    settle(QStringLiteral("the return from the settings"));
    out["peakuse"] = memoryMb("VmHWM");

    // Hiding a role: the top row stays, or the next shown row takes its place.
    const int keyBefore = list->rows().key(list->anchorIndex());
    const int rowsBefore = list->count();
    std::vector<double> hides;
    for (int run = 0; run < kToggleRuns; ++run) {
        if (run > 0) {
            listPaints.msToPaint(
                clock, [&] { fixture.preferences().setRoleVisibilities({{Role::deacon, true}}); },
                [&] { return list->count() == rowsBefore; }, QStringLiteral("the role shown again"));
            settle(QStringLiteral("the role shown again"));
        }
        hides.push_back(listPaints.msToPaint(
            clock, [&] { fixture.preferences().setRoleVisibilities({{Role::deacon, false}}); },
            [&] { return list->count() < rowsBefore; }, QStringLiteral("the hidden role")));
        if (run + 1 < kToggleRuns)
            settle(QStringLiteral("the hidden role"));
    }
    out["role"] = median(hides);
    const int keyAfter = list->rows().key(list->anchorIndex());
    const bool roleKept = keyAfter == keyBefore
        || (keyAfter > keyBefore && list->anchorIndex() > 0 && list->rows().key(list->anchorIndex() - 1) < keyBefore);
    out["kept"] = fontKept && roleKept ? 1 : 0;
    settle(QStringLiteral("the hidden role"));

    out["visible"] = visibleRowsMs(list);

    // The book closed and opened again from the home screen, four times.
    std::vector<double> opens{out["opencold"]};
    for (int again = 0; again < kOpenRuns - 1; ++again) {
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
        settle(QStringLiteral("the book opened again"));
    }
    out["open"] = median(opens);

    out["plain"] = plainOpenMs(lines);
    app.reset();
}

int runOne(int lines)
{
    Figures figures;
    try {
        measure(lines, figures);
    } catch (const std::exception &error) {
        printResult(lines, figures, true);
        std::fprintf(stderr, "%d lines: %s\n", lines, error.what());
        return 1;
    }
    printResult(lines, figures, false);
    return 0;
}

int runAll(const QString &self)
{
    std::map<int, std::map<QString, double>> results;
    bool anyFailed = false;
    for (const int lines : kSizes) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(self, {QStringLiteral("--lines"), QString::number(lines)});
        // Every wait of the child has its own time-out; this one is for a child
        // that hangs anyway.
        if (!child.waitForFinished(60 * 60 * 1000)) {
            child.kill();
            child.waitForFinished();
        }
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            std::fprintf(stderr, "the run of %d lines failed\n", lines);
            anyFailed = true;
        }
        const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
        const int at = int(out.indexOf(QStringLiteral("RESULT")));
        if (at < 0)
            continue;
        const QRegularExpression field(QStringLiteral("(\\w+)=([0-9.]+)"));
        for (auto it = field.globalMatch(out.mid(at)); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            results[lines][match.captured(1)] = match.captured(2).toDouble();
        }
    }

    const auto value = [&](int lines, const QString &name) -> std::optional<double> {
        const auto &r = results[lines];
        const auto it = r.find(name);
        return it == r.end() ? std::nullopt : std::optional<double>(it->second);
    };
    const auto cell = [](std::optional<double> v) {
        return v ? QString::number(*v, 'f', *v < 10 ? 1 : 0) : QStringLiteral("-");
    };
    using Limit = std::function<std::optional<double>(int)>;
    const auto sum = [&](const QString &a, const QString &b) -> Limit {
        return [=](int lines) -> std::optional<double> {
            const auto x = value(lines, a);
            const auto y = value(lines, b);
            return x && y ? std::optional<double>(*x + *y) : std::nullopt;
        };
    };
    const auto of = [&](const QString &name) -> Limit { return [=](int lines) { return value(lines, name); }; };

    std::printf("reader, synthetic book, 3 languages, 40 lines a section, %d x %d\n", kWidth, kHeight);
    std::printf("%-44s | %-35s | %-35s | %-27s | %s\n", "", "measured", "limit", "ratio", "goal");
    std::printf("%-44s | %8s %8s %8s %8s | %8s %8s %8s %8s | %6s %6s %6s %6s |\n", "lines", "2,000", "20,000",
                "100,000", "300,000", "2,000", "20,000", "100,000", "300,000", "2k", "20k", "100k", "300k");
    const auto row = [&](const char *name, const char *key, const Limit &limit, const char *goal) {
        QString line = QStringLiteral("%1 |").arg(QLatin1String(name), -44);
        for (const int lines : kSizes)
            line += QStringLiteral(" %1").arg(cell(value(lines, QLatin1String(key))), 8);
        line += QStringLiteral(" |");
        for (const int lines : kSizes)
            line += QStringLiteral(" %1").arg(limit ? cell(limit(lines)) : QStringLiteral("-"), 8);
        line += QStringLiteral(" |");
        for (const int lines : kSizes) {
            const auto measured = value(lines, QLatin1String(key));
            const auto bound = limit ? limit(lines) : std::nullopt;
            line += QStringLiteral(" %1").arg(measured && bound && *bound > 0
                                                  ? QString::number(*measured / *bound, 'f', 2)
                                                  : QStringLiteral("-"),
                                              6);
        }
        line += QStringLiteral(" | ") + QLatin1String(goal);
        std::printf("%s\n", qPrintable(line));
    };
    const Limit openLimit = sum(QStringLiteral("plain"), QStringLiteral("visible"));
    const Limit paintLimit = of(QStringLiteral("visible"));
    const Limit homeLimit = of(QStringLiteral("home"));
    row("open: reader painted -> first frame, ms", "open", openLimit, "ratio <= 2 at 20k, 100k");
    row("  the first open alone, ms", "opencold", openLimit, "");
    row("longest UI stall, click -> idle, ms", "stall", {}, "< 50 ms");
    row("  its UI CPU, ms", "stallcpu", {}, "");
    row("UI CPU, click -> idle, ms", "cpuopen", {}, "");
    row("UI CPU, first frame -> idle, ms", "cpuframe", {}, "<= 100 ms");
    row("first frame -> idle, s", "idle", {}, "");
    row("font 14 -> 16 to painted frame, ms", "font", paintLimit, "< 30 ms");
    row("UI CPU, font change -> idle, ms", "fontcpu", {}, "<= 100 ms");
    row("later, font 16 -> 18 to painted frame, ms", "font2", paintLimit, "");
    row("collapse, press -> painted frame, ms", "collapse", paintLimit, "< 16 ms");
    row("expand, press -> painted frame, ms", "expand", paintLimit, "");
    row("hide a role -> painted frame, ms", "role", paintLimit, "< 16 ms");
    row("peak memory at idle after open, MB", "peakopen", homeLimit, "");
    row("peak memory after use, MB", "peakuse", homeLimit, "ratio <= 1.5 at 20k, <= 2 at 100k");
    std::printf("limits: open = the reader's statement over the bare C API of the app's SQLite (a line's and its "
                "text's columns on every row, a section's once per run, UTF-8 decoded as the store decodes it) into "
                "flat arrays + the rows on screen laid out and painted (warm, medians of five); font, collapse, role "
                "= the rows on screen alone; memory = the home screen's resident size. UI CPU is net of the stall "
                "probe; idle = under %lld ms of UI CPU in a second.\n",
                kIdleCpuNs / kMs);
    std::printf("use: 3 font changes, five collapses and expands, %d wheel steps, the settings screen and back\n",
                kWheelSteps);
    for (const int lines : kSizes) {
        const auto &r = results[lines];
        if (r.empty()) {
            std::printf("%d lines: no result\n", lines);
            continue;
        }
        const auto get = [&](const char *key) { return value(lines, QLatin1String(key)).value_or(-1); };
        std::printf("%d lines: %.0f rows shown, home screen %.1f MB, plain read %.1f ms, rows on screen %.1f ms, "
                    "probe %.1f us a tick, top row %s%s\n",
                    lines, get("rows"), get("home"), get("plain"), get("visible"), get("tick"),
                    !r.contains(QStringLiteral("kept")) ? "-" : get("kept") > 0 ? "kept" : "LOST",
                    r.contains(QStringLiteral("failed")) ? ", FAILED (see above)" : "");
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
    const qsizetype at = arguments.indexOf(QStringLiteral("--lines"));
    if (at >= 0 && at + 1 < arguments.size())
        return runOne(arguments.at(at + 1).toInt());
    return runAll(QCoreApplication::applicationFilePath());
}

// The reader over the synthetic book of the sample content (English, Coptic and
// Arabic, 40 lines a section, every fiftieth section collapsed by the content,
// speaking roles in turn) at 2,000, 20,000 and 100,000 lines, opened by its route
// from the home screen of the real root view, in a 1200 x 800 window. Each size
// runs in a process of its own, so that its peak memory is its own. For each size:
//   open          the reader's first painted frame (its spinner) to the list's
//                 first painted frame;
//   longest stall the longest the UI thread kept a 1 ms timer waiting, from the
//                 reader's creation to 300 ms after the list's first frame, and
//                 the UI thread's own CPU time in that longest wait;
//   peak memory   the peak resident size with the book open, beside the resident
//                 size of the home screen with the catalogue alone;
//   font +2       font size 14 -> 16 to the painted frame, and later 16 -> 18;
//   hide a role   hiding the deacon's lines, to the painted frame.
// The limit: the same join with the same columns stepped over the bare SQLite C
// API into flat arrays (the texts packed into one buffer), plus laying out and
// painting the rows on screen; each measured warm, the median of five, in the
// same run.
//
// Run without arguments for the table; `--lines N` runs one size.

#include "bare_sqlite.h"
#include "common/coro_test.h"
#include "book_viewer/reader_fixture.h"

#include "controllers/preference_controller.h"
#include "database/app_database.h"
#include "database/connection/database_connection.h"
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
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>


#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr qint64 kBook = 90;
constexpr int kPerSection = 40;
constexpr int kWidth = 1200;
constexpr int kHeight = 800;
const int kSizes[] = {2000, 20000, 100000};

QString databasePath()
{
    return QString::fromLocal8Bit(qgetenv("VMK_DOCUMENTS_DIR")) + QStringLiteral("/app.db");
}

// The synthetic book of the sample content, written straight into the file.
void fill(int lines)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(databasePath().toUtf8().constData(), &db), db, "open");
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt *section = nullptr;
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO section (id, english, arabic, coptic, is_collapsed, updated_at) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, 1733047200)",
                             -1, &section, nullptr),
          db, "prepare section");
    sqlite3_stmt *response = nullptr;
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO responses (response_id, english, arabic, coptic, updated_at) "
                             "VALUES (?1, ?2, ?3, ?4, 1733047200)",
                             -1, &response, nullptr),
          db, "prepare response");
    sqlite3_stmt *line = nullptr;
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO book_contents (book_id, line_id, response_id, role, section, subsection, "
                             "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, 0, 1733047200)",
                             -1, &line, nullptr),
          db, "prepare line");
    const auto bind = [](sqlite3_stmt *statement, int index, const QString &text) {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    };
    const QString copticWord = QStringLiteral("ⲥⲁϫⲓ");
    const int speaking[] = {1, 2, 3, 5, 9, 6, 8, 4};
    for (int n = 1; n <= lines; ++n) {
        const int sectionId = 5000 + (n - 1) / kPerSection;
        if ((n - 1) % kPerSection == 0) {
            const int k = sectionId - 5000 + 1;
            sqlite3_bind_int64(section, 1, sectionId);
            bind(section, 2, QStringLiteral("Synthetic section %1").arg(k));
            bind(section, 3, QStringLiteral("قسم تجريبي %1").arg(k));
            bind(section, 4, QStringLiteral("%1 %2").arg(copticWord).arg(k));
            sqlite3_bind_int64(section, 5, k % 50 == 0 ? 1 : 0);
            check(sqlite3_step(section), db, "section");
            sqlite3_reset(section);
        }
        const int responseId = 500000 + n;
        sqlite3_bind_int64(response, 1, responseId);
        bind(response, 2,
             QStringLiteral("Synthetic line %1: a sentence of ordinary length to fill the column of the reader.").arg(n));
        bind(response, 3, QStringLiteral("سطر تجريبي %1: جملة بطول عادي لملء عمود القارئ.").arg(n));
        bind(response, 4, QStringLiteral("%1 %2: ⲟⲩⲥⲁϫⲓ ⲛ̀ⲧⲉ ⲡⲓϫⲱⲙ ⲉⲧⲟⲩⲱϣ ⲙ̀ⲙⲟϥ.").arg(copticWord).arg(n));
        check(sqlite3_step(response), db, "response");
        sqlite3_reset(response);

        sqlite3_bind_int64(line, 1, kBook);
        sqlite3_bind_int64(line, 2, n);
        sqlite3_bind_int64(line, 3, responseId);
        sqlite3_bind_int64(line, 4, speaking[n % 8]);
        sqlite3_bind_int64(line, 5, sectionId);
        check(sqlite3_step(line), db, "line");
        sqlite3_reset(line);
    }
    sqlite3_finalize(section);
    sqlite3_finalize(response);
    sqlite3_finalize(line);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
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

// One line as plain arrays hold it.
struct FlatLines
{
    std::vector<qint64> integers; // every integer column of every row, in order
    std::vector<std::uint32_t> textEnds;
    std::vector<char16_t> texts;
    void clear()
    {
        integers.clear();
        textEnds.clear();
        texts.clear();
    }
};

// The reader's statement over the C API on a warm connection, every column read
// into flat arrays (integers as they are, texts decoded into one buffer): the
// least any reader of these rows can do. The median of five runs after one to
// warm the cache; the rows it saw.
std::pair<double, qint64> plainJoin()
{
    sqlite3 *db = nullptr;
    // One thread reads, as the app's worker reads its own connection: no mutex.
    check(sqlite3_open_v2(databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                          nullptr),
          db, "open");
    sqlite3_stmt *statement = nullptr;
    check(sqlite3_prepare_v2(db, kReaderJoin, -1, &statement, nullptr), db, "prepare join");
    FlatLines flat;
    qint64 rows = 0;
    const auto run = [&] {
        flat.clear();
        rows = 0;
        sqlite3_reset(statement);
        sqlite3_bind_int64(statement, 1, kBook);
        const int count = sqlite3_column_count(statement);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < count; ++c) {
                switch (sqlite3_column_type(statement, c)) {
                case SQLITE_INTEGER:
                    flat.integers.push_back(sqlite3_column_int64(statement, c));
                    break;
                case SQLITE_TEXT: {
                    const auto *text = static_cast<const char16_t *>(sqlite3_column_text16(statement, c));
                    const int units = sqlite3_column_bytes16(statement, c) / 2;
                    flat.texts.insert(flat.texts.end(), text, text + units);
                    flat.textEnds.push_back(std::uint32_t(flat.texts.size()));
                    break;
                }
                default:
                    break;
                }
            }
        }
    };
    run();
    const double ms = medianMs(5, run);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return {ms, rows};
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

// Counts the paint events a widget gets.
class PaintCounter final : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Runs the event loop until the condition holds; the time when it first does,
// in ns on the clock (-1 on time-out). Each turn handles what is pending, so the
// time is that of the end of the turn that painted.
template<class Condition>
qint64 runUntil(const QElapsedTimer &clock, Condition condition, int timeoutMs = 600000)
{
    const qint64 deadline = clock.nsecsElapsed() + qint64(timeoutMs) * 1000000;
    while (!condition()) {
        if (clock.nsecsElapsed() > deadline)
            return -1;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return clock.nsecsElapsed();
}

// Lays out and paints the rows on screen, as the list does for one frame: the
// median of five, after one to warm the font caches.
double visibleRowsMs(BookListView *list)
{
    const ReaderStyle style = list->readerStyle();
    const int width = list->viewport()->width();
    QImage frame(list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    const QList<ItemPosition> visible = list->visibleItems();
    std::vector<PageLine> rows;
    for (const ItemPosition &position : visible)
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

// The CPU time of the calling thread, in ns.
qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int runOne(int lines)
{
    ReaderFixture fixture;
    fixture.addBook(kBook, lines, QStringLiteral("Synthetic Book (benchmarks)"));
    fill(lines);
    // The home screen of the real root view, past the tour, with the catalogue
    // stored; nothing answers for the server, so nothing is downloaded.
    qputenv("VMK_CONTENT_HOST", "127.0.0.1:9");
    KeyValueStore *appData = runTask(KeyValueStore::open(QStringLiteral("appData")));
    appData->write(QStringLiteral("isFirstLaunch"), false);

    QElapsedTimer clock;
    clock.start();
    auto app = std::make_unique<MyApp>();
    app->resize(kWidth, kHeight);
    app->show();
    const qint64 homeSettled = clock.nsecsElapsed() + 2000 * 1000000ll;
    runUntil(clock, [&] { return clock.nsecsElapsed() >= homeSettled; });
    const double homeMb = memoryMb("VmRSS");

    // The stall probe: a 1 ms timer, and the longest wait between two of its
    // ticks, with the UI thread's own CPU time in that wait.
    qint64 lastTick = clock.nsecsElapsed();
    qint64 lastCpu = threadCpuNs();
    qint64 longestGap = 0;
    qint64 longestGapCpu = 0;
    bool probing = true;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        if (probing && now - lastTick > longestGap) {
            longestGap = now - lastTick;
            longestGapCpu = cpu - lastCpu;
        }
        lastTick = now;
        lastCpu = cpu;
    });

    resetPeakMemory();
    probe.start();
    lastTick = clock.nsecsElapsed();
    lastCpu = threadCpuNs();
    if (!app->navigator()->pushNamed(QStringLiteral("/book/%1-synthetic-book").arg(kBook))) {
        std::fprintf(stderr, "the reader's route was refused\n");
        return 1;
    }
    auto *reader = qobject_cast<BookReader *>(app->navigator()->currentScreen());
    if (!reader) {
        std::fprintf(stderr, "the route shows no reader\n");
        return 1;
    }
    PaintCounter readerPaints(reader);
    BookListView *list = reader->bookView()->list();
    PaintCounter listPaints(list->viewport());
    const qint64 readerPainted = runUntil(clock, [&] { return readerPaints.paints > 0; });
    const qint64 firstFrame = runUntil(clock, [&] { return listPaints.paints > 0 && list->count() > 0; });
    if (readerPainted < 0 || firstFrame < 0) {
        std::fprintf(stderr, "the book did not open\n");
        return 1;
    }
    const qint64 settled = firstFrame + 300 * 1000000ll;
    runUntil(clock, [&] { return clock.nsecsElapsed() >= settled; });
    probing = false;
    const double peakMb = memoryMb("VmHWM");
    const int shownRows = list->count();

    // Font size +2, the top row kept; then +2 again.
    int paints = listPaints.paints;
    list->jumpTo(list->count() / 2);
    runUntil(clock, [&] { return listPaints.paints > paints; });
    const int topKey = list->rows().key(list->anchorIndex());
    const auto fontChange = [&](double size) {
        const int before = listPaints.paints;
        const qint64 start = clock.nsecsElapsed();
        fixture.preferences().setFontSize(size);
        const qint64 painted =
            runUntil(clock, [&] { return listPaints.paints > before && list->readerStyle().fontSize == size; });
        return (painted - start) / 1e6;
    };
    const double fontMs = fontChange(16);
    const qint64 pause = clock.nsecsElapsed() + 500 * 1000000ll;
    runUntil(clock, [&] { return clock.nsecsElapsed() >= pause; });
    const double laterFontMs = fontChange(18);
    const bool fontKept = list->rows().key(list->anchorIndex()) == topKey;

    // Hiding a role: the top row stays, or the next shown row takes its place.
    const int keyBefore = list->rows().key(list->anchorIndex());
    paints = listPaints.paints;
    const qint64 start = clock.nsecsElapsed();
    fixture.preferences().setRoleVisibilities({{Role::deacon, false}});
    const qint64 rolePainted = runUntil(clock, [&] { return listPaints.paints > paints && list->count() < shownRows; });
    const double roleMs = (rolePainted - start) / 1e6;
    const int keyAfter = list->rows().key(list->anchorIndex());
    const bool roleKept = keyAfter == keyBefore
        || (keyAfter > keyBefore && list->anchorIndex() > 0 && list->rows().key(list->anchorIndex() - 1) < keyBefore);

    const double visibleMs = visibleRowsMs(list);
    const auto [joinMs, joinRows] = plainJoin();
    if (joinRows != lines) {
        std::fprintf(stderr, "the join gave %lld rows\n", joinRows);
        return 1;
    }
    std::printf("RESULT lines=%d rows=%d open=%.1f stall=%.1f stallcpu=%.1f peak=%.1f home=%.1f font=%.1f "
                "font2=%.1f role=%.1f join=%.1f visible=%.1f kept=%d\n",
                lines, shownRows, (firstFrame - readerPainted) / 1e6, longestGap / 1e6, longestGapCpu / 1e6, peakMb,
                homeMb, fontMs, laterFontMs, roleMs, joinMs, visibleMs, fontKept && roleKept ? 1 : 0);
    std::fflush(stdout);
    app.reset();
    return 0;
}

QString cell(double value)
{
    return value > 0 ? QString::number(value, 'f', value < 10 ? 1 : 0) : QStringLiteral("-");
}

int runAll(const QString &self)
{
    std::map<int, std::map<QString, double>> results;
    for (const int lines : kSizes) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(self, {QStringLiteral("--lines"), QString::number(lines)});
        if (!child.waitForFinished(20 * 60 * 1000) || child.exitCode() != 0) {
            std::fprintf(stderr, "the run of %d lines failed\n", lines);
            return 1;
        }
        const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
        const QRegularExpression field(QStringLiteral("(\\w+)=([0-9.]+)"));
        const int at = int(out.indexOf(QStringLiteral("RESULT")));
        for (auto it = field.globalMatch(out.mid(at)); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            results[lines][match.captured(1)] = match.captured(2).toDouble();
        }
    }

    std::printf("reader, synthetic book, 3 languages, 40 lines a section, %d x %d\n", kWidth, kHeight);
    std::printf("%-40s | %-26s | %-26s | %s\n", "", "measured", "limit", "ratio");
    std::printf("%-40s | %8s %8s %8s | %8s %8s %8s | %6s %6s %6s\n", "lines", "2,000", "20,000", "100,000", "2,000",
                "20,000", "100,000", "2k", "20k", "100k");
    const auto row = [&](const char *name, const char *now,
                         const std::function<double(std::map<QString, double> &)> &limit) {
        QString line = QStringLiteral("%1 |").arg(QLatin1String(name), -40);
        for (const int lines : kSizes)
            line += QStringLiteral(" %1").arg(cell(results[lines][QLatin1String(now)]), 8);
        line += QStringLiteral(" |");
        for (const int lines : kSizes)
            line += QStringLiteral(" %1").arg(limit ? cell(limit(results[lines])) : QStringLiteral("-"), 8);
        line += QStringLiteral(" |");
        for (const int lines : kSizes) {
            const double bound = limit ? limit(results[lines]) : 0;
            line += QStringLiteral(" %1").arg(
                bound > 0 ? QString::number(results[lines][QLatin1String(now)] / bound, 'f', 2) : QStringLiteral("-"), 6);
        }
        std::printf("%s\n", qPrintable(line));
    };
    const auto openLimit = [](auto &r) { return r[QStringLiteral("join")] + r[QStringLiteral("visible")]; };
    const auto paintLimit = [](auto &r) { return r[QStringLiteral("visible")]; };
    row("open: reader painted -> first frame, ms", "open", openLimit);
    row("longest UI-thread stall, ms", "stall", {});
    row("  its UI-thread CPU, ms", "stallcpu", {});
    row("peak memory, MB (limit: home screen)", "peak", [](auto &r) { return r[QStringLiteral("home")]; });
    row("font size 14 -> 16 to painted frame, ms", "font", paintLimit);
    row("later, font 16 -> 18, ms", "font2", paintLimit);
    row("hide a role to painted frame, ms", "role", paintLimit);
    std::printf("limits: open = bare C API join of the same columns into flat arrays + the rows on screen laid out "
                "and painted (warm, medians of five); font, role = the rows on screen alone; memory: the ratio is the "
                "peak to the home screen's resident size\n");
    for (const int lines : kSizes) {
        std::printf("%d lines: %.0f rows shown, home screen %.1f MB, bare join %.1f ms, rows on screen %.1f ms, "
                    "top row %s\n",
                    lines, results[lines][QStringLiteral("rows")], results[lines][QStringLiteral("home")],
                    results[lines][QStringLiteral("join")], results[lines][QStringLiteral("visible")],
                    results[lines][QStringLiteral("kept")] > 0 ? "kept" : "LOST");
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype at = arguments.indexOf(QStringLiteral("--lines"));
    if (at >= 0 && at + 1 < arguments.size())
        return runOne(arguments.at(at + 1).toInt());
    return runAll(QCoreApplication::applicationFilePath());
}

// The reader over the synthetic book of the sample content (English, Coptic and
// Arabic, 40 lines a section, every fiftieth section collapsed by the content,
// speaking roles in turn) at 2,000, 20,000 and 100,000 lines, in a 1200 x 800
// window. Each size runs in a process of its own, so that its peak memory is its
// own. For each size:
//   open          the reader's first painted frame (its spinner) to the list's
//                 first painted frame;
//   longest stall the longest the UI thread kept a 1 ms timer waiting, from the
//                 reader's creation to 300 ms after the list's first frame;
//   peak memory   the peak resident size with the book open;
//   font +2       font size 14 -> 16, to the painted frame;
//   hide a role   hiding the deacon's lines, to the painted frame.
// The limit beside each: the same join with the same columns stepped over the
// bare SQLite C API plus laying out and painting the rows on screen (open);
// laying out and painting the rows on screen alone (font, role); the resident
// size before the reader opened plus the book's text as UTF-16 (memory).
//
// Run without arguments for the table; `--lines N` runs one size.

#include "bare_sqlite.h"
#include "common/coro_test.h"
#include "book_viewer/reader_fixture.h"

#include "controllers/preference_controller.h"
#include "database/app_database.h"
#include "database/connection/database_connection.h"
#include "ui/book_viewer/book_list_view.h"
#include "ui/book_viewer/book_reader.h"
#include "ui/book_viewer/book_view.h"
#include "ui/book_viewer/reader_style.h"
#include "ui/book_viewer/row_layout.h"
#include "ui/core/navigator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>


#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace {

constexpr qint64 kBook = 90;
constexpr int kPerSection = 40;
constexpr int kWidth = 1200;
constexpr int kHeight = 800;
const int kSizes[] = {2000, 20000, 100000};

// The reader as it stood before its rows shared the book's lines (rows copied
// whole on every change, the drawer rebuilt on every update), measured with
// this benchmark on this machine (medians of three runs): open, stall, peak MB,
// font, role at each size.
struct Figures
{
    double open = 0, stall = 0, peak = 0, font = 0, role = 0;
};
const std::map<int, Figures> kBefore = {
    {2000, {149, 76, 59, 33, 16}},
    {20000, {1093, 521, 224, 179, 88}},
    {100000, {5147, 2484, 954, 765, 689}},
};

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

struct PlainJoin
{
    double ms = 0;
    qint64 rows = 0;
    qint64 textBytes = 0; // the three texts of every line, as UTF-16
};

// The reader's statement stepped over the C API, every column read as the
// cheapest plain value; then, untimed, the size of the texts as UTF-16.
PlainJoin plainJoin()
{
    PlainJoin result;
    sqlite3 *db = nullptr;
    check(sqlite3_open_v2(databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    sqlite3_stmt *statement = nullptr;
    check(sqlite3_prepare_v2(db,
                             kReaderJoin, -1, &statement, nullptr),
          db, "prepare join");
    QElapsedTimer timer;
    timer.start();
    sqlite3_bind_int64(statement, 1, kBook);
    const int count = sqlite3_column_count(statement);
    qint64 touched = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++result.rows;
        for (int c = 0; c < count; ++c) {
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_INTEGER:
                touched += sqlite3_column_int64(statement, c);
                break;
            case SQLITE_TEXT:
                touched += sqlite3_column_text(statement, c)[0];
                break;
            default:
                break;
            }
        }
    }
    result.ms = timer.nsecsElapsed() / 1e6;
    sqlite3_finalize(statement);
    Q_UNUSED(touched);

    check(sqlite3_prepare_v2(db,
                             "SELECT r.english, r.coptic, r.arabic FROM book_contents AS bc "
                             "JOIN responses AS r ON r.response_id = bc.response_id WHERE bc.book_id = ?1",
                             -1, &statement, nullptr),
          db, "prepare texts");
    sqlite3_bind_int64(statement, 1, kBook);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int c = 0; c < 3; ++c)
            result.textBytes += sqlite3_column_bytes16(statement, c);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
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

// Lays out and paints the rows on screen, as the list does for one frame.
double visibleRowsMs(BookListView *list)
{
    const ReaderStyle style = list->readerStyle();
    const int width = list->viewport()->width();
    QImage frame(list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer timer;
    timer.start();
    QPainter painter(&frame);
    qreal y = 0;
    for (const ItemPosition &position : list->visibleItems()) {
        const RowLayout layout(list->rows().at(position.index), style, width);
        layout.paint(painter, QPointF(0, y));
        y += layout.height();
    }
    painter.end();
    return timer.nsecsElapsed() / 1e6;
}

int runOne(int lines)
{
    ReaderFixture fixture;
    fixture.addBook(kBook, lines, QStringLiteral("Synthetic Book (benchmarks)"));
    fill(lines);

    QElapsedTimer clock;
    clock.start();
    // The stall probe: a 1 ms timer, and the longest wait between two of its ticks.
    qint64 lastTick = clock.nsecsElapsed();
    qint64 longestGap = 0;
    bool probing = true;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (probing)
            longestGap = qMax(longestGap, now - lastTick);
        lastTick = now;
    });

    const double baseMb = memoryMb("VmRSS");
    resetPeakMemory();

    RouteState route;
    route.parameters.insert(QStringLiteral("bookSlug"), QString::number(kBook) + QStringLiteral("-synthetic-book"));
    probe.start();
    lastTick = clock.nsecsElapsed();
    auto reader = std::make_unique<BookReader>(route);
    PaintCounter readerPaints(reader.get());
    BookListView *list = reader->bookView()->list();
    PaintCounter listPaints(list->viewport());
    reader->resize(kWidth, kHeight);
    reader->show();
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

    // Font size +2, the top row kept.
    int paints = listPaints.paints;
    list->jumpTo(list->count() / 2);
    runUntil(clock, [&] { return listPaints.paints > paints; });
    const int topKey = list->rows().at(list->anchorIndex()).rowKey;
    paints = listPaints.paints;
    qint64 start = clock.nsecsElapsed();
    fixture.preferences().setFontSize(16);
    const qint64 fontPainted =
        runUntil(clock, [&] { return listPaints.paints > paints && list->readerStyle().fontSize == 16; });
    const double fontMs = (fontPainted - start) / 1e6;
    const bool fontKept = list->rows().at(list->anchorIndex()).rowKey == topKey;

    // Hiding a role: the top row stays, or the next shown row takes its place.
    const int keyBefore = list->rows().at(list->anchorIndex()).rowKey;
    paints = listPaints.paints;
    start = clock.nsecsElapsed();
    fixture.preferences().setRoleVisibilities({{Role::deacon, false}});
    const qint64 rolePainted = runUntil(clock, [&] { return listPaints.paints > paints && list->count() < shownRows; });
    const double roleMs = (rolePainted - start) / 1e6;
    const int keyAfter = list->rows().at(list->anchorIndex()).rowKey;
    const bool roleKept = keyAfter == keyBefore
        || (keyAfter > keyBefore && list->anchorIndex() > 0
            && list->rows().at(list->anchorIndex() - 1).rowKey < keyBefore);

    const double visibleMs = visibleRowsMs(list);
    const PlainJoin join = plainJoin();
    if (join.rows != lines) {
        std::fprintf(stderr, "the join gave %lld rows\n", join.rows);
        return 1;
    }
    std::printf("RESULT lines=%d rows=%d open=%.1f stall=%.1f peak=%.1f font=%.1f role=%.1f join=%.1f "
                "visible=%.1f base=%.1f text=%.1f kept=%d\n",
                lines, shownRows, (firstFrame - readerPainted) / 1e6, longestGap / 1e6, peakMb, fontMs, roleMs,
                join.ms, visibleMs, baseMb, join.textBytes / 1048576.0, fontKept && roleKept ? 1 : 0);
    std::fflush(stdout);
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
    std::printf("%-34s | %-26s | %-26s | %s\n", "", "before", "now", "limit");
    std::printf("%-34s | %8s %8s %8s | %8s %8s %8s | %8s %8s %8s\n", "lines", "2,000", "20,000", "100,000", "2,000",
                "20,000", "100,000", "2,000", "20,000", "100,000");
    const auto row = [&](const char *name, double Figures::*before, const char *now,
                         const std::function<double(std::map<QString, double> &)> &limit) {
        QString line = QStringLiteral("%1 |").arg(QLatin1String(name), -34);
        for (const int lines : kSizes)
            line += QStringLiteral(" %1").arg(cell(kBefore.at(lines).*before), 8);
        line += QStringLiteral(" |");
        for (const int lines : kSizes)
            line += QStringLiteral(" %1").arg(cell(results[lines][QLatin1String(now)]), 8);
        line += QStringLiteral(" |");
        for (const int lines : kSizes)
            line += QStringLiteral(" %1").arg(limit ? cell(limit(results[lines])) : QStringLiteral("-"), 8);
        std::printf("%s\n", qPrintable(line));
    };
    row("open: reader painted -> first frame", &Figures::open, "open",
        [](auto &r) { return r[QStringLiteral("join")] + r[QStringLiteral("visible")]; });
    row("longest UI-thread stall, ms", &Figures::stall, "stall", {});
    row("peak memory, MB", &Figures::peak, "peak",
        [](auto &r) { return r[QStringLiteral("base")] + r[QStringLiteral("text")]; });
    row("font size +2 to painted frame, ms", &Figures::font, "font",
        [](auto &r) { return r[QStringLiteral("visible")]; });
    row("hide a role to painted frame, ms", &Figures::role, "role",
        [](auto &r) { return r[QStringLiteral("visible")]; });
    std::printf("limits: open = bare C API join of the same columns + the rows on screen laid out and painted; "
                "font, role = the rows on screen alone; memory = before opening + the text as UTF-16\n");
    for (const int lines : kSizes) {
        std::printf("%d lines: %.0f rows shown, bare join %.1f ms, rows on screen %.1f ms, top row %s\n", lines,
                    results[lines][QStringLiteral("rows")], results[lines][QStringLiteral("join")],
                    results[lines][QStringLiteral("visible")],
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

// The reader over a 20,000-line book in English, Coptic and Arabic (100 sections,
// every tenth line a Bible verse with its raised prefix), in a 1200 x 800 window:
// route to first painted frame, jump to the last row, and font size 14 to 16,
// each to its painted frame. The plain way beside it: laying out every row up
// front, as a list that measures all of its items before it shows any does.

#include "common/coro_test.h"
#include "book_viewer/reader_fixture.h"

#include "controllers/preference_controller.h"
#include "database/app_database.h"
#include "database/connection/database_connection.h"
#include "database/connection/sql_executor.h"
#include "database/book_contents_queries.h"
#include "ui/book_viewer/page_processor.h"
#include "ui/book_viewer/book_list_view.h"
#include "ui/book_viewer/book_reader.h"
#include "ui/book_viewer/book_reader_state.h"
#include "ui/book_viewer/book_view.h"
#include "ui/book_viewer/reader_style.h"
#include "ui/book_viewer/row_layout.h"
#include "ui/core/navigator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int kLines = 20000;
constexpr int kSections = 100;
constexpr qint64 kBook = 12;

const QString english = QStringLiteral("Let us stand with fear before God in repentance and attention, and let "
                                       "us pray that He may have mercy upon us. ");
const QString coptic = QStringLiteral("ⲙⲁⲣⲉⲛⲱϩⲓ ⲉⲣⲁⲧⲉⲛ ϧⲉⲛ ⲟⲩϩⲟϯ ⲛ̀ⲧⲉ Ⲫ̀ⲛⲟⲩϯ ϧⲉⲛ ⲟⲩⲙⲉⲧⲁⲛⲟⲓⲁ ");
const QString arabic = QStringLiteral("لنقف بخوف أمام الله بالتوبة والانتباه ولنصل لكي يرحمنا ");

void fill(ReaderFixture &fixture)
{
    fixture.addBook(kBook, kLines, QStringLiteral("Large book"));
    runTask(fixture.database().connection().run<int>([](SqlExecutor &db) {
        db.execute(QStringLiteral("BEGIN"));
        for (int s = 1; s <= kSections; ++s)
            db.execute(QStringLiteral("INSERT INTO section (id, english, arabic) VALUES (?1, ?2, ?3)"),
                       {s, QStringLiteral("Section %1").arg(s), QStringLiteral("القسم %1").arg(s)});
        for (int i = 1; i <= kLines; ++i) {
            const int repeat = 1 + i % 4;
            db.execute(QStringLiteral("INSERT INTO responses (response_id, english, coptic, arabic) "
                                      "VALUES (?1, ?2, ?3, ?4)"),
                       {i, english.repeated(repeat), coptic.repeated(repeat), arabic.repeated(repeat)});
            const bool verse = i % 10 == 0;
            db.execute(QStringLiteral("INSERT INTO book_contents (book_id, line_id, response_id, role, section, "
                                      "chapter, verse) VALUES (?1, ?2, ?2, ?3, ?4, ?5, ?6)"),
                       {kBook, i, 1 + i % 6, 1 + (i - 1) * kSections / kLines, verse ? QVariant(3) : QVariant(),
                        verse ? QVariant(i % 50 + 1) : QVariant()});
        }
        db.execute(QStringLiteral("COMMIT"));
        return 0;
    }));
}

double ms(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

void paintNow(BookListView *list)
{
    list->viewport()->repaint();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ReaderFixture fixture;
    fill(fixture);

    RouteState route;
    route.parameters.insert(QStringLiteral("bookSlug"), QString::number(kBook));
    QElapsedTimer timer;
    timer.start();
    auto reader = std::make_unique<BookReader>(route);
    reader->resize(1200, 800);
    reader->show();
    if (!QTest::qWaitFor([&] { return reader->currentPage() == BookReader::Page::content; }, 60000)) {
        std::fprintf(stderr, "the book did not open\n");
        return 1;
    }
    const double loaded = ms(timer);
    BookListView *list = reader->bookView()->list();
    paintNow(list);
    const double firstFrame = ms(timer);
    const int laidOutAtOpen = list->layoutCount();
    const int rowsAtOpen = list->count();
    // VMK_BENCH_SCREENSHOT=<file.png>: the rows of the first frame (without the
    // bar over them) and the whole screen at the end, for a look.
    if (const QByteArray shot = qgetenv("VMK_BENCH_SCREENSHOT"); !shot.isEmpty())
        list->grab().save(QString::fromLocal8Bit(shot));

    timer.restart();
    list->jumpTo(list->count() - 1);
    paintNow(list);
    const double jump = ms(timer);
    if (const QByteArray shot = qgetenv("VMK_BENCH_SCREENSHOT"); !shot.isEmpty())
        reader->grab().save(QString::fromLocal8Bit(shot).replace(QLatin1String(".png"), QLatin1String("-end.png")));

    timer.restart();
    fixture.preferences().setFontSize(16);
    paintNow(list);
    const double fontChange = ms(timer);

    // The plain way: every row laid out before the first frame.
    const ReaderStyle style = list->readerStyle();
    const QList<PageLine> rows = list->rows();
    const int width = list->viewport()->width();
    timer.restart();
    qint64 total = 0;
    for (const PageLine &row : rows)
        total += RowLayout(row, style, width).height();
    const double allRows = ms(timer);

    // A 40 px wheel step, median of 60.
    list->jumpTo(list->count() / 2);
    QList<double> steps;
    for (int i = 0; i < 60; ++i) {
        timer.restart();
        list->scrollBy(40);
        paintNow(list);
        steps << ms(timer);
    }
    std::sort(steps.begin(), steps.end());
    const double step = steps.at(steps.size() / 2);

    // Hiding a role (a filter over every row) keeps the place.
    const int keyBefore = list->rows().at(list->anchorIndex()).rowKey;
    timer.restart();
    fixture.preferences().setRoleVisibilities({{Role::deacon, false}});
    paintNow(list);
    const double filter = ms(timer);
    // The top row stays, or, when it was one of the hidden ones, the next row takes its place.
    const int keyAfter = list->rows().at(list->anchorIndex()).rowKey;
    const bool placeKept = keyAfter == keyBefore
        || (keyAfter > keyBefore && list->anchorIndex() > 0
            && list->rows().at(list->anchorIndex() - 1).rowKey < keyBefore);

    // Where the opening goes, phase by phase, on the same book.
    timer.restart();
    const QList<BookLine> lines = runTask(getBookContents(fixture.database(), *reader->state()->book));
    const double readLines = ms(timer);
    timer.restart();
    const QList<PageLine> processed = runTask(PageProcessor::getAllPageLinesVerticalScroll(&fixture.database(), lines));
    const double makeRows = ms(timer);
    timer.restart();
    reader->state()->rebuildContent();
    const double filterAndShow = ms(timer);
    timer.restart();
    list->setContent(reader->state()->filteredPageLines, style);
    const double estimate = ms(timer);

    std::printf("book of %d lines, %d rows shown, 3 columns, 1200 x 800\n", kLines, rowsAtOpen);
    std::printf("route to content (read, rows, filter)      %8.1f ms\n", loaded);
    std::printf("route to first painted frame               %8.1f ms  (%d rows laid out)\n", firstFrame, laidOutAtOpen);
    std::printf("jump to the last row and paint             %8.1f ms\n", jump);
    std::printf("font size 14 -> 16 and paint               %8.1f ms\n", fontChange);
    std::printf("40 px scroll step and paint (median)       %8.2f ms\n", step);
    std::printf("hide a role (%lld rows left) and paint      %8.1f ms  (top row %s)\n", qlonglong(list->count()),
                filter, placeKept ? "kept" : "lost");
    std::printf("plain way: lay out every row up front      %8.1f ms  (%lld px)\n", allRows, qlonglong(total));
    std::printf("  of which: read the lines %.1f ms, make the rows %.1f ms, filter and hand over %.1f ms "
                "(the list's estimates alone %.1f ms)\n",
                readLines, makeRows, filterAndShow, estimate);
    return 0;
}

#pragma once

// QCoro first: moc cannot read <coroutine> when it meets it before QCoro's own guard.
#include <qcorotask.h>

#include "models/book_line.h"
#include "models/book_store.h"
#include "models/ui_book.h"
#include "models/ui_section.h"
#include "ui/book_viewer/book_rows.h"
#include "ui/book_viewer/item_position.h"
#include "ui/book_viewer/page_line.h"
#include "ui/book_viewer/row_heights.h"
#include "ui/book_viewer/row_worker_lane.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class AppDatabase;
class BookReaderController;
class PreferenceController;
class SyncController;
struct RouteState;

// What one visit of the reader knows and decides, apart from drawing: the book,
// section and line the route names, the load (with the download first when the
// book is not stored in full), the section runs for the drawer, the filtered rows
// with their role labels, the row to open at, and the section at the top of the
// view with the reading progress. The screen rebuilds on changed() and hands
// filteredPageLines, with their heights, to its view on contentChanged().
//
// The book's lines are held once, in a store the database worker fills; the rows
// and the filtered rows refer to them by index, and a BookLine or PageLine is
// made only for a row that is asked for.
class BookReaderState final : public QObject
{
    Q_OBJECT

public:
    // Looks up (registering when absent) the settings, the reader's controller and
    // the database in the dependency container.
    explicit BookReaderState(const RouteState &route, QObject *parent = nullptr);
    ~BookReaderState() override;

    // The whole number before the first "-" of a slug ("12-the-book" gives 12).
    static std::optional<qint64> idFromSlug(const QString &slug);

    // Loads the book (see the members below for what changes). Never fails: a
    // failure writes its diagnostic line and sets hasError. The state may be
    // deleted while the task runs.
    [[nodiscard]] QCoro::Task<BookLines> getData();

    // One entry of `sections` per section run; the content's collapsed-by-default
    // sections collapse again on every opening.
    void buildSections();
    // The rows left after the collapsed sections and the hidden roles, with the
    // role labels decided.
    PageLines _generatePageLines() const;
    QList<PageLine> _addRolesToLines(QList<PageLine> rows) const;
    // Filters again (on a worker: a filter looks at every row of the book) and
    // decides the opening row once; contentChanged() follows. Of changes in
    // quick succession, only the last one's rows are shown.
    void rebuildContent();
    // Whether the settings filter differently than the rows shown were filtered:
    // another font size or colour only draws them anew.
    bool filterChanged() const;

    // From the rows on screen: the section at the top and the reading progress.
    void _scrollListener(const QList<ItemPosition> &positions);
    // The first reported row that is not a header gives the section; none, absent.
    static std::optional<UISection> getVisibleSection(const PageLines &rows, const QList<ItemPosition> &positions);
    // (i + 1) / rows with i the last reported row; 0 when i is 0; absent when
    // nothing is reported.
    static std::optional<double> getBookProgress(const PageLines &rows, const QList<ItemPosition> &positions);

    void _toggleMenu();

    // The index of the first shown row of that section run (its header when the
    // header is shown), or none.
    std::optional<int> firstRowOfSection(const UISection &section) const;

    PreferenceController *preferenceController() const { return _preferenceController; }
    BookReaderController *bookReaderController() const { return _bookReaderController; }
    AppDatabase *database() const { return _database; }

    std::optional<qint64> bookID;
    std::optional<qint64> sectionID;
    std::optional<qint64> lineID;
    BookLines bookLines;
    QList<UISection> sections;
    QString currentSectionTitle;
    std::optional<UISection> currentSection;
    std::optional<UIBook> book;
    bool isDownloading = false;
    bool isLoading = false;
    bool hasError = false;
    bool scrollDrawerOnOpen = true;
    PageLines pageLines;
    PageLines filteredPageLines;
    // The heights of filteredPageLines, worked out by the job that filtered
    // them for the view as it stood when the job started, so that the rows
    // and their heights reach the view in one move; none when no view asked.
    std::optional<RowHeights::Made> filteredHeights;
    std::optional<int> initialIndex;
    // What a filter after the first needs to work out the heights of the rows
    // it keeps, asked when it starts (set by the screen that shows the rows).
    std::function<std::optional<RowHeights::Inputs>()> heightsInputs;

Q_SIGNALS:
    // Anything the screen shows changed (loading, downloading, error, book, title).
    void changed();
    // filteredPageLines was rebuilt.
    void contentChanged();
    // The book's lines are being read (on the database's worker).
    void linesRequested();
    void currentSectionChanged();

private:
    [[nodiscard]] static QCoro::Task<BookLines> loadBook(QPointer<BookReaderState> self);
    SyncController *syncController() const;
    // Filters again and decides the opening row, without telling the screen;
    // false when the state went, or a later filter overtook this one. With
    // heights, the job works out the kept rows' heights too; the first filter
    // of a load goes without: the estimates of every row are not known yet,
    // and the first frame does not wait for them.
    [[nodiscard]] static QCoro::Task<bool> filterRows(QPointer<BookReaderState> self, bool withHeights);
    [[nodiscard]] static QCoro::Task<void> refilter(QPointer<BookReaderState> self);

public:
    // What the rows shown were filtered by: the hidden roles and this book's
    // collapsed sections.
    struct Filter
    {
        QSet<Role> hiddenRoles;
        QSet<qint64> collapsed;
        bool operator==(const Filter &) const = default;
    };
    // The filter over every row, on whichever thread: the rows kept, in order,
    // with their role labels.
    static PageLines filterPageLines(const PageLines &all, const Filter &filter, bool bookShowsRoles);
    // The place of the opening row among the rows shown: the first row of that
    // line, else the first of that section; 0 when there is none.
    static int openingIndex(const PageLines &rows, std::optional<qint64> lineID, std::optional<qint64> sectionID);

private:
    Filter currentFilter() const;
    bool bookShowsRoles() const;
    std::optional<Filter> _filtered;
    quint64 _filterJob = 0;
    PreferenceController *_preferenceController = nullptr;
    BookReaderController *_bookReaderController = nullptr;
    AppDatabase *_database = nullptr;
    RowWorkerLane _filterLane;

public:
    // How many filters ran on the worker (for tests).
    int filterJobsRun() const { return _filterLane.jobsRun(); }
};

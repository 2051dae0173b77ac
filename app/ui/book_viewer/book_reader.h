#pragma once

#include "ui/book_viewer/page_line.h"
#include "ui/book_viewer/reader_style.h"
#include "ui/core/scheme_watch.h"
#include "ui/core/wakelock.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class BookReaderState;
class BookView;
class CircularProgressIndicator;
class QLabel;
class QPropertyAnimation;
class QScrollArea;
class QStackedLayout;
class ReaderTopBar;
class SectionDrawer;
class SyncController;
class UISection;
struct RouteState;

// The reader screen of the "/book" routes: a spinner while the book loads (a
// progress circle once a download reports progress), an error view when the
// load fails, and otherwise the book's rows with the top bar, the quick-settings
// panel and the section drawer over them, on the background colour of the
// role colours in use. It follows every settings notification.
class BookReader final : public QWidget
{
    Q_OBJECT

public:
    enum class Page { loading, error, content };

    explicit BookReader(const RouteState &route, QWidget *parent = nullptr);
    ~BookReader() override;

    BookReaderState *state() const { return _state; }
    BookView *bookView() const { return _view; }
    ReaderTopBar *topBar() const { return _topBar; }
    SectionDrawer *drawer() const { return _drawer; }
    Page currentPage() const;
    // The spinner: absent while indeterminate, else the download's progress.
    std::optional<double> spinnerValue() const;

    // Where the quick-settings panel goes: the widget is placed in the panel that
    // slides in under the top bar when the eye button is pressed.
    QWidget *quickSettingsPanel() const { return _quickSettingsPanel; }
    void setQuickSettingsWidget(QWidget *widget);

    // Hooks for the screens that live outside the reader, set once at start: the
    // quick-settings panel that every reader builds into its panel, and what
    // opens the report page for a row (the reader and the row's book table).
    using QuickSettingsFactory = std::function<QWidget *(QWidget *parent)>;
    using ReportPageOpener = std::function<void(BookReader *reader, const PageLine &row, const QString &bookTable)>;
    static void setQuickSettingsFactory(QuickSettingsFactory factory);
    static void setReportPageOpener(ReportPageOpener opener);

Q_SIGNALS:
    // The report page's entry point (the line menu's first entry).
    void reportRequested(const PageLine &row, const QString &bookTable);
    // The eye button was pressed; the panel is now open or closed.
    void quickSettingsToggled(bool open);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *appBar(const QString &title, QWidget *parent);
    void rebuild();
    void preferencesChanged();
    void applyContent();
    ReaderStyle readerStyle() const;
    void applyColors();
    void layoutOverlays();
    // The view starts under the bar's visible part, so that the bar covers no row.
    void placeView();
    // The panel's height: what its widget asks for, at most half of the space
    // under the bar, so that the text stays in sight while it changes.
    int quickSettingsHeight() const;
    int quickSettingsTop(bool open) const;
    void slideQuickSettings(bool open);
    void goBack();
    void chooseSection(const UISection &section);
    void followSyncProgress();
    qint64 ownBookId() const;

    BookReaderState *_state = nullptr;
    QStackedLayout *_pages = nullptr;
    QWidget *_loadingPage = nullptr;
    CircularProgressIndicator *_spinner = nullptr;
    QWidget *_errorPage = nullptr;
    QWidget *_contentPage = nullptr;
    BookView *_view = nullptr;
    QWidget *_quickSettingsPanel = nullptr;
    QScrollArea *_quickSettingsScroll = nullptr;
    QPropertyAnimation *_quickSettingsSlide = nullptr;
    ReaderTopBar *_topBar = nullptr;
    SectionDrawer *_drawer = nullptr;
    QPointer<SyncController> _sync;
    bool _contentShown = false;
    SchemeWatch _scheme;
    // The screen stays awake while a book is open (a projector must not blank
    // mid-service), for as long as any reader is open.
    Wakelock::Hold _wakelock;
};

// The builder of the three reader routes.
QWidget *createBookReader(const RouteState &route);

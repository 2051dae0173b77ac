/*
 * A full-size overlay that dims the reader and slides a panel in from the end edge, showing a
 * cross, the book's name, two toggle buttons and either a spinner or the list of sections. The
 * buttons only write the section language to the preferences; their labels, checked states and the
 * list's names follow through the preferences' updated signal into refresh. The list entries are
 * made lazily in fillList, on first open or on demand, and rebuilt only when the sections or the
 * section language change. The current section is marked with bold text on a band of the scheme's
 * primary colour, and a click on an entry emits sectionChosen and closes the drawer.
 */
#include "ui/book_viewer/section_drawer.h"

#include "controllers/preference_controller.h"
#include "ui/core/app_theme.h"
#include "ui/core/button_text.h"
#include "ui/core/circular_progress_indicator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Duration, in milliseconds, of both the opening and the closing slide.
constexpr int slideMs = 250;

QString crossImagePath()
{
    // Resolved next to the executable, not against the working directory.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets/images/cross.png"));
}
} // namespace

SectionDrawer::SectionDrawer(PreferenceController *preferences, QWidget *parent)
    : QWidget(parent)
    , _preferences(preferences)
{
    setObjectName(QStringLiteral("sectionDrawer"));
    _panel = new QWidget(this);
    _panel->setObjectName(QStringLiteral("sectionDrawerPanel"));
    _panel->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(_panel);
    column->setContentsMargins(12, 12, 12, 12);

    _cross = new QLabel(_panel);
    _cross->setAlignment(Qt::AlignCenter);
    const QPixmap image(crossImagePath());
    if (!image.isNull()) {
        _cross->setPixmap(image.scaledToHeight(64, Qt::SmoothTransformation));
    } else {
        // When the image cannot be loaded, a cross character at 40 pixels is shown instead.
        _cross->setText(QStringLiteral("\u2671"));
        QFont font = _cross->font();
        font.setPixelSize(40);
        _cross->setFont(font);
    }
    column->addWidget(_cross);

    // Shows "..." until setBookName gives the real name.
    _bookName = new QLabel(QStringLiteral("..."), _panel);
    _bookName->setObjectName(QStringLiteral("drawerBookName"));
    _bookName->setAlignment(Qt::AlignCenter);
    _bookName->setWordWrap(true);
    _bookName->setTextFormat(Qt::PlainText);
    // At most three lines of the name.
    _bookName->setMaximumHeight(3 * _bookName->fontMetrics().lineSpacing() + 2);
    column->addWidget(_bookName);

    auto *buttons = new QHBoxLayout();
    _mainButton = new QPushButton(_panel);
    _mainButton->setObjectName(QStringLiteral("mainLanguageButton"));
    _otherButton = new QPushButton(_panel);
    _otherButton->setObjectName(QStringLiteral("otherLanguageButton"));
    // Not auto-exclusive: which button is checked is set in refresh from the stored section
    // language, not by the buttons themselves.
    for (QPushButton *button : {_mainButton, _otherButton}) {
        button->setCheckable(true);
        button->setAutoExclusive(false);
        buttons->addWidget(button);
    }
    column->addLayout(buttons);

    _body = new QStackedWidget(_panel);
    // While the book loads: a spinner, in the middle of the list's place.
    auto *loading = new QWidget(_body);
    auto *centre = new QVBoxLayout(loading);
    _spinner = new CircularProgressIndicator(loading);
    _spinner->setObjectName(QStringLiteral("drawerSpinner"));
    _spinner->setFixedSize(36, 36);
    _spinner->setValueColor(QColor::fromRgba(AppTheme::current().primary));
    centre->addWidget(_spinner, 0, Qt::AlignCenter);
    _list = new QListWidget(_body);
    _list->setObjectName(QStringLiteral("sectionList"));
    _list->setWordWrap(true);
    // Only the section at the top of the view is marked; a click goes there
    // rather than leaving a selection of its own behind.
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    // The order of these two pages is what setLoading relies on: index 0 is the spinner, index 1
    // the list.
    _body->addWidget(loading);
    _body->addWidget(_list);
    column->addWidget(_body, 1);

    connect(_mainButton, &QPushButton::clicked, this,
            [this] { _preferences->setSectionLanguage(_preferences->mainLanguage()); });
    connect(_otherButton, &QPushButton::clicked, this,
            [this] { _preferences->setSectionLanguage(otherLanguage(_preferences->mainLanguage())); });
    connect(_preferences, &PreferenceController::updated, this, &SectionDrawer::refresh);
    connect(_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int index = _list->row(item);
        if (index < 0 || index >= _sections.size())
            return;
        // Copied before the signal, so it stays valid even if a slot replaces _sections.
        const UISection section = _sections.at(index);
        Q_EMIT sectionChosen(section);
        close();
    });

    _slide = new QPropertyAnimation(_panel, "pos", this);
    _slide->setDuration(slideMs);
    // Hides the overlay only after a closing slide; a finished opening slide leaves it shown.
    connect(_slide, &QPropertyAnimation::finished, this, [this] {
        if (!_open)
            hide();
    });
    hide();
    // Sets the button labels; with no list built yet it fills nothing.
    refresh();
}

Language SectionDrawer::otherLanguage(const Language &mainLanguage)
{
    // Main "ar" gives English; any other main language gives "ar".
    return mainLanguage.iso() == QLatin1String("ar") ? Language::defined(LANGUAGES::en)
                                                     : Language::defined(LANGUAGES::ar);
}

int SectionDrawer::panelWidth() const
{
    // Four fifths of the width, kept within 200 to 360: width 300 gives 240, 1000 gives 360, 200
    // gives 200.
    return qMin(360, qMax(200, width() * 4 / 5));
}

int SectionDrawer::panelLeft(bool open) const
{
    // The drawer lies along the end edge: the right one, or the left one in a
    // right-to-left interface.
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    if (rightToLeft)
        return open ? 0 : -panelWidth();
    // For width 800 and panel 360: open at x 440, closed at x 800, just past the right edge;
    // right-to-left, open at 0 and closed at -360.
    return open ? width() - panelWidth() : width();
}

void SectionDrawer::setBookName(const QString &name)
{
    _bookName->setText(name);
}

void SectionDrawer::setLoading(bool loading)
{
    _body->setCurrentIndex(loading ? 0 : 1);
}

void SectionDrawer::setSections(const QList<UISection> &sections)
{
    // The reader hands its sections over on every update (each change of the
    // section at the top while scrolling); they change once per visit.
    if (_listBuilt && sections == _sections)
        return;
    _sections = sections;
    // A long book has thousands of sections: their entries are made when the
    // drawer is first opened, not while the book opens.
    _listBuilt = false;
    if (_open)
        fillList();
}

void SectionDrawer::setCurrentSection(const std::optional<UISection> &section)
{
    // Kept even while the list is unbuilt, so fillList can mark it later.
    _current = section;
    if (!_listBuilt)
        return;
    // -1 when there is no section or it is not in the list; markItem ignores it.
    const int index = section ? int(_sections.indexOf(*section)) : -1;
    if (index == _currentIndex)
        return;
    // Unmarks the old entry before marking the new one, so only one band is ever shown.
    markItem(_currentIndex, false);
    markItem(index, true);
    _currentIndex = index;
}

void SectionDrawer::markItem(int index, bool current)
{
    QListWidgetItem *item = index >= 0 && index < _list->count() ? _list->item(index) : nullptr;
    if (!item)
        return;
    QFont font = item->font();
    font.setBold(current);
    item->setFont(font);
    // A band of its own: the list keeps no selection, and bold alone hardly shows
    // in the light scheme.
    const AppTheme::ColorScheme &scheme = AppTheme::current();
    // An empty brush returns the item to the list's own colours.
    item->setBackground(current ? QBrush(QColor::fromRgba(scheme.primary)) : QBrush());
    item->setForeground(current ? QBrush(QColor::fromRgba(scheme.onPrimary)) : QBrush());
}

void SectionDrawer::refresh()
{
    const Language main = _preferences->mainLanguage();
    const Language sectionLanguage = _preferences->sectionLanguage();
    _mainButton->setText(buttonText(main.langNameVeryShort()));
    _otherButton->setText(buttonText(otherLanguage(main).langNameVeryShort()));
    const bool mainChosen = sectionLanguage == main;
    _mainButton->setChecked(mainChosen);
    _otherButton->setChecked(!mainChosen);
    // Every other setting leaves the names as they are.
    if (_listBuilt && (!_listLanguage || !(*_listLanguage == sectionLanguage))) {
        _listBuilt = false;
        if (_open)
            fillList();
    }
}

QListWidget *SectionDrawer::sectionList()
{
    // Builds the entries on demand even when the drawer has never been opened.
    if (!_listBuilt)
        fillList();
    return _list;
}

void SectionDrawer::fillList()
{
    const Language sectionLanguage = _preferences->sectionLanguage();
    _listBuilt = true;
    _listLanguage = sectionLanguage;
    // Follows the section language's direction, not the interface's.
    _list->setLayoutDirection(sectionLanguage.textDirection());
    // Items are reused when the count matches, and only their texts are rewritten; otherwise blank
    // items are made first.
    if (_list->count() != _sections.size()) {
        _list->clear();
        for (qsizetype i = 0; i < _sections.size(); ++i)
            _list->addItem(QString());
    }
    for (qsizetype i = 0; i < _sections.size(); ++i)
        _list->item(int(i))->setText(_sections.at(i).getSectionName(sectionLanguage));
    // The items may be new: mark the current one afresh.
    markItem(_currentIndex, false);
    // Reset so that setCurrentSection sees a change and marks the entry even when its index is the
    // same as before.
    _currentIndex = -1;
    setCurrentSection(_current);
}

void SectionDrawer::open()
{
    if (_open)
        return;
    _open = true;
    if (!_listBuilt)
        fillList();
    // Covers the whole parent, so presses beside the panel reach mousePressEvent.
    setGeometry(parentWidget() ? parentWidget()->rect() : geometry());
    show();
    raise();
    _panel->resize(panelWidth(), height());
    // Stopped first so that an opening during a closing slide restarts cleanly from the closed
    // place.
    _slide->stop();
    _slide->setStartValue(QPoint(panelLeft(false), 0));
    _slide->setEndValue(QPoint(panelLeft(true), 0));
    _slide->start();
    Q_EMIT openedChanged(true);
    if (_scrollOnOpen) {
        // Delayed so the list can take its new size before scrolling; set again by each close, so
        // this scrolls once per visit.
        QTimer::singleShot(centreDelayMs, this, &SectionDrawer::centreOnCurrent);
    }
}

void SectionDrawer::close()
{
    if (!_open)
        return;
    _open = false;
    _scrollOnOpen = true;
    _slide->stop();
    // Starts from where the panel is now, so closing in the middle of an opening slide does not
    // jump.
    _slide->setStartValue(_panel->pos());
    _slide->setEndValue(QPoint(panelLeft(false), 0));
    _slide->start();
    Q_EMIT openedChanged(false);
}

void SectionDrawer::centreOnCurrent()
{
    // Rechecked because the timer fires later, and the drawer may have closed or lost its section
    // meanwhile.
    if (!_open || !_current)
        return;
    const qsizetype index = _sections.indexOf(*_current);
    if (index < 0 || index >= _list->count())
        return;
    _list->scrollToItem(_list->item(int(index)), QAbstractItemView::PositionAtTop);
    _scrollOnOpen = false;
}

void SectionDrawer::mousePressEvent(QMouseEvent *event)
{
    // A press on the dimmed reader beside the panel closes the drawer.
    if (!_panel->geometry().contains(event->position().toPoint()))
        close();
    // Accepted in both cases so the press never reaches the widgets beneath.
    event->accept();
}

void SectionDrawer::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // After a scheme change the spinner and the current band take the new colours; markItem does
    // nothing for -1.
    if (_scheme.changedBy(event)) {
        _spinner->setValueColor(QColor::fromRgba(AppTheme::current().primary));
        markItem(_currentIndex, true);
    }
}

void SectionDrawer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A translucent black over the whole overlay dims the reader; the panel fills its own
    // background above it.
    painter.fillRect(rect(), QColor(0, 0, 0, 96));
}

void SectionDrawer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the panel at its open or closed place and at full height when the overlay changes
    // size.
    _panel->setGeometry(panelLeft(_open), 0, panelWidth(), height());
}

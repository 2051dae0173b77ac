#include "ui/home/date_picker_dialog.h"

#include "i18n/app_localizations.h"
#include "ui/core/app_theme.h"
#include "ui/core/button_text.h"
#include "ui/home/home_icons.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLayout>
#include <QPushButton>
#include <QSet>
#include <QStyleOption>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// Room kept between the picker and the edges of the window it opens over, for the
// picker's own frame.
constexpr int windowMargin = 24;
// The smallest type the picker shrinks to.
constexpr int smallestPixelSize = 9;

// One-letter weekday names stand in for the short ones only when they tell every
// day apart (German's M, D, M, D would not) and are in the interface's script
// (Urdu's are Latin letters).
bool namesServe(const QStringList &names, const QLocale &locale)
{
    const bool latinLocale = locale.script() == QLocale::LatinScript;
    for (const QString &name : names) {
        const bool latinLetters = std::any_of(name.cbegin(), name.cend(), [](QChar c) {
            return c.isLetter() && c.script() == QChar::Script_Latin;
        });
        if (name.isEmpty() || latinLetters != latinLocale)
            return false;
    }
    return QSet<QString>(names.cbegin(), names.cend()).size() == names.size();
}
} // namespace

DatePickerDialog::DatePickerDialog(QDate initialDate, QDate firstDate, QDate lastDate, QWidget *parent)
    : QDialog(parent)
    , _calendar(new QCalendarWidget(this))
    // The app's own texts: the toolkit ships no translation of its button labels
    // for several of the interface's languages.
    , _cancel(new QPushButton(buttonText(AppLocalizations::of(parent).cancel()), this))
    , _ok(new QPushButton(buttonText(AppLocalizations::of(parent).ok()), this))
{
    setObjectName(QStringLiteral("DatePickerDialog"));
    setModal(true);
    _calendar->setDateRange(firstDate, lastDate);
    _calendar->setGridVisible(false);
    _calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // A date outside the range would be moved silently to its nearest end.
    _calendar->setSelectedDate(std::clamp(initialDate.isValid() ? initialDate : QDate::currentDate(), firstDate, lastDate));

    // Cancel, then OK at the far end, as in the app's other dialogs.
    _cancel->setObjectName(QStringLiteral("cancel"));
    _ok->setObjectName(QStringLiteral("ok"));
    _ok->setDefault(true);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(_cancel);
    buttons->addWidget(_ok);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(_calendar);
    layout->addLayout(buttons);
    applyScheme();
    if (parent)
        fitInto(parent->window()->size() - QSize(2 * windowMargin, 2 * windowMargin));
}

bool DatePickerDialog::fits(QSize available)
{
    _calendar->updateGeometry();
    layout()->invalidate();
    const QSize needed = layout()->totalMinimumSize();
    return needed.width() <= available.width() && needed.height() <= available.height();
}

QTableView *DatePickerDialog::days() const
{
    return _calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
}

QStringList DatePickerDialog::weekdayNames() const
{
    QStringList names;
    if (QTableView *view = days()) {
        // The first row of the calendar's grid holds the names as it shows them.
        for (int column = 0; column < view->model()->columnCount(); ++column)
            names << view->model()->index(0, column).data().toString();
    }
    return names;
}

int DatePickerDialog::weekdayNameWidth() const
{
    QTableView *view = days();
    if (!view)
        return 0;
    QStyleOption option;
    option.initFrom(view);
    const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, view) + 1);
    int widest = 0;
    for (int column = 0; column < view->model()->columnCount(); ++column) {
        const QModelIndex name = view->model()->index(0, column);
        const QFontMetricsF metrics(name.data(Qt::FontRole).value<QFont>());
        const QString text = name.data().toString();
        // Nastaliq's letters reach past their advances.
        const qreal width = std::max(metrics.horizontalAdvance(text), metrics.tightBoundingRect(text).width());
        widest = std::max(widest, int(std::ceil(width)) + margins + 2);
    }
    return widest;
}

bool DatePickerDialog::fitsWithColumnsOfTheirNames(QSize available)
{
    if (QTableView *view = days())
        view->horizontalHeader()->setMinimumSectionSize(weekdayNameWidth());
    return fits(available);
}

void DatePickerDialog::fitInto(QSize available)
{
    if (fits(available))
        return;
    // The calendar keeps each column at least as wide as the widest glyph of its
    // font, which in Naskh is the ligature of a whole phrase: the Arabic picker
    // came out more than twice as wide as its weekday names. Each column is
    // given the width of the widest name instead.
    if (fitsWithColumnsOfTheirNames(available))
        return;
    _calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    if (!namesServe(weekdayNames(), _calendar->locale()))
        _calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    if (fitsWithColumnsOfTheirNames(available))
        return;
    // Then smaller type, the weekday names with the days: Nastaliq's tall lines
    // make the rows too high for a small window, which smaller names alone do not
    // change, and names shrunk on their own were left too small to read.
    const int full = QFontInfo(_calendar->font()).pixelSize();
    QFont smaller = _calendar->font();
    for (int size = full - 1; size >= smallestPixelSize; --size) {
        smaller.setPixelSize(size);
        _calendar->setFont(smaller);
        if (fitsWithColumnsOfTheirNames(available))
            return;
    }
}

QDate DatePickerDialog::selectedDate() const
{
    return _calendar->selectedDate();
}

void DatePickerDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::ApplicationPaletteChange)
        applyScheme();
}

void DatePickerDialog::applyScheme()
{
    // The stock calendar belongs to neither scheme: a navigation bar in the
    // selection colour, pure red weekends and the toolkit's green arrows.
    const AppTheme::ColorScheme &scheme = AppTheme::current();
    const QColor surface = QColor::fromRgba(scheme.surface);
    const QColor onSurface = QColor::fromRgba(scheme.onSurface);
    const QColor onSurfaceVariant = QColor::fromRgba(scheme.onSurfaceVariant);

    // The disabled colours stay the scheme's: the calendar draws the days of the
    // months around the shown one with them.
    QPalette sheet = AppTheme::palette(scheme);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::AlternateBase})
            sheet.setColor(group, role, surface);
        sheet.setColor(group, QPalette::WindowText, onSurface);
        sheet.setColor(group, QPalette::Text, onSurface);
    }
    setPalette(sheet);

    // Weekends read like the other days.
    QTextCharFormat day;
    day.setForeground(onSurface);
    for (int weekday = Qt::Monday; weekday <= Qt::Sunday; ++weekday)
        _calendar->setWeekdayTextFormat(Qt::DayOfWeek(weekday), day);
    QTextCharFormat header;
    header.setForeground(onSurfaceVariant);
    header.setBackground(surface);
    _calendar->setHeaderTextFormat(header);

    // The month and year over the grid, on the sheet's own colour.
    if (auto *bar = _calendar->findChild<QWidget *>(QStringLiteral("qt_calendar_navigationbar"))) {
        QPalette barPalette = bar->palette();
        barPalette.setColor(QPalette::Highlight, surface);
        barPalette.setColor(QPalette::HighlightedText, onSurface);
        barPalette.setColor(QPalette::Window, surface);
        barPalette.setColor(QPalette::WindowText, onSurface);
        barPalette.setColor(QPalette::ButtonText, onSurface);
        bar->setPalette(barPalette);
    }
    // The earlier month lies at the start of the bar, which right to left is its
    // right end; each arrow points away from the grid's middle.
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    if (auto *previous = _calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_prevmonth")))
        previous->setIcon(HomeIcons::chevron(onSurface, rightToLeft ? Qt::RightArrow : Qt::LeftArrow));
    if (auto *next = _calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_nextmonth")))
        next->setIcon(HomeIcons::chevron(onSurface, rightToLeft ? Qt::LeftArrow : Qt::RightArrow));
}

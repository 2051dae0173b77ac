#include "ui/home/date_picker_dialog.h"

#include "i18n/app_localizations.h"
#include "ui/core/app_theme.h"
#include "ui/core/button_text.h"
#include "ui/home/home_icons.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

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

#include "ui/home/date_picker_dialog.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QVBoxLayout>

DatePickerDialog::DatePickerDialog(QDate initialDate, QDate firstDate, QDate lastDate, QWidget *parent)
    : QDialog(parent)
    , _calendar(new QCalendarWidget(this))
{
    setObjectName(QStringLiteral("DatePickerDialog"));
    setModal(true);
    _calendar->setDateRange(firstDate, lastDate);
    _calendar->setGridVisible(false);
    _calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // A date outside the range would be moved silently to its nearest end.
    _calendar->setSelectedDate(std::clamp(initialDate.isValid() ? initialDate : QDate::currentDate(), firstDate, lastDate));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(_calendar, &QCalendarWidget::activated, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(_calendar);
    layout->addWidget(buttons);
}

QDate DatePickerDialog::selectedDate() const
{
    return _calendar->selectedDate();
}

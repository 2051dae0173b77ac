#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;

// The date picker: a month calendar between a first and a last selectable date,
// with the usual confirm and cancel buttons.
class DatePickerDialog final : public QDialog
{
    Q_OBJECT
public:
    DatePickerDialog(QDate initialDate, QDate firstDate, QDate lastDate, QWidget *parent = nullptr);

    QDate selectedDate() const;
    QCalendarWidget *calendar() const { return _calendar; }

private:
    QCalendarWidget *_calendar;
};

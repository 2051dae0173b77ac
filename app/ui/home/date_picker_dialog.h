#pragma once

#include <QDate>
#include <QDialog>
#include <QStringList>

class QCalendarWidget;
class QPushButton;
class QTableView;

// The date picker: a month calendar between a first and a last selectable date,
// with cancel and confirm buttons, drawn in the interface's colour scheme.
class DatePickerDialog final : public QDialog
{
    Q_OBJECT
public:
    DatePickerDialog(QDate initialDate, QDate firstDate, QDate lastDate, QWidget *parent = nullptr);

    QDate selectedDate() const;
    QCalendarWidget *calendar() const { return _calendar; }
    QPushButton *okButton() const { return _ok; }
    QPushButton *cancelButton() const { return _cancel; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyScheme();
    // Keeps the picker inside the window it is opened over: distinct one-letter
    // weekday names where the short ones are too wide, then smaller type.
    void fitInto(QSize available);
    bool fits(QSize available);
    bool fitsWithColumnsOfTheirNames(QSize available);
    QTableView *days() const;
    QStringList weekdayNames() const;
    // The width a column needs for the widest weekday name as it is drawn.
    int weekdayNameWidth() const;

    QCalendarWidget *_calendar;
    QPushButton *_cancel;
    QPushButton *_ok;
};

#pragma once

#include "ui/core/scheme_watch.h"
#include "ui/home/date_picker_dialog.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

#include <functional>

class AppLocalizations;
class QLabel;
class QToolButton;

// The calendar banner: the current date in the Gregorian and the Coptic calendar,
// the kind of lectionary in force, and a date picker that moves the app's current
// date (held by CopticCalendarHelper), which the reader's readings follow.
class SeasonWidget final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int buttonBoxSize = 70;
    static QDate firstDate() { return QDate(2010, 1, 1); }
    static QDate lastDate() { return QDate(2030, 1, 1); }

    explicit SeasonWidget(QWidget *parent = nullptr);

    // The Coptic date of the calendar in the locale's arrangement of year, month
    // name and day, with the Coptic month's own name.
    QString getLocalizedCopticDateString(const QString &localeName) const;
    // The same for a given Coptic year, month (1 to 13) and day.
    static QString copticDateString(const AppLocalizations &texts, const QString &localeName, int year,
                                    int month, int day);
    // The name of the lectionary in force.
    QString getLectionary() const;

    // Runs the action, then shows the calendar's current values again.
    void setState(const std::function<void()> &action = {});
    // Opens the date picker; a picked date becomes the calendar's current date.
    void openDatePicker();

    QString dateText() const;
    QString lectionaryText() const;
    QToolButton *calendarButton() const { return _calendarButton; }
    // The picker while it is open.
    DatePickerDialog *datePicker() const { return _picker; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void build();

    QToolButton *_calendarButton;
    QLabel *_dateLabel;
    QLabel *_lectionaryLabel;
    QPointer<DatePickerDialog> _picker;
    SchemeWatch _scheme;
};

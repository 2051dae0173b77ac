/*
 * Shows the calendar helper's current Gregorian and Coptic date and the lectionary in force, in
 * two labels beside a calendar button. build reads CopticCalendarHelper afresh each time. It runs
 * again on locale, language and scheme changes and after setState. The Coptic date borrows the
 * locale's Gregorian long date for January of the same year and day, then swaps the month's name
 * in. formatWithMonthName rewrites the ICU pattern when that swap finds nothing to replace. A date
 * picked in the dialog is set on the helper in a detached coroutine, after which the banner
 * rebuilds.
 */
#include "ui/home/season_widget.h"

#include "i18n/app_localizations.h"
#include "l10n/locale_formatting.h"
#include "l10n/localization_scope.h"
#include "platform/detached_task.h"
#include "platform/diagnostics.h"
#include "services/error_text.h"
#include "tools/coptic_calendar_helper.h"
#include "ui/core/app_theme.h"
#include "ui/core/text_theme.h"
#include "ui/home/date_picker_dialog.h"
#include "ui/home/home_icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <limits>
#include <memory>

namespace {

icu::UnicodeString toIcu(const QString &text)
{
    // Both sides hold UTF-16, so the code units pass over unchanged.
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// The locale's "yMMMMd" pattern with its month field replaced by the name as a
// quoted literal, for locales whose long date spells the month in another form
// than the month's own name (Chinese writes "1月" in the date and "一月" alone).
// A literal right after the field that the name already ends with ("月") goes.
std::optional<QString> formatWithMonthName(const QString &localeName, int year, int day, const QString &monthName)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale(localeName.toLatin1().constData());
    // Asking for the Gregorian calendar keeps the pattern and the formatted fields Gregorian, also
    // in locales whose default calendar is another one.
    locale.setKeywordValue("calendar", "gregorian", status);
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status))
        return std::nullopt;
    // For a pattern such as y年M月d日 and a name ending in 月, the M run and the 月 after it become one
    // quoted literal, giving y年'…'d日.
    const QString pattern = fromIcu(generator->getBestPattern(icu::UnicodeString(u"yMMMMd"), status));
    if (U_FAILURE(status))
        return std::nullopt;

    QString quotedName = monthName;
    // ICU writes an apostrophe inside a quoted literal as two apostrophes.
    quotedName.replace(QLatin1Char('\''), QStringLiteral("''"));
    QString rewritten;
    bool quoted = false;
    bool replaced = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // Letters inside quoted literal text are not fields, so the quote state is tracked to
        // leave them alone.
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            rewritten += c;
            continue;
        }
        // Only the first month field is replaced, whether it is written with the format letter M
        // or the standalone letter L.
        if (!quoted && !replaced && (c == QLatin1Char('M') || c == QLatin1Char('L'))) {
            // Skips the rest of the field's letter run, such as MMMM.
            while (i + 1 < pattern.size() && pattern.at(i + 1) == c)
                ++i;
            if (i + 1 < pattern.size() && !monthName.isEmpty() && pattern.at(i + 1) == monthName.back())
                ++i;
            rewritten += QLatin1Char('\'') + quotedName + QLatin1Char('\'');
            replaced = true;
            continue;
        }
        rewritten += c;
    }
    // A pattern with no month field gives no result, and the caller keeps its plain text.
    if (!replaced)
        return std::nullopt;

    // The GMT zone makes the instant format as the same calendar day wherever the app runs.
    auto calendar = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::getGMT()->clone(), locale, status);
    // Moving the Gregorian changeover to the far past reckons every year by Gregorian rules.
    calendar->setGregorianChange(-std::numeric_limits<double>::max(), status);
    calendar->clear();
    // Coptic days run at most to 30, which January holds.
    calendar->set(year, UCAL_JANUARY, day);
    const UDate instant = calendar->getTime(status);
    icu::SimpleDateFormat format(toIcu(rewritten), locale, status);
    // This one check also covers the calendar steps, because ICU calls leave an already failed
    // status as it is.
    if (U_FAILURE(status))
        return std::nullopt;
    // The format takes ownership of the calendar.
    format.adoptCalendar(calendar.release());
    icu::UnicodeString out;
    format.format(instant, out);
    return fromIcu(out);
}

}

SeasonWidget::SeasonWidget(QWidget *parent)
    : QWidget(parent)
    , _calendarButton(new QToolButton(this))
    , _dateLabel(new QLabel(this))
    , _lectionaryLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("SeasonWidget"));
    _calendarButton->setObjectName(QStringLiteral("calendarButton"));
    _calendarButton->setAutoRaise(true);
    _calendarButton->setFixedSize(buttonBoxSize, buttonBoxSize);
    _calendarButton->setCursor(Qt::PointingHandCursor);
    connect(_calendarButton, &QToolButton::clicked, this, &SeasonWidget::openDatePicker);

    _dateLabel->setObjectName(QStringLiteral("dateLabel"));
    _lectionaryLabel->setObjectName(QStringLiteral("lectionaryLabel"));
    for (QLabel *label : {_dateLabel, _lectionaryLabel}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    }

    auto *lines = new QVBoxLayout;
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    lines->addStretch();
    lines->addWidget(_dateLabel);
    lines->addWidget(_lectionaryLabel);
    lines->addStretch();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 12, 4);
    layout->addWidget(_calendarButton);
    layout->addLayout(lines, 1);
    connect(LocalizationScope::instance(), &LocalizationScope::localeChanged, this, &SeasonWidget::build);
    build();
}

QString SeasonWidget::copticDateString(const AppLocalizations &texts, const QString &localeName, int year,
                                       int month, int day)
{
    const QString monthName = texts.copticMonth(QString::number(month));
    const QDate stand(year, 1, day);
    QString text = LocaleFormatting::formatDate(localeName, stand, u"yMMMMd");
    const QString gregorianMonth = LocaleFormatting::formatDate(localeName, stand, u"MMMM");
    // The empty check matters because replacing an empty string would insert the name between
    // every character.
    if (!gregorianMonth.isEmpty() && text.contains(gregorianMonth))
        return text.replace(gregorianMonth, monthName);
    // The long date does not spell the month as its name alone: without this the
    // banner would show January's number as the Coptic month.
    if (auto rewritten = formatWithMonthName(localeName, year, day, monthName))
        return *rewritten;
    // With no rewrite possible, the Gregorian text is shown as it is.
    return text;
}

QString SeasonWidget::getLocalizedCopticDateString(const QString &localeName) const
{
    const CopticDate date = CopticCalendarHelper::instance().copticDate();
    // An invalid calendar date gives an empty Coptic text.
    if (!date.isValid())
        return QString();
    return copticDateString(AppLocalizations::of(this), localeName, date.year(), date.month(), date.day());
}

QString SeasonWidget::getLectionary() const
{
    // The lectionary kind is looked up by its number as a text key.
    const int kind = int(CopticCalendarHelper::instance().getLectionary());
    return AppLocalizations::of(this).lectionary(QString::number(kind));
}

void SeasonWidget::setState(const std::function<void()> &action)
{
    if (action)
        action();
    build();
}

void SeasonWidget::build()
{
    const AppLocalizations &texts = AppLocalizations::of(this);
    const CopticCalendarHelper &calendar = CopticCalendarHelper::instance();
    QDateTime shown = calendar.getGregorianDateTime();
    // Falls back to the start of today when the calendar has no valid date.
    if (!shown.isValid())
        shown = QDate::currentDate().startOfDay();
    _dateLabel->setText(texts.getDateString(shown, getLocalizedCopticDateString(texts.localeName)));
    _lectionaryLabel->setText(getLectionary());

    const AppTheme::ColorScheme &scheme = AppTheme::current();
    const QColor onContainer = QColor::fromRgba(scheme.onPrimaryContainer);
    for (QLabel *label : {_dateLabel, _lectionaryLabel}) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, onContainer);
        label->setPalette(p);
    }
    QFont bold = _lectionaryLabel->font();
    bold.setWeight(QFont::Bold);
    _lectionaryLabel->setFont(bold);

    const TextTheme theme = textTheme(window());
    // The icon is as tall as the headlineLarge font size, rounded to whole pixels.
    const int iconSize = qRound(theme.headlineLarge().fontSize);
    _calendarButton->setIcon(HomeIcons::calendar(onContainer));
    _calendarButton->setIconSize(QSize(iconSize, iconSize));
    update();
}

void SeasonWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(AppTheme::current().primaryContainer));
}

void SeasonWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || _scheme.changedBy(event))
        build();
}

namespace {
// The banner is held as a QPointer because it may be destroyed while the date is being set. A
// failure is logged, and the banner rebuilds either way.
[[nodiscard]] QCoro::Task<void> applyPickedDate(QPointer<SeasonWidget> banner, QDate picked)
{
    try {
        co_await CopticCalendarHelper::instance().setDate(picked.startOfDay());
    } catch (...) {
        diagnostic(vmkHome(), QStringLiteral("Error setting the calendar date: ") + currentErrorText());
    }
    if (banner)
        banner->setState();
}
}

void SeasonWidget::openDatePicker()
{
    // Only one picker opens at a time. The QPointer turns null once the dialog deletes itself on
    // close.
    if (_picker)
        return;
    QDate initial = CopticCalendarHelper::instance().gregorianDate();
    if (!initial.isValid())
        initial = QDate::currentDate();
    _picker = new DatePickerDialog(initial, firstDate(), lastDate(), this);
    _picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(_picker, &QDialog::finished, this, [this](int result) {
        // Checks the pointer before reading the picked date.
        const QDate picked = _picker ? _picker->selectedDate() : QDate();
        // A cancel or an invalid date only rebuilds the banner.
        if (result == QDialog::Accepted && picked.isValid())
            startDetached(applyPickedDate(QPointer<SeasonWidget>(this), picked), vmkHome(),
                          QStringLiteral("Error setting the calendar date: "));
        else
            setState();
    });
    // open shows the dialog window-modal and returns at once; the result arrives through finished.
    _picker->open();
}

QString SeasonWidget::dateText() const
{
    return _dateLabel->text();
}

QString SeasonWidget::lectionaryText() const
{
    return _lectionaryLabel->text();
}

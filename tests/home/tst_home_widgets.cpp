// The home screen's small pieces: the reader route of a book, the banner's Coptic
// date, the date picker, the repeating button and the text that shrinks to fit.

#include "home_fixture.h"

#include "i18n/app_localizations.h"
#include "l10n/qt_translations.h"
#include "models/language.h"
#include "tools/coptic_calendar_helper.h"
#include "ui/core/app_theme.h"
#include "ui/core/fit_text_label.h"
#include "ui/core/long_press_button.h"
#include "ui/core/text_theme.h"
#include "ui/home/book_grid.h"
#include "ui/home/book_tile.h"
#include "ui/home/date_picker_dialog.h"
#include "ui/home/download_button.h"
#include "ui/home/home_state.h"
#include "ui/home/season_widget.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QSet>
#include <QTableView>
#include <QTextCharFormat>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

class TestHomeWidgets : public QObject
{
    Q_OBJECT
private:
    HomeEnvironment _env;

private Q_SLOTS:
    void init() { _env.setUp(); }
    void cleanup() { _env.tearDown(); }

    void bookRoute_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("route");
        QTest::newRow("plain") << qint64(12) << "Holy Pascha" << "/book/12-Holy-Pascha";
        QTest::newRow("punctuation") << qint64(7) << "St. Mary's Psalmody" << "/book/7-St-Marys-Psalmody";
        QTest::newRow("no name keeps the hyphen") << qint64(7) << "" << "/book/7-";
        QTest::newRow("runs of spaces and hyphens") << qint64(3) << "  a - -b  " << "/book/3-a-b-";
        QTest::newRow("arabic letters, encoded") << qint64(5) << "القداس"
                                                 << "/book/5-%D8%A7%D9%84%D9%82%D8%AF%D8%A7%D8%B3";
        QTest::newRow("letters beyond the basic plane") << qint64(9) << "𐐀x"
                                                        << "/book/9-%F0%90%90%80x";
        QTest::newRow("slashes and queries go") << qint64(4) << "a/../b?lineID=1" << "/book/4-ablineID1";
    }
    void bookRoute()
    {
        QFETCH(qint64, id);
        QFETCH(QString, name);
        QFETCH(QString, route);
        QCOMPARE(HomeState::bookRoute(id, name), route);
    }

    void copticDateString_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("text");
        QTest::newRow("en Paopi 29") << "en" << 1742 << 2 << 29 << "Paopi 29, 1742";
        QTest::newRow("en Paopi 30") << "en" << 1742 << 2 << 30 << "Paopi 30, 1742";
        QTest::newRow("en short month") << "en" << 1741 << 13 << 5 << "Pi Kogi Enavot 5, 1741";
        QTest::newRow("de") << "de" << 1742 << 3 << 12 << "12. Hatur 1742";
        QTest::newRow("zh writes the month's name") << "zh_Hans" << 1742 << 4 << 1 << "1742年科雅克月1日";
    }
    void copticDateString()
    {
        QFETCH(QString, locale);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(QString, text);
        AppLocalizations::setCurrentLocale(QStringView(locale));
        const AppLocalizations &texts = AppLocalizations::of(nullptr);
        const QString shown = SeasonWidget::copticDateString(texts, texts.localeName, year, month, day);
        AppLocalizations::setCurrentLocale(QLocale(QStringLiteral("en")));
        QCOMPARE(shown, text);
    }

    void datePickerMovesTheCalendarDate()
    {
        CopticCalendarHelper &calendar = CopticCalendarHelper::instance();
        runTask(calendar.init());
        SeasonWidget banner;
        banner.show();
        QVERIFY(banner.dateText().contains(QLatin1Char('\n')));
        banner.calendarButton()->click();
        DatePickerDialog *picker = banner.datePicker();
        QVERIFY(picker);
        QCOMPARE(picker->calendar()->minimumDate(), QDate(2010, 1, 1));
        QCOMPARE(picker->calendar()->maximumDate(), QDate(2030, 1, 1));
        QCOMPARE(picker->selectedDate(), calendar.gregorianDate());
        picker->calendar()->setSelectedDate(QDate(2035, 5, 1)); // outside: not selectable
        QCOMPARE(picker->selectedDate(), QDate(2030, 1, 1));
        picker->calendar()->setSelectedDate(QDate(2025, 4, 20));
        picker->accept();
        QTRY_COMPARE(calendar.gregorianDate(), QDate(2025, 4, 20));
        QTRY_VERIFY(banner.dateText().startsWith(QStringLiteral("Sunday, April 20, 2025\n")));
        QVERIFY(banner.dateText().endsWith(QStringLiteral("Parmouti 12, 1741")));

        // Dismissed: the date stays.
        banner.calendarButton()->click();
        QVERIFY(banner.datePicker());
        banner.datePicker()->calendar()->setSelectedDate(QDate(2012, 1, 1));
        banner.datePicker()->reject();
        // Gone once its answer has been handled.
        QTRY_VERIFY(!banner.datePicker());
        QCOMPARE(calendar.gregorianDate(), QDate(2025, 4, 20));
        runTask(calendar.setDate(QDateTime::currentDateTime()));
    }

    // The picker is drawn in the interface's scheme, light and dark: no
    // navigation bar in the selection colour, no red weekends, no green arrows,
    // no icons on its buttons, whose labels are the app's own.
    void datePickerTakesTheScheme_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("light") << false << Qt::LeftToRight;
        QTest::newRow("dark") << true << Qt::LeftToRight;
        QTest::newRow("dark, right to left") << true << Qt::RightToLeft;
    }

    void datePickerTakesTheScheme()
    {
        QFETCH(bool, dark);
        QFETCH(Qt::LayoutDirection, direction);
        AppTheme::apply(dark ? AppTheme::darkColorScheme() : AppTheme::lightColorScheme());
        QApplication::setLayoutDirection(direction);
        const auto restore = qScopeGuard([] {
            AppTheme::apply(AppTheme::lightColorScheme());
            QApplication::setLayoutDirection(Qt::LeftToRight);
        });
        const AppTheme::ColorScheme &scheme = AppTheme::current();
        const QColor surface = QColor::fromRgba(scheme.surface);
        const QColor onSurface = QColor::fromRgba(scheme.onSurface);
        DatePickerDialog picker(QDate(2025, 4, 20), QDate(2010, 1, 1), QDate(2030, 1, 1));
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QCalendarWidget *calendar = picker.calendar();
        for (Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday, Qt::Monday})
            QCOMPARE(calendar->weekdayTextFormat(day).foreground().color(), onSurface);
        // The days of the months around the shown one stay dimmed.
        QCOMPARE(calendar->palette().color(QPalette::Disabled, QPalette::Text),
                 AppTheme::palette(scheme).color(QPalette::Disabled, QPalette::Text));

        // Every pixel of the month bar is the sheet or a blend of it with the text:
        // nothing of another hue (the selection colour, the green arrows).
        auto *bar = calendar->findChild<QWidget *>(QStringLiteral("qt_calendar_navigationbar"));
        QVERIFY(bar);
        const QImage image = bar->grab().toImage();
        const auto between = [](int value, int a, int b) { return value >= std::min(a, b) - 12 && value <= std::max(a, b) + 12; };
        int foreign = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (!between(c.red(), surface.red(), onSurface.red()) || !between(c.green(), surface.green(), onSurface.green())
                    || !between(c.blue(), surface.blue(), onSurface.blue()))
                    ++foreign;
            }
        QVERIFY2(foreign < image.width(), qPrintable(QString::number(foreign)));
        QCOMPARE(image.pixelColor(image.width() / 2, 1), surface);

        // The earlier month's arrow points outwards at the start of the bar.
        auto *previous = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_prevmonth"));
        const bool atRight = previous->mapTo(calendar, previous->rect().center()).x() > calendar->width() / 2;
        QCOMPARE(atRight, direction == Qt::RightToLeft);
        const QImage arrow = previous->icon().pixmap(24, 24).toImage();
        int left = 0;
        int right = 0;
        for (int y = 0; y < arrow.height(); ++y)
            for (int x = 0; x < arrow.width(); ++x)
                if (qAlpha(arrow.pixel(x, y)) > 128)
                    (x < arrow.width() / 2 ? left : right) += 1;
        // A chevron's ink leans towards its point.
        QCOMPARE(right > left, atRight);

        QVERIFY(picker.okButton()->icon().isNull());
        QVERIFY(picker.cancelButton()->icon().isNull());
        const AppLocalizations &texts = AppLocalizations::of(nullptr);
        QCOMPARE(picker.okButton()->text(), texts.ok());
        QCOMPARE(picker.cancelButton()->text(), texts.cancel());
        QVERIFY(picker.cancelButton()->geometry().center().x() < picker.okButton()->geometry().center().x()
                || direction == Qt::RightToLeft);
    }

    // The picker fits inside the window in every interface language, in the type
    // that window gets: the smallest, 400 x 400, then one pixel wider, the
    // narrowest of the next larger type, and 520 x 800, where Urdu's weekday
    // names in Nastaliq made it 533 pixels wide, over the window's edge. The
    // names stay as large as the days.
    void datePickerFitsTheWindow_data()
    {
        QTest::addColumn<QString>("iso");
        QTest::addColumn<QSize>("window");
        for (const Language &language : Language::getLocalizedLanguages())
            for (const QSize window : {QSize(400, 400), QSize(401, 400), QSize(520, 800)})
                QTest::addRow("%s, %dx%d", qPrintable(language.iso()), window.width(), window.height())
                    << language.iso() << window;
    }

    void datePickerFitsTheWindow()
    {
        QFETCH(QString, iso);
        QFETCH(QSize, window);
        const Language language = Language::fromJson(iso);
        const QFont before = QApplication::font();
        const auto restore = qScopeGuard([&] {
            QApplication::setFont(before);
            AppLocalizations::setCurrentLocale(QStringView(u"en"));
            installQtTranslations(QLocale(QStringLiteral("en")));
            QApplication::setLayoutDirection(Qt::LeftToRight);
        });
        QApplication::setFont(textTheme(window.width(), language.fontFamily()).bodyMedium().font);
        // The interface's texts, and the toolkit's own, as the root view sets them.
        AppLocalizations::setCurrentLocale(AppLocalizations::uiLocaleForLanguageCode(iso));
        installQtTranslations(QLocale(AppLocalizations::uiLocaleForLanguageCode(iso)));
        QApplication::setLayoutDirection(language.textDirection());
        QWidget screen;
        screen.resize(window);
        screen.show();
        DatePickerDialog picker(QDate(2025, 4, 20), QDate(2010, 1, 1), QDate(2030, 1, 1), &screen);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QVERIFY2(picker.width() <= window.width() && picker.height() <= window.height(),
                 qPrintable(QStringLiteral("%1 x %2").arg(picker.width()).arg(picker.height())));
        // Nothing inside is squeezed below what it needs, and every weekday name
        // has the room its letters take (Nastaliq's reach past their advances);
        // with less the calendar cuts a name short with an ellipsis.
        QCalendarWidget *calendar = picker.calendar();
        QVERIFY(calendar->width() >= calendar->minimumSizeHint().width());
        QVERIFY(calendar->height() >= calendar->minimumSizeHint().height());
        auto *days = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
        QVERIFY(days);
        QSet<QString> names;
        for (int column = 0; column < 7; ++column) {
            const QModelIndex name = days->model()->index(0, column);
            const QFontMetricsF metrics(name.data(Qt::FontRole).value<QFont>());
            const QString text = name.data().toString();
            const qreal needed = std::max(metrics.horizontalAdvance(text), metrics.tightBoundingRect(text).width());
            QVERIFY2(days->columnWidth(column) >= needed + 4, qPrintable(text));
            names << text;
        }
        // One name for each day.
        QCOMPARE(names.size(), 7);
        // The names no smaller than the days under them: Urdu's were shrunk to
        // 9 pixels of Nastaliq to fit, over days of 14.
        const QFont nameFont = days->model()->index(0, 0).data(Qt::FontRole).value<QFont>();
        const QFont dayFont = days->model()->index(3, 3).data(Qt::FontRole).value<QFont>();
        QVERIFY2(QFontInfo(nameFont).pixelSize() >= QFontInfo(dayFont).pixelSize(),
                 qPrintable(QStringLiteral("names of %1 pixels over days of %2, %3 x %4")
                                .arg(QFontInfo(nameFont).pixelSize()).arg(QFontInfo(dayFont).pixelSize())
                                .arg(picker.width()).arg(picker.height())));
    }

    void longPressButtonRepeatsWhileHeld()
    {
        int runs = 0;
        auto *child = new QToolButton;
        LongPressButton button([&] { ++runs; }, child);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QVERIFY(button.isTicking());

        QTest::mouseClick(child, Qt::LeftButton);
        QCOMPARE(runs, 1);
        QTest::qWait(450); // ticks while nothing is held do nothing
        QCOMPARE(runs, 1);

        QTest::mousePress(child, Qt::LeftButton);
        QVERIFY(button.isPressed());
        QTest::qWait(1000);
        QTest::mouseRelease(child, Qt::LeftButton);
        QVERIFY(!button.isPressed());
        // One for the click of the release, four or five ticks of 200 ms.
        QVERIFY2(runs >= 1 + 1 + 3 && runs <= 1 + 1 + 6, qPrintable(QString::number(runs)));
        const int held = runs;
        QTest::qWait(450);
        QCOMPARE(runs, held);

        button.hide();
        QVERIFY(!button.isTicking());
    }

    void bookGridColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("extent");
        // Usable width: 20 less; then the fewest columns of at most 200 with 10 between.
        QTest::newRow("one column") << 220 << 1 << 200;
        QTest::newRow("just over one") << 221 << 2 << 96;
        QTest::newRow("two full columns") << 430 << 2 << 200;
        QTest::newRow("window of 900") << 900 << 5 << 168;
    }
    void bookGridColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, extent);
        BookGrid grid(nullptr);
        grid.resize(width, 400);
        grid.show();
        QCOMPARE(grid.columnCount(), columns);
        QCOMPARE(qRound(grid.tileExtent()), extent);
        QVERIFY(grid.tileExtent() <= BookGrid::maxTileExtent);
    }

    void bookGridMakesTilesAsTheyScrollIntoView()
    {
        QList<UIBook> books;
        for (int i = 0; i < 300; ++i)
            books << UIBook(BookData::Fields{.id = i, .english = QStringLiteral("Book %1").arg(i)});
        int configured = 0;
        BookGrid grid([&](BookTile *) { ++configured; });
        grid.resize(660, 400);
        grid.show();
        grid.setBooks(books);
        QVERIFY(grid.madeTileCount() > 0);
        // The visible rows and one more on each side.
        QVERIFY2(grid.madeTileCount() <= 5 * grid.columnCount(), qPrintable(QString::number(grid.madeTileCount())));
        QVERIFY(!grid.tileAt(299));
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
        QVERIFY(grid.tileAt(299));
        QCOMPARE(grid.tileAt(299)->name(), QStringLiteral("Book 299"));
        QCOMPARE(grid.tileAt(299)->geometry().bottom() + 1 + BookGrid::padding, grid.widget()->height());
        QCOMPARE(configured, grid.madeTileCount());
        QVERIFY(grid.madeTileCount() <= 10 * grid.columnCount());
    }

    // A tall interface font (Urdu's Nastaliq has about twice the usual line height)
    // lifts a two-line name up to the badge: the line beside it stops short of it,
    // and right to left the badge and the gap change sides.
    void aStoredTilesNameKeepsClearOfItsBadge_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<int>("pixelSize");
        QTest::newRow("left to right, usual font") << Qt::LeftToRight << 16;
        QTest::newRow("left to right, tall font") << Qt::LeftToRight << 30;
        QTest::newRow("right to left, tall font") << Qt::RightToLeft << 30;
    }

    void aStoredTilesNameKeepsClearOfItsBadge()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(int, pixelSize);
        const QString name = QStringLiteral("The Divine Liturgy (Sample)");
        BookTile tile(UIBook(BookData::Fields{.id = 2, .english = name}));
        tile.setLayoutDirection(direction);
        QFont font = tile.font();
        font.setPixelSize(pixelSize);
        tile.setFont(font);
        tile.resize(184, 184);
        tile.setDownloaded(true);
        tile.show();
        const QRect badge = tile.badge()->geometry();
        QCOMPARE(badge.size(), QSize(DownloadButton::badgeSize, DownloadButton::badgeSize));
        QCOMPARE(badge.bottom() + 1, tile.height() - BookTile::badgeBottomInset);
        if (direction == Qt::LeftToRight)
            QCOMPARE(badge.right() + 1, tile.width() - BookTile::badgeRightInset);
        else
            QCOMPARE(badge.left(), BookTile::badgeRightInset);

        const QList<BookTile::FooterLine> lines = tile.footerLines();
        QVERIFY(!lines.isEmpty() && lines.size() <= 2);
        QStringList texts;
        const QFontMetrics metrics(font);
        for (const BookTile::FooterLine &line : lines) {
            texts << line.text;
            QVERIFY(line.rect.bottom() < tile.height());
            // The ink of the line, at the leading side of its box, misses the badge.
            QRect ink(line.rect.topLeft(), QSize(metrics.horizontalAdvance(line.text), line.rect.height()));
            if (direction == Qt::RightToLeft)
                ink.moveRight(line.rect.right());
            const QRect shared = ink.intersected(badge);
            QVERIFY2(shared.isEmpty() || shared.height() <= metrics.lineSpacing() / 4,
                     qPrintable(line.text));
        }
        // Cut with an ellipsis where it does not fit, never jumbled.
        QString shown = texts.join(QLatin1Char(' '));
        if (shown.endsWith(QChar(0x2026)))
            shown.chop(1);
        QVERIFY2(name.startsWith(shown), qPrintable(shown));
        if (pixelSize == 16)
            QCOMPARE(texts.join(QLatin1Char(' ')), name);
    }

    // The Urdu interface's font starts with Nastaliq, whose lines are more than
    // twice a Latin serif's: a Latin name takes the serif's lines, an Urdu name
    // keeps the Nastaliq ones.
    void tileNameLinesFollowTheirScript_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("drawnIn");
        QTest::newRow("latin name") << QStringLiteral("The Divine Liturgy (Sample)") << QStringLiteral("Noto Serif");
        QTest::newRow("urdu name") << QStringLiteral("کتاب مقدس") << QStringLiteral("Noto Nastaliq Urdu");
    }

    void tileNameLinesFollowTheirScript()
    {
        QFETCH(QString, name);
        QFETCH(QString, drawnIn);
        BookTile tile(UIBook(BookData::Fields{.id = 2, .english = name}));
        QFont interface;
        interface.setFamilies({QStringLiteral("Noto Nastaliq Urdu"), QStringLiteral("Noto Serif")});
        interface.setPixelSize(16);
        tile.setFont(interface);
        tile.resize(160, 160);
        tile.show();
        QFont drawn = interface;
        drawn.setFamilies({drawnIn});
        const int lineSpacing = QFontMetrics(drawn).lineSpacing();
        const QList<BookTile::FooterLine> lines = tile.footerLines();
        QVERIFY(!lines.isEmpty());
        for (const BookTile::FooterLine &line : lines)
            QCOMPARE(line.rect.height(), lineSpacing);
        QCOMPARE(tile.nameFont().family(), drawnIn);
    }

    void fitTextLabelShrinksToItsBox()
    {
        FitTextLabel label(QStringLiteral("12 updates"), 12, 13);
        label.setContentsMargins(0, 0, 0, 0);
        label.resize(label.sizeHint());
        QCOMPARE(label.fittedFontSize(), 13);
        label.resize(label.sizeHint().width() - 2, label.sizeHint().height());
        QCOMPARE(label.fittedFontSize(), 12);
        label.resize(5, label.sizeHint().height());
        QCOMPARE(label.fittedFontSize(), 12);
    }
};

QTEST_MAIN(TestHomeWidgets)
#include "tst_home_widgets.moc"

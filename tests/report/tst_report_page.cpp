// The error report page: validation of its two fields, and the exact mail link it
// hands to the mail program (captured here instead of starting one).

#include "common/coro_test.h"
#include "controllers/preference_controller.h"
#include "engine/engine.h"
#include "engine/plugin_registrar.h"
#include "i18n/app_localizations.h"
#include "models/book_line.h"
#include "models/language.h"
#include "platform/build_settings.h"
#include "platform/dependency_container.h"
#include "platform/key_value_store.h"
#include "plugins/url_launcher/url_launcher_plugin.h"
#include "ui/core/app_theme.h"
#include "ui/core/text_theme.h"
#include "ui/report/report_page.h"
#include "ui/report/url_launcher.h"

#include <QDate>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QUrlQuery>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

BookLine lineWithEverything()
{
    Response::Fields response;
    response.responseId = 77;
    response.english = QStringLiteral("Glory be to the Father");
    response.bibleReference = QStringLiteral("{\"book\":\"PSA\",\"chapter\":\"1\"}");
    SectionData::Fields section;
    section.id = 5;
    section.english = QStringLiteral("Vespers & Matins");
    BookLine::Named named;
    named.lineId = 12;
    named.section = UISection(section);
    return BookLine(Response(response), Role::priest, named);
}

QString platformLines()
{
#if defined(Q_OS_WIN)
    const QString platform = QStringLiteral("Windows");
#elif defined(Q_OS_LINUX)
    const QString platform = QStringLiteral("Linux");
#else
    const QString platform = QSysInfo::kernelType();
#endif
    return QStringLiteral("Platform: ") + platform + QStringLiteral("\n\nOS Version: ") + QSysInfo::prettyProductName()
        + QStringLiteral("\n");
}

QString queryValue(const QUrl &url, const QString &key)
{
    return QUrlQuery(url).queryItemValue(key, QUrl::FullyDecoded);
}

// The real engine with the real URL-launching plug-in, and a desktop opener of the
// test's own first on the PATH: it writes down the link it was given, waits until
// the test lets it go, and ends with the status it was told to.
class DesktopOpener
{
public:
    explicit DesktopOpener(int exitStatus)
        : _engine(EngineProject::forDataFolder(_data.path()), &_view)
        , _path(qgetenv("PATH"))
    {
        UrlLauncherPluginRegisterWithRegistrar(_engine.registrarForPlugin(QStringLiteral("UrlLauncherPlugin")));
        EngineHost::setCurrent(&_engine);
        QFile script(_bin.filePath(QStringLiteral("xdg-open")));
        script.open(QIODevice::WriteOnly);
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "echo started >> '%4'\n"
                                    "printf '%s' \"$1\" > '%1.tmp' && mv '%1.tmp' '%1'\n"
                                    "while [ ! -e '%2' ]; do sleep 0.02; done\n"
                                    "exit %3\n")
                         .arg(linkFile(), releaseFile())
                         .arg(exitStatus)
                         .arg(startsFile())
                         .toUtf8());
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        qputenv("PATH", _bin.path().toUtf8() + ':' + _path);
    }
    ~DesktopOpener()
    {
        release();
        qputenv("PATH", _path);
        EngineHost::setCurrent(nullptr);
    }

    // The link the opener was started with, once it has been.
    QString link() const
    {
        QFile file(linkFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    void release() const
    {
        QFile file(releaseFile());
        file.open(QIODevice::WriteOnly);
    }
    // How many times the opener was started; final once running() is 0.
    int starts() const
    {
        QFile file(startsFile());
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
    }
    // Openers the plug-in has started that have not ended yet.
    static int running()
    {
        const QList<QProcess *> processes = QCoreApplication::instance()->findChildren<QProcess *>();
        return int(std::count_if(processes.cbegin(), processes.cend(),
                                 [](const QProcess *process) { return process->state() != QProcess::NotRunning; }));
    }

private:
    QString startsFile() const { return _bin.filePath(QStringLiteral("starts")); }
    QString linkFile() const { return _bin.filePath(QStringLiteral("link")); }
    QString releaseFile() const { return _bin.filePath(QStringLiteral("release")); }

    QTemporaryDir _data;
    QTemporaryDir _bin;
    QWidget _view;
    Engine _engine;
    QByteArray _path;
};

// The interface's type, direction and texts for one main language, as the root
// view sets them, until the end of the scope.
struct InterfaceLanguage
{
    explicit InterfaceLanguage(const QString &iso, qreal windowWidth = 520)
        : before(QApplication::font())
    {
        const Language language = Language::fromJson(iso);
        QApplication::setFont(textTheme(windowWidth, language.fontFamily()).bodyMedium().font);
        QApplication::setLayoutDirection(language.textDirection());
        AppLocalizations::setCurrentLocale(AppLocalizations::uiLocaleForLanguageCode(iso));
    }
    ~InterfaceLanguage()
    {
        QApplication::setFont(before);
        QApplication::setLayoutDirection(Qt::LeftToRight);
        AppLocalizations::setCurrentLocale(QStringView(u"en"));
    }
    QFont before;
};

// Where an image differs from a colour, by more than a little anti-aliasing.
QRect inkBounds(const QImage &image, const QColor &ground, const QRect &within)
{
    QRect ink;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green())
                    + std::abs(c.blue() - ground.blue()) > 24)
                ink |= QRect(x, y, 1, 1);
        }
    return ink;
}

// The ink of a line of text drawn alone, on a canvas with room all round.
QRect drawnInk(const QFont &font, const QString &text)
{
    QImage canvas(QSize(40, 4) * QFontMetrics(font).height(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(canvas.width() / 4.0, canvas.height() / 2.0), text);
    }
    return inkBounds(canvas, Qt::white, canvas.rect());
}

} // namespace

class TestReportPage : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<QWidget> _reader;
    QList<QUrl> _opened;
    bool _accept = true;

    ReportPage *open(const BookLine &line, const QString &table = QStringLiteral("book_7"))
    {
        return openReportPage(_reader.get(), line, table);
    }
    static QPushButton *chip(ReportPage *page, const char *iso)
    {
        return page->findChild<QPushButton *>(QStringLiteral("languageChip_") + QLatin1String(iso));
    }
    static void describe(ReportPage *page, const QString &text)
    {
        page->findChild<QPlainTextEdit *>(QStringLiteral("reportDescription"))->setPlainText(text);
    }
    static void submit(ReportPage *page) { page->findChild<QPushButton *>(QStringLiteral("reportSubmit"))->click(); }
    static QString error(ReportPage *page, const char *name)
    {
        auto *label = page->findChild<QLabel *>(QLatin1String(name));
        return label->isHidden() ? QString() : label->text();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The build settings the expected texts are written for, whatever the build's own.
        qputenv("VMK_REPORT_ADDRESS", "content-reports@example.org");
        qputenv("VMK_APP_VERSION", "2.5.1");
        qputenv("VMK_BUILD_NUMBER", "4750");
    }

    void init()
    {
        QStandardPaths::setTestModeEnabled(true);
        _dir = std::make_unique<QTemporaryDir>();
        qputenv("VMK_DOCUMENTS_DIR", _dir->path().toUtf8());
        DependencyContainer::instance().clear();
        KeyValueStore::resetAll();
        runTask(KeyValueStore::open(QStringLiteral("appData")));
        runTask(KeyValueStore::open(QStringLiteral("preferences")));
        auto *preferences = DependencyContainer::instance().put(std::make_unique<PreferenceController>());
        preferences->setLanguages({Language::defined(LANGUAGES::en), Language::defined(LANGUAGES::cop),
                                   Language::defined(LANGUAGES::ar)});
        _reader = std::make_unique<QWidget>();
        _reader->resize(800, 600);
        _reader->show();
        _opened.clear();
        _accept = true;
        UrlLauncher::setHandler([this](const QUrl &url) {
            _opened << url;
            return _accept;
        });
    }

    void cleanup()
    {
        UrlLauncher::setHandler({});
        _reader.reset();
        DependencyContainer::instance().clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KeyValueStore::resetAll();
        _dir.reset();
    }

    void mailLinkCarriesTheLine()
    {
        QPointer<ReportPage> page = open(lineWithEverything());
        QCOMPARE(page->geometry(), _reader->rect());
        // A chip per reader column, named in the interface's language.
        const AppLocalizations &texts = AppLocalizations::of(page);
        QCOMPARE(chip(page, "cop")->text(), texts.language(QStringLiteral("cop")));
        QVERIFY(chip(page, "ar"));
        describe(page, QStringLiteral("  Wrong word (twice). Second sentence\nmore & more"));
        chip(page, "cop")->click();
        chip(page, "en")->click();
        submit(page);

        QCOMPARE(_opened.size(), 1);
        const QUrl link = _opened[0];
        const QByteArray encoded = link.toEncoded();
        QVERIFY2(encoded.startsWith("mailto:content-reports@example.org?subject="), encoded.constData());
        // The subject as the mail program receives it: blanks as %20, marks kept.
        QVERIFY(encoded.contains("?subject=%5BVMK%20Content%5D%20Wrong%20word%20(twice)&body="));
        QVERIFY(encoded.contains("%0A%0ALine_ID%3A%2012%0A%0A"));
        QVERIFY(encoded.contains("more%20%26%20more"));
        QVERIFY(!encoded.contains(' '));

        const QString expectedBody = QStringLiteral("## ") + texts.description()
            + QStringLiteral("\n\n  Wrong word (twice). Second sentence\nmore & more\n\n\n## ") + texts.internalData()
            + QStringLiteral("\n\nDate: ") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
            + QStringLiteral("\n\nLanguages: english, coptic"
                             "\n\nBook_ID: book_7"
                             "\n\nLine_ID: 12"
                             "\n\nResponse_ID: 77"
                             "\n\nSection_ID: 5"
                             "\n\nSection_Name: Vespers & Matins"
                             "\n\nBib_Reference: {\"book\":\"PSA\",\"chapter\":\"1\"}"
                             "\n\nVersion Number: 2.5.1.4750"
                             "\n\n### Device Info ###\n\n")
            + platformLines() + QStringLiteral("\n");
        QCOMPARE(link.scheme(), QStringLiteral("mailto"));
        QCOMPARE(link.path(), QStringLiteral("content-reports@example.org"));
        QCOMPARE(queryValue(link, QStringLiteral("subject")), QStringLiteral("[VMK Content] Wrong word (twice)"));
        QCOMPARE(queryValue(link, QStringLiteral("body")), expectedBody);
        // Accepted by the mail program: the page closes.
        QTRY_VERIFY(!page);
    }

    void lineWithoutResponseOrSection()
    {
        BookLine::Named named;
        named.lineId = std::nullopt;
        ReportPage *page = open(BookLine(std::nullopt, std::nullopt, named), QStringLiteral("book_3"));
        describe(page, QStringLiteral("x"));
        chip(page, "ar")->click();
        submit(page);
        QCOMPARE(_opened.size(), 1);
        const QString body = queryValue(_opened[0], QStringLiteral("body"));
        for (const char *field : {"Line_ID", "Response_ID", "Section_ID", "Section_Name", "Bib_Reference"})
            QVERIFY2(body.contains(QStringLiteral("\n\n%1: null\n\n").arg(QLatin1String(field))), field);
        QVERIFY(body.contains(QStringLiteral("\n\nLanguages: arabic\n\n")));
    }

    void firstLine_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("full stop before line break") << " The verse is cut . Then\nmore" << "The verse is cut";
        QTest::newRow("line break before full stop") << "Missing line\nsee. here" << "Missing line";
        QTest::newRow("starts with a line break") << "\nSomething." << "";
        QTest::newRow("neither") << "  no stop at all  " << "no stop at all";
        QTest::newRow("only spaces") << "     " << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("Windows line end") << "Typo here\r\nsecond" << "Typo here";
    }
    void firstLine()
    {
        QFETCH(QString, description);
        QFETCH(QString, firstLine);
        QCOMPARE(ReportPage::_getFirstLine(description), firstLine);
    }

    void fieldsAreRequired()
    {
        QPointer<ReportPage> page = open(lineWithEverything());
        const QString required = AppLocalizations::of(page).validationRequired();
        submit(page);
        QCOMPARE(error(page, "reportDescriptionError"), required);
        QCOMPARE(error(page, "reportLanguagesError"), required);
        QVERIFY(_opened.isEmpty());

        // Typing does not validate; a chip change validates the chips at once.
        describe(page, QStringLiteral("   "));
        QCOMPARE(error(page, "reportDescriptionError"), required);
        chip(page, "en")->click();
        QCOMPARE(error(page, "reportLanguagesError"), QString());
        chip(page, "en")->click();
        QCOMPARE(error(page, "reportLanguagesError"), required);
        chip(page, "cop")->click();

        // Blanks alone are a description; its subject is the prefix alone.
        submit(page);
        QCOMPARE(error(page, "reportDescriptionError"), QString());
        QCOMPARE(_opened.size(), 1);
        QCOMPARE(queryValue(_opened[0], QStringLiteral("subject")), QStringLiteral("[VMK Content] "));
        QVERIFY(_opened[0].toEncoded().contains("subject=%5BVMK%20Content%5D%20&body="));
    }

    void refusedLinkKeepsThePage()
    {
        _accept = false;
        QPointer<ReportPage> page = open(lineWithEverything());
        describe(page, QStringLiteral("Spelling."));
        chip(page, "en")->click();
        submit(page);
        QCOMPARE(_opened.size(), 1);
        // The refusal has been heard once the page offers the text to send by hand.
        QTRY_VERIFY(page && page->noMailNotice()->isVisible());
        QVERIFY(page->isVisible());
        QCOMPARE(page->findChild<QPlainTextEdit *>(QStringLiteral("reportDescription"))->toPlainText(),
                 QStringLiteral("Spelling."));
        QCOMPARE(page->selectedLanguages(), QList<Language>{Language::defined(LANGUAGES::en)});

        // The user is told that no mail program took it, and offered the text to
        // send by hand: the address, the subject and the whole body.
        QWidget *notice = page->noMailNotice();
        QVERIFY(notice->isVisible());
        const auto *text = notice->findChild<QLabel *>(QStringLiteral("reportNoMailText"));
        QCOMPARE(text->text(), AppLocalizations::of(page).reportNoMailProgram(BuildSettings::reportAddress()));
        QVERIFY(text->text().contains(BuildSettings::reportAddress()));
        auto *copy = notice->findChild<QPushButton *>(QStringLiteral("reportCopy"));
        QCOMPARE(copy->text(), QStringLiteral("Copy Report"));
        copy->click();
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY(copied.startsWith(QStringLiteral("To: ") + BuildSettings::reportAddress() + u'\n'));
        QVERIFY(copied.contains(QStringLiteral("\nSubject: [VMK Content] Spelling\n\n## ")));
        QVERIFY(copied.endsWith(page->composeBody()));
        QVERIFY(page->isVisible());

        _accept = true;
        submit(page);
        QTRY_VERIFY(!page);
    }

    // Through the plug-in to the desktop's opener: its exit status, not its start,
    // says whether a mail program took the draft. Started on a desktop without one,
    // the opener ends with 3, and the page must keep the report.
    void openerExitStatusDecides_data()
    {
        QTest::addColumn<int>("exitStatus");
        QTest::addColumn<bool>("taken");
        QTest::newRow("a mail program took it") << 0 << true;
        QTest::newRow("no mail program") << 3 << false;
    }

    void openerExitStatusDecides()
    {
        QFETCH(int, exitStatus);
        QFETCH(bool, taken);
        UrlLauncher::setHandler({});
        DesktopOpener opener(exitStatus);
        QPointer<ReportPage> page = open(lineWithEverything());
        describe(page, QStringLiteral("Spelling."));
        chip(page, "en")->click();
        submit(page);
        // The opener runs while the page goes on answering: the UI thread does not
        // wait for it, and nothing is decided before it ends.
        QTRY_VERIFY(!opener.link().isEmpty());
        QCOMPARE(opener.link(), QString::fromLatin1(page->composeMailLink().toEncoded()));
        bool ticked = false;
        QTimer::singleShot(0, this, [&] { ticked = true; });
        QTRY_VERIFY(ticked);
        QVERIFY(page && page->isVisible());
        QVERIFY(!page->noMailNotice()->isVisible());

        // Presses while the mail program starts are taken by the launch under
        // way, which shows that it works: a second opener would be a second draft.
        auto *ring = page->findChild<QWidget *>(QStringLiteral("reportLaunching"));
        QVERIFY(page->isLaunching() && ring->isVisible());
        submit(page);
        submit(page);
        QCOMPARE(DesktopOpener::running(), 1);

        opener.release();
        if (taken) {
            QTRY_VERIFY(!page);
            QTRY_COMPARE(DesktopOpener::running(), 0);
            QCOMPARE(opener.starts(), 1);
            return;
        }
        QTRY_VERIFY(page->noMailNotice()->isVisible());
        QVERIFY(!page->isLaunching() && !ring->isVisible());
        QTRY_COMPARE(DesktopOpener::running(), 0);
        QCOMPARE(opener.starts(), 1);
        // Answered, Submit launches again.
        submit(page);
        QTRY_COMPARE(DesktopOpener::running(), 0);
        QCOMPARE(opener.starts(), 2);
        QVERIFY(page->isVisible());
        QCOMPARE(page->findChild<QPlainTextEdit *>(QStringLiteral("reportDescription"))->toPlainText(),
                 QStringLiteral("Spelling."));
        QCOMPARE(page->selectedLanguages(), QList<Language>{Language::defined(LANGUAGES::en)});
        QCOMPARE(page->noMailNotice()->findChild<QPushButton *>(QStringLiteral("reportCopy"))->text(),
                 QStringLiteral("Copy Report"));
    }

    // Escape still closes the page while the mail program starts; its answer,
    // when it comes, finds the page gone.
    void escapeClosesThePageWhileTheMailProgramStarts()
    {
        UrlLauncher::setHandler({});
        DesktopOpener opener(0);
        QPointer<ReportPage> page = open(lineWithEverything());
        describe(page, QStringLiteral("Spelling."));
        chip(page, "en")->click();
        submit(page);
        QTRY_VERIFY(!opener.link().isEmpty());
        QVERIFY(page->isLaunching());
        QTest::keyClick(page, Qt::Key_Escape);
        QTRY_VERIFY(!page);
        opener.release();
        QTRY_COMPARE(DesktopOpener::running(), 0);
        QCOMPARE(opener.starts(), 1);
    }

    // Right to left, the empty description's caret starts at the right, where its
    // hint is; it stood at the left. A text runs from its own side: English from
    // the left, Arabic from the right, whatever the interface.
    void descriptionStartsAtItsTextsSide_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }

    void descriptionStartsAtItsTextsSide()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QApplication::setLayoutDirection(direction);
        const auto restore = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
        QPointer<ReportPage> page = open(lineWithEverything());
        auto *description = page->findChild<QPlainTextEdit *>(QStringLiteral("reportDescription"));
        QTRY_COMPARE(description->layoutDirection(), direction);
        const int middle = description->viewport()->width() / 2;
        // Where a text starts: the caret before its first letter.
        const auto startsAtRight = [&] {
            QTextCursor start = description->textCursor();
            start.movePosition(QTextCursor::Start);
            description->setTextCursor(start);
            return description->cursorRect().center().x() > middle;
        };
        QCOMPARE(startsAtRight(), direction == Qt::RightToLeft);
        QTest::keyClicks(description, QStringLiteral("Wrong word"));
        QVERIFY(!startsAtRight());
        description->clear();
        QCOMPARE(startsAtRight(), direction == Qt::RightToLeft);
        description->insertPlainText(QStringLiteral("كلمة خاطئة"));
        QVERIFY(startsAtRight());
    }

    // A chosen language chip stands out from the others in either scheme; the
    // style's pressed look was hardly darker.
    void chosenChipStandsOut_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void chosenChipStandsOut()
    {
        QFETCH(bool, dark);
        AppTheme::apply(dark ? AppTheme::darkColorScheme() : AppTheme::lightColorScheme());
        const auto restore = qScopeGuard([] { AppTheme::apply(AppTheme::lightColorScheme()); });
        QPointer<ReportPage> page = open(lineWithEverything());
        QPushButton *chosen = chip(page, "cop");
        QPushButton *other = chip(page, "en");
        chosen->click();
        QVERIFY(chosen->isChecked() && !other->isChecked());
        const auto fill = [](QPushButton *button) {
            const QImage image = button->grab().toImage();
            return image.pixelColor(image.width() / 2, 4);
        };
        const int apart = std::abs(fill(chosen).lightness() - fill(other).lightness());
        QVERIFY2(apart > 100, qPrintable(QString::number(apart)));
    }

    void backArrowPointsTheWayBack()
    {
        QApplication::setLayoutDirection(Qt::RightToLeft);
        QPointer<ReportPage> page = open(lineWithEverything());
        auto *back = page->findChild<QPushButton *>(QStringLiteral("reportBackButton"));
        QCOMPARE(back->text(), QStringLiteral("\u2192"));
        // Right to left the arrow, like the bar, starts at the right.
        QVERIFY(back->mapTo(page, back->rect().center()).x() > page->width() / 2);
        QApplication::setLayoutDirection(Qt::LeftToRight);
        QTRY_COMPARE(back->text(), QStringLiteral("\u2190"));
        QTRY_VERIFY(back->mapTo(page, back->rect().center()).x() < page->width() / 2);
        QTest::keyClick(page, Qt::Key_Escape);
        QTRY_VERIFY(!page);
    }

    void addressCannotAddFields()
    {
        qputenv("VMK_REPORT_ADDRESS", "reports@example.org?bcc=someone@example.com");
        ReportPage *page = open(lineWithEverything());
        qputenv("VMK_REPORT_ADDRESS", "content-reports@example.org");
        describe(page, QStringLiteral("x"));
        chip(page, "en")->click();
        submit(page);
        QCOMPARE(_opened.size(), 1);
        QCOMPARE(QUrlQuery(_opened[0]).hasQueryItem(QStringLiteral("bcc")), false);
        QVERIFY(_opened[0].toEncoded().startsWith("mailto:reports@example.org%3Fbcc%3Dsomeone@example.com?subject="));
    }

    // Each part of the page is sized by the font that draws it. In Urdu the chips
    // lost their lower edge to a row of fixed height, Submit's label touched the
    // top of its frame and the hint's first letter the field's border; Arabic and
    // English are held to the same.
    void pageIsSizedByItsFont_data()
    {
        QTest::addColumn<QString>("iso");
        QTest::newRow("urdu") << "ur";
        QTest::newRow("arabic") << "ar";
        QTest::newRow("english") << "en";
    }

    void pageIsSizedByItsFont()
    {
        QFETCH(QString, iso);
        const Language language = Language::fromJson(iso);
        // The interface's type, direction and texts, as the root view sets them.
        const QFont before = QApplication::font();
        QApplication::setFont(textTheme(520, language.fontFamily()).bodyMedium().font);
        QApplication::setLayoutDirection(language.textDirection());
        AppLocalizations::setCurrentLocale(QStringView(iso));
        const auto restore = qScopeGuard([&] {
            QApplication::setFont(before);
            QApplication::setLayoutDirection(Qt::LeftToRight);
            AppLocalizations::setCurrentLocale(QStringView(u"en"));
        });
        // A reader made in that type, as screens are made after the root view set it.
        _reader = std::make_unique<QWidget>();
        _reader->resize(520, 800);
        _reader->show();
        QPointer<ReportPage> page = open(lineWithEverything());
        QVERIFY(QTest::qWaitForWindowExposed(_reader.get()));

        // Every chip whole inside its row, with the scroll bar's room below.
        QScrollArea *row = nullptr;
        for (QScrollArea *area : page->findChildren<QScrollArea *>())
            if (area->widget() == chip(page, "en")->parentWidget())
                row = area;
        QVERIFY(row);
        for (const char *iso : {"en", "cop", "ar"}) {
            QPushButton *languageChip = chip(page, iso);
            const QRect inRow(languageChip->mapTo(row->viewport(), QPoint()), languageChip->size());
            QVERIFY2(row->viewport()->rect().contains(inRow), iso);
            QCOMPARE(languageChip->height(), languageChip->sizeHint().height());
        }
        QVERIFY(row->height() >= row->widget()->sizeHint().height() + row->horizontalScrollBar()->sizeHint().height());

        // Room between Submit's label and the top and bottom of its frame.
        auto *submit = page->findChild<QPushButton *>(QStringLiteral("reportSubmit"));
        const QImage button = submit->grab().toImage();
        int top = button.height();
        int bottom = -1;
        for (int y = 0; y < button.height(); ++y) {
            const int fill = button.pixelColor(6, y).lightness();
            for (int x = 8; x < button.width() - 8; ++x)
                if (std::abs(button.pixelColor(x, y).lightness() - fill) > 80) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        }
        QVERIFY(bottom > top);
        QVERIFY2(top >= 6 && button.height() - 1 - bottom >= 6,
                 qPrintable(QStringLiteral("%1 above, %2 below").arg(top).arg(button.height() - 1 - bottom)));

        // The hint starts clear of the field's border, at the side it starts from.
        auto *description = page->findChild<QPlainTextEdit *>(QStringLiteral("reportDescription"));
        description->clearFocus();
        const QImage field = description->viewport()->grab().toImage();
        const int base = field.pixelColor(field.width() / 2, field.height() - 2).lightness();
        int left = field.width();
        int right = -1;
        for (int y = 0; y < field.height(); ++y)
            for (int x = 0; x < field.width(); ++x)
                if (std::abs(field.pixelColor(x, y).lightness() - base) > 40) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        QVERIFY(right > left);
        const int gap = language.textDirection() == Qt::RightToLeft ? field.width() - 1 - right : left;
        QVERIFY2(gap >= 3, qPrintable(QString::number(gap)));
    }

    // Each chip's label is drawn whole and in the middle of its face, in every
    // interface language and both schemes, in a narrow and a wide window. The
    // style centred Nastaliq's line, which put the Urdu name of Arabic low and
    // cut off the dot under its beh.
    void chipLabelsAreWholeAndCentred_data()
    {
        QTest::addColumn<QString>("iso");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        for (const char *iso : {"ur", "ar", "en"})
            for (const bool dark : {false, true})
                for (const int width : {520, 1400})
                    QTest::addRow("%s, %s, %d", iso, dark ? "dark" : "light", width) << iso << dark << width;
        for (const Language &language : Language::getLocalizedLanguages())
            if (!QStringList{QStringLiteral("ur"), QStringLiteral("ar"), QStringLiteral("en")}.contains(language.iso()))
                QTest::addRow("%s, light, 520", qPrintable(language.iso())) << language.iso() << false << 520;
    }

    void chipLabelsAreWholeAndCentred()
    {
        QFETCH(QString, iso);
        QFETCH(bool, dark);
        QFETCH(int, width);
        const InterfaceLanguage interface(iso, width);
        AppTheme::apply(dark ? AppTheme::darkColorScheme() : AppTheme::lightColorScheme());
        const auto restore = qScopeGuard([] { AppTheme::apply(AppTheme::lightColorScheme()); });
        _reader = std::make_unique<QWidget>();
        _reader->resize(width, 800);
        _reader->show();
        QPointer<ReportPage> page = open(lineWithEverything());
        QVERIFY(QTest::qWaitForWindowExposed(_reader.get()));
        const QColor face = QColor::fromRgba(AppTheme::current().secondaryContainer);
        for (const char *language : {"en", "cop", "ar"}) {
            QPushButton *languageChip = chip(page, language);
            languageChip->clearFocus();
            const QImage image = languageChip->grab().toImage();
            // Inside the rounded corners.
            const QRect inner = image.rect().adjusted(8, 3, -8, -3);
            const QRect ink = inkBounds(image, face, inner);
            const QString label = languageChip->text().replace(QLatin1String("&&"), QLatin1String("&"));
            const QRect expected = drawnInk(languageChip->font(), label);
            const QString where = QStringLiteral("%1 (%2): ink %3,%4 %5x%6 of %7x%8, the label's %9x%10")
                                      .arg(QLatin1String(language), label)
                                      .arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())
                                      .arg(image.width()).arg(image.height())
                                      .arg(expected.width()).arg(expected.height());
            // Whole: as tall and wide as the label's own ink, clear of the edges.
            QVERIFY2(ink.height() >= expected.height() - 3 && ink.width() >= expected.width() - 3, qPrintable(where));
            QVERIFY2(ink.top() > inner.top() && ink.bottom() < inner.bottom(), qPrintable(where));
            // Centred.
            const int above = ink.top();
            const int below = image.height() - 1 - ink.bottom();
            const int before = ink.left();
            const int after = image.width() - 1 - ink.right();
            QVERIFY2(std::abs(above - below) <= 2 && std::abs(before - after) <= 2, qPrintable(where));
        }
    }

    // The empty description's hint starts clear of the caret beside it: Urdu's
    // first letter reached past its advance onto the caret.
    void hintKeepsClearOfTheCaret_data()
    {
        QTest::addColumn<QString>("iso");
        QTest::newRow("urdu") << "ur";
        QTest::newRow("arabic") << "ar";
        QTest::newRow("english") << "en";
    }

    void hintKeepsClearOfTheCaret()
    {
        QFETCH(QString, iso);
        const InterfaceLanguage interface(iso);
        _reader = std::make_unique<QWidget>();
        _reader->resize(520, 800);
        _reader->show();
        QPointer<ReportPage> page = open(lineWithEverything());
        QVERIFY(QTest::qWaitForWindowExposed(_reader.get()));
        auto *description = page->findChild<QPlainTextEdit *>(QStringLiteral("reportDescription"));
        // The caret where a click or the focus puts it; the hint drawn without it.
        const QRect caret = description->cursorRect();
        description->clearFocus();
        const QImage field = description->viewport()->grab().toImage();
        const QColor base = field.pixelColor(field.width() / 2, field.height() - 2);
        const QRect ink = inkBounds(field, base, field.rect());
        QVERIFY(!ink.isEmpty());
        const bool rightToLeft = Language::fromJson(iso).textDirection() == Qt::RightToLeft;
        QCOMPARE(caret.center().x() > field.width() / 2, rightToLeft);
        const int gap = rightToLeft ? caret.left() - ink.right() - 1 : ink.left() - caret.right() - 1;
        QVERIFY2(gap >= 1, qPrintable(QStringLiteral("caret %1-%2, hint's ink %3-%4")
                                          .arg(caret.left()).arg(caret.right()).arg(ink.left()).arg(ink.right())));
    }

    void pageFollowsTheReaderSize()
    {
        ReportPage *page = open(lineWithEverything());
        _reader->resize(500, 400);
        QCOMPARE(page->geometry(), QRect(0, 0, 500, 400));
    }
};

QTEST_MAIN(TestReportPage)
#include "tst_report_page.moc"

// Links into the reader: every link form, the refusals, the launch link and later
// links, and the shareable links built for books, sections and lines.

#include "common/coro_test.h"
#include "common/diagnostic_categories.h"

#include "enums/errors.h"
#include "platform/deep_link_source.h"
#include "platform/diagnostics.h"
#include "platform/navigation.h"
#include "services/deep_linking_service.h"

#include <QTest>

namespace {

// Records the routes pushed; the current route is the last one pushed.
class RecordingNavigation final : public Navigation
{
public:
    // Records the route and makes it current, as a real push would, so
    // currentRouteIsNotOpenedAgain can compare against it.
    bool pushNamed(const QString &name) override
    {
        pushed << name;
        current = name;
        return true;
    }
    // Replaces the current route without adding to pushed.
    bool offAllNamed(const QString &name) override
    {
        current = name;
        return true;
    }
    // The remaining calls do nothing; no test here reads them.
    void back() override {}
    QString currentRouteName() const override { return current; }
    void showSnackbar(const QString &, const QString &) override {}

    QStringList pushed;
    // Starts at the root route.
    QString current = QStringLiteral("/");
};

// Turns an optional into a QVariant that is invalid when empty, the form toMap gives absent
// fields.
QVariant orNull(const std::optional<qint64> &v) { return v ? QVariant(*v) : QVariant(); }
QVariant orNull(const std::optional<QString> &v) { return v ? QVariant(*v) : QVariant(); }

}

class TestDeepLinkingService : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void linksOpenTheirReaderRoute_data();
    void linksOpenTheirReaderRoute();
    void linksThatAreNotReaderLinksOpenNothing_data();
    void linksThatAreNotReaderLinksOpenNothing();

    void parsedLinks_data();
    void parsedLinks();

    void currentRouteIsNotOpenedAgain();
    void withoutNavigatorNothingOpens();
    void launchLinkAndLaterLinksEachOpenOnce();
    void disposeEndsLaterLinks();

    void generatedPaths_data();
    void generatedPaths();
    void generatingWithoutIdFails();
    void fullLinksOpenWhereTheyPoint();

private:
    // A reference to one shared service, so a subscription left by one test carries to the next
    // unless cleanup disposes it.
    DeepLinkingService &_service = deepLinkingService();
    // Its address is what init installs as the current navigator; init reassigns the object rather
    // than replacing it.
    RecordingNavigation _navigation;
    QStringList _diagnostics;
};

void TestDeepLinkingService::init()
{
    // A fresh pushed list and the root route, at the same address.
    _navigation = RecordingNavigation();
    Navigation::setCurrent(&_navigation);
    // No launch link is left over from launchLinkAndLaterLinksEachOpenOnce.
    DeepLinkSource::instance()->setLaunchArguments({});
    _diagnostics.clear();
    enableDiagnostics({"vmk.links"});
    setDiagnosticSink([this](const QString &line) { _diagnostics << line; });
}

void TestDeepLinkingService::cleanup()
{
    // dispose drops the link subscription so later deliveries cannot reach this test's navigation;
    // the navigator pointer is cleared as well.
    _service.dispose();
    Navigation::setCurrent(nullptr);
    setDiagnosticSink({});
}

void TestDeepLinkingService::linksOpenTheirReaderRoute_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("route");
    // Every link form maps to one route shape: "/book/<id>[-<words>]/[<id>[-<words>]/]" plus at
    // most a lineID query.
    QTest::newRow("host form, book") << "vmk://book/12-psalmody/" << "/book/12-psalmody/";
    QTest::newRow("host form, book and section with line")
        << "vellumark://book/12/34-vespers/?lineID=7" << "/book/12/34-vespers/?lineID=7";
    // Without a trailing slash the route has none either.
    QTest::newRow("host form without trailing slash") << "vmk://book/12-psalmody" << "/book/12-psalmody";
    // The path form ignores the host and reads the type from the first path segment.
    QTest::newRow("path form, other host") << "vmk://open/book/12-psalmody/34-vespers/" << "/book/12-psalmody/34-vespers/";
    QTest::newRow("path form, no host") << "vellumark:/book/12/" << "/book/12/";
    QTest::newRow("web form with line") << "https://vellumark.example/book/12-psalmody/?lineID=7"
                                        << "/book/12-psalmody/?lineID=7";
    // The type segment is matched in any case and written in lower case.
    QTest::newRow("schemes and hosts in any case") << "VMK://BOOK/12/" << "/book/12/";
    // The id is printed back as a number, so 012 becomes 12.
    QTest::newRow("leading zeros") << "vmk://book/012/" << "/book/12/";
    QTest::newRow("words of several parts") << "vmk://book/12-Holy-Pascha-Week-1/34-Monday-3rd-Hour/"
                                            << "/book/12-Holy-Pascha-Week-1/34-Monday-3rd-Hour/";
    // Percent-encoded words stay encoded in the route.
    QTest::newRow("words in another script stay encoded")
        << "vmk://book/12-%D8%A7%D9%84%D9%82%D8%AF%D8%A7%D8%B3/"
        << "/book/12-%D8%A7%D9%84%D9%82%D8%AF%D8%A7%D8%B3/";
    // The words are decoded, blanks become single dashes, and the parentheses and angle brackets
    // of "<b>" are dropped, leaving "b".
    QTest::newRow("punctuation and blanks in the words are dropped")
        << "vmk://book/12-Holy%20Pascha%20(Week%201)%3Cb%3E/" << "/book/12-Holy-Pascha-Week-1b/";
    // A dash with nothing after it leaves the bare id.
    QTest::newRow("a dash and no words") << "vmk://book/12-/" << "/book/12/";
    // Only lineID is passed on, so a next key cannot steer the route elsewhere.
    QTest::newRow("other query keys are not passed on")
        << "https://vellumark.example/book/12/?utm_source=x&lineID=5&next=/settings" << "/book/12/?lineID=5";
    // The fragment is dropped the same way.
    QTest::newRow("fragment is not passed on") << "vmk://book/12/#/settings" << "/book/12/";
}

void TestDeepLinkingService::linksOpenTheirReaderRoute()
{
    QFETCH(QString, link);
    QFETCH(QString, route);
    _service.handleDeepLink(QUrl(link));
    QCOMPARE(_navigation.pushed, QStringList{route});
    // The first diagnostic echoes the received link as QUrl prints it.
    QCOMPARE(_diagnostics.first(), QStringLiteral("Received URI: ") + QUrl(link).toString());
    // The last one names the route pushed.
    QCOMPARE(_diagnostics.last(), QStringLiteral("Navigating to: ") + route);
}

void TestDeepLinkingService::linksThatAreNotReaderLinksOpenNothing_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("lastLine"); // empty: nothing after "Received URI: "
    const QString refused = QStringLiteral("Could not parse URI: ");
    // A host with no path names no book.
    QTest::newRow("no path") << "vmk://settings" << refused;
    QTest::newRow("root path only") << "vmk://book/" << refused;
    QTest::newRow("custom scheme, other first segment") << "vmk://open/settings/" << refused;
    QTest::newRow("book id not a number") << "vmk://book/psalmody/" << refused;
    // Ids must be plain decimal digits: hexadecimal, a sign, a blank and non-ASCII digits are all
    // refused.
    QTest::newRow("hexadecimal id") << "vmk://book/0x1F/" << refused;
    QTest::newRow("signed id") << "vmk://book/+12/" << refused;
    QTest::newRow("id with blanks") << "vmk://book/%2012/" << refused;
    QTest::newRow("Arabic-Indic digits") << "vmk://book/%D9%A1%D9%A2/" << refused;
    // An id this long is refused as out of range.
    QTest::newRow("id out of range") << "vmk://book/99999999999/" << refused;
    QTest::newRow("section id not a number") << "vmk://book/12/vespers/" << refused;
    // An encoded slash inside the book part is not split into segments, so the part is refused as
    // a whole rather than walked.
    QTest::newRow("encoded slashes inside a part") << "vmk://book/12%2F..%2F..%2Fsettings/" << refused;
    // A link holds at most a book and a section.
    QTest::newRow("segments beyond the section") << "vmk://book/12/34/56/" << refused;
    // An empty segment between parts is refused.
    QTest::newRow("empty part between") << "vmk://book/12//34/" << refused;
    QTest::newRow("web form without book part") << "https://vellumark.example/book/" << refused;
    // lineID must be a plain non-negative number.
    QTest::newRow("line id not a number") << "vmk://book/12/?lineID=7;DROP" << refused;
    QTest::newRow("negative line id") << "vmk://book/12/?lineID=-7" << refused;
    // Book words 5000 characters long.
    QTest::newRow("oversized") << QStringLiteral("vmk://book/12-") + QString(5000, QLatin1Char('a')) + QStringLiteral("/")
                               << refused;
    // Web links to other pages, or with "Book" capitalised, are left alone without a refusal line.
    QTest::newRow("web link of another page") << "https://vellumark.example/about/" << QString();
    QTest::newRow("web link, capitalised type") << "https://vellumark.example/Book/12/" << QString();
    // Section links are understood but have no route, and are reported on their own line.
    QTest::newRow("section link") << "vmk://section/34-vespers/" << "No reader route for a section link: ";
    QTest::newRow("section link, path form") << "vmk://open/section/34/" << "No reader route for a section link: ";
}

void TestDeepLinkingService::linksThatAreNotReaderLinksOpenNothing()
{
    QFETCH(QString, link);
    QFETCH(QString, lastLine);
    _service.handleDeepLink(QUrl(link));
    QVERIFY(_navigation.pushed.isEmpty());
    // An empty lastLine means only the "Received URI" line was logged.
    if (lastLine.isEmpty()) {
        QCOMPARE(_diagnostics.size(), 1);
    } else {
        QCOMPARE(_diagnostics.size(), 2);
        QVERIFY2(_diagnostics.last().startsWith(lastLine), qPrintable(_diagnostics.last()));
        // Diagnostic lines stay readable, however long the link.
        QVERIFY(_diagnostics.last().size() < 400);
    }
}

void TestDeepLinkingService::parsedLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QVariantMap>("expected"); // empty: not a reader link
    // parsed builds the map toMap must return: in every case here all six keys are present, with
    // absent values as invalid QVariants.
    const auto parsed = [](QString type, QVariant bookId, QVariant bookName, QVariant sectionId, QVariant sectionName,
                           QVariant lineId) {
        return QVariantMap{{"type", type},           {"bookId", bookId},           {"bookName", bookName},
                           {"sectionId", sectionId}, {"sectionName", sectionName}, {"lineId", lineId}};
    };
    const QVariant none;
    QTest::newRow("host form") << "vmk://book/12-psalmody/" << parsed("book", 12, "psalmody", none, none, none);
    QTest::newRow("host form, section and line")
        << "vellumark://book/12/34-vespers/?lineID=7" << parsed("book", 12, none, 34, "vespers", 7);
    QTest::newRow("words with dashes") << "vmk://book/12-Holy-Pascha/" << parsed("book", 12, "Holy-Pascha", none, none, none);
    QTest::newRow("decoded words") << "vmk://book/12-Holy%20Pascha/" << parsed("book", 12, "Holy Pascha", none, none, none);
    // The host x is ignored in the path form.
    QTest::newRow("path form") << "vmk://x/book/12/34/" << parsed("book", 12, none, 34, none, none);
    QTest::newRow("section host") << "vmk://section/34-vespers/" << parsed("section", none, none, 34, "vespers", none);
    QTest::newRow("section path form") << "vmk:/section/34/" << parsed("section", none, none, 34, none, none);
    QTest::newRow("web form") << "https://w.example/book/12-psalmody/?lineID=7" << parsed("book", 12, "psalmody", none, none, 7);
    // Parsing accepts any type in the web form, unlike routing.
    QTest::newRow("web form, other type") << "https://w.example/about/" << parsed("about", none, none, none, none, none);
    // Parsing is looser than routing: a non-numeric id leaves bookId empty, while the text after
    // the first dash is still taken as the name.
    QTest::newRow("id that is no number") << "vmk://book/abc-def/" << parsed("book", none, "def", none, none, none);
    // A non-numeric lineID is dropped rather than failing the parse.
    QTest::newRow("line that is no number") << "vmk://book/12/?lineID=x" << parsed("book", 12, none, none, none, none);
    // These two have no type segment, so nothing is parsed.
    QTest::newRow("no path") << "vmk://settings" << QVariantMap();
    QTest::newRow("custom scheme, no type") << "vmk://open/settings" << QVariantMap();
}

void TestDeepLinkingService::parsedLinks()
{
    QFETCH(QString, link);
    QFETCH(QVariantMap, expected);
    const std::optional<DeepLinkingService::ParsedLink> parsed = _service.parseReaderUrl(QUrl(link));
    QCOMPARE(parsed.has_value(), !expected.isEmpty());
    if (!parsed)
        return;
    const QVariantMap map = parsed->toMap();
    QCOMPARE(map.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QVariant actual = map.value(it.key());
        // Values are compared by validity first and then as strings, so 12 matches whatever
        // numeric type the map holds.
        QCOMPARE(actual.isValid(), it.value().isValid());
        if (actual.isValid())
            QCOMPARE(actual.toString(), it.value().toString());
    }
    // The struct's fields agree with the map.
    QCOMPARE(orNull(parsed->bookId), map.value("bookId"));
    QCOMPARE(orNull(parsed->sectionName), map.value("sectionName"));
}

void TestDeepLinkingService::currentRouteIsNotOpenedAgain()
{
    // A route equal to the current one is not pushed again.
    _navigation.current = QStringLiteral("/book/12-psalmody/");
    _service.handleDeepLink(QUrl(QStringLiteral("vmk://book/12-psalmody/")));
    QVERIFY(_navigation.pushed.isEmpty());
    // Adding lineID makes a different route, which is pushed.
    _service.handleDeepLink(QUrl(QStringLiteral("vmk://book/12-psalmody/?lineID=3")));
    QCOMPARE(_navigation.pushed, QStringList{"/book/12-psalmody/?lineID=3"});
}

void TestDeepLinkingService::withoutNavigatorNothingOpens()
{
    // Without a navigator the route is still worked out and logged, but nothing is pushed.
    Navigation::setCurrent(nullptr);
    _service.handleDeepLink(QUrl(QStringLiteral("vmk://book/12/")));
    QVERIFY(_navigation.pushed.isEmpty());
    QCOMPARE(_diagnostics.last(), QStringLiteral("Navigating to: /book/12/"));
}

void TestDeepLinkingService::launchLinkAndLaterLinksEachOpenOnce()
{
    // "--verbose" is not a link; the launch link is picked out from among the arguments.
    DeepLinkSource::instance()->setLaunchArguments({"--verbose", "vmk://book/12-psalmody/"});
    // Start-up runs before any navigator exists: the launch link opens nothing.
    Navigation::setCurrent(nullptr);
    // init takes DeepLinkSource as its link source and logs the launch link.
    runTask(_service.init());
    QCOMPARE(_service.linkSource, DeepLinkSource::instance());
    QVERIFY(_diagnostics.contains("Initial URI: vmk://book/12-psalmody/"));
    QVERIFY(_navigation.pushed.isEmpty());

    // The root view starts it again, now with a navigator: the launch link opens.
    Navigation::setCurrent(&_navigation);
    runTask(_service.init());
    QCOMPARE(_navigation.pushed, QStringList{"/book/12-psalmody/"});

    // Two starts, one subscription: each later link opens once.
    DeepLinkSource::instance()->deliver(QStringLiteral("vellumark://book/13/34-vespers/?lineID=2"));
    DeepLinkSource::instance()->deliver(QStringLiteral("https://vellumark.example/book/14/"));
    // The launch link opened once across both starts, and each later link once.
    QCOMPARE(_navigation.pushed, (QStringList{"/book/12-psalmody/", "/book/13/34-vespers/?lineID=2", "/book/14/"}));
}

void TestDeepLinkingService::disposeEndsLaterLinks()
{
    runTask(_service.init());
    // init leaves a live subscription.
    QVERIFY(bool(_service.linkSubscription));
    _service.dispose();
    // dispose resets it.
    QVERIFY(!_service.linkSubscription);
    DeepLinkSource::instance()->deliver(QStringLiteral("vmk://book/12/"));
    QVERIFY(_navigation.pushed.isEmpty());
    // A later start subscribes again.
    runTask(_service.init());
    DeepLinkSource::instance()->deliver(QStringLiteral("vmk://book/12/"));
    QCOMPARE(_navigation.pushed, QStringList{"/book/12/"});
}

void TestDeepLinkingService::generatedPaths_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QVariant>("bookName");
    QTest::addColumn<QVariant>("sectionId");
    QTest::addColumn<QVariant>("sectionName");
    QTest::addColumn<QVariant>("lineId");
    QTest::addColumn<QString>("path");
    const QVariant none;
    // Each name is slugged, the section is appended, and the line becomes the query.
    QTest::newRow("book, section and line")
        << 12LL << QVariant("Holy Pascha (Week 1)") << QVariant(34) << QVariant("Monday 3rd Hour") << QVariant(5)
        << "/book/12-Holy-Pascha-Week-1/34-Monday-3rd-Hour/?lineID=5";
    // No name gives the bare id.
    QTest::newRow("no name") << 12LL << none << none << none << none << "/book/12/";
    // A name of only punctuation gives the bare id, with no dash.
    QTest::newRow("only punctuation") << 12LL << QVariant("(!?) ...") << none << none << none << "/book/12/";
    // Runs of blanks become one dash, and blanks at the ends go.
    QTest::newRow("extra blanks") << 12LL << QVariant("  A   B  ") << none << none << none << "/book/12-A-B/";
    // A line without a section is still appended as the query.
    QTest::newRow("line without section") << 12LL << QVariant("x") << none << none << QVariant(5) << "/book/12-x/?lineID=5";
    // A section id without a name gives the bare section id.
    QTest::newRow("section without name") << 12LL << QVariant("x") << QVariant(34) << none << none << "/book/12-x/34/";
    // A section name without a section id is ignored.
    QTest::newRow("section name without section") << 12LL << QVariant("x") << none << QVariant("Vespers") << none
                                                  << "/book/12-x/";
    // Letters keep their case and script, and no percent-encoding is applied here.
    QTest::newRow("letters keep case and script")
        << 12LL << QVariant("القداس الإلهي") << QVariant(3) << QVariant("Ⲡⲓⲁⲅⲓⲟⲥ") << none
        << "/book/12-القداس-الإلهي/3-Ⲡⲓⲁⲅⲓⲟⲥ/";
    // Digits of any script are kept.
    QTest::newRow("numbers of any script stay") << 12LL << QVariant("المزمور ١٥١") << none << none << none
                                                << "/book/12-المزمور-١٥١/";
    // The combining mark is dropped and its base letters kept.
    QTest::newRow("combining marks go") << 12LL << QVariant("ⲛ̀ⲧⲉ") << none << none << none << "/book/12-ⲛⲧⲉ/";
    // In "-a - b-" the leading dash stays, " - " becomes one dash and the trailing dash goes,
    // giving "-a-b" after "12-".
    QTest::newRow("a leading dash stays, one trailing goes") << 12LL << QVariant("-a - b-") << none << none << none
                                                             << "/book/12--a-b/";
    // Only spaces break words: tab and newline are removed, joining the letters.
    QTest::newRow("tabs and newlines are not word breaks") << 12LL << QVariant("a\tb\nc") << none << none << none
                                                           << "/book/12-abc/";
    // Letters written as surrogate pairs are kept whole.
    QTest::newRow("letters beyond the basic plane") << 12LL << QVariant(QStringLiteral("𐌰𐌱 x")) << none << none
                                                    << none << QStringLiteral("/book/12-𐌰𐌱-x/");
}

void TestDeepLinkingService::generatedPaths()
{
    QFETCH(qint64, id);
    QFETCH(QVariant, bookName);
    QFETCH(QVariant, sectionId);
    QFETCH(QVariant, sectionName);
    QFETCH(QVariant, lineId);
    QFETCH(QString, path);
    // An invalid QVariant stands for an absent argument and becomes nullopt.
    const auto text = [](const QVariant &v) { return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt; };
    const auto number = [](const QVariant &v) { return v.isValid() ? std::optional<qint64>(v.toLongLong()) : std::nullopt; };
    QCOMPARE(_service._generateUrl(id, text(bookName), number(sectionId), text(sectionName), number(lineId)), path);
}

void TestDeepLinkingService::generatingWithoutIdFails()
{
    try {
        (void)_service._generateUrl(std::nullopt, QStringLiteral("Psalmody"));
        QFAIL("no error for a missing id");
    } catch (const ArgumentError &error) {
        // A missing id throws ArgumentError with this message.
        QCOMPARE(error.message(), QStringLiteral("ID is required"));
    }
}

void TestDeepLinkingService::fullLinksOpenWhereTheyPoint()
{
    // The base address comes from the environment, with a trailing slash.
    qputenv("VMK_WEB_BASE_ADDRESS", "https://read.vellumark.example/");
    const QString path = _service._generateUrl(12, QStringLiteral("القداس الإلهي"), 34, QStringLiteral("Vespers"), 7);
    const QString full = _service.getFullUrl(path);
    // The base's trailing slash and the path's leading slash are not doubled.
    QCOMPARE(full, QStringLiteral("https://read.vellumark.example") + path);
    // Unset so the address does not reach later tests.
    qunsetenv("VMK_WEB_BASE_ADDRESS");

    // What one reader copies, another opens at the same book, section and line.
    _service.handleDeepLink(QUrl(full));
    QCOMPARE(_navigation.pushed.size(), 1);
    // The route keeps non-Latin words percent-encoded, so it is decoded before being compared with
    // the generated path.
    QCOMPARE(QUrl::fromPercentEncoding(_navigation.pushed.first().toUtf8()), path);
}

QTEST_GUILESS_MAIN(TestDeepLinkingService)
#include "tst_deep_linking_service.moc"

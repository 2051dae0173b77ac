/*
 * Turns incoming links into reader routes. The source's initial link and each later one go through
 * handleDeepLink, which parses the URL into a ParsedLink, rebuilds a normalized
 * "/book/<id>[-slug][/<id>[-slug]][/][?lineID=n]" route from the same path segments, and pushes it
 * on the current navigator. Custom-scheme links may carry the type as host or as first path
 * segment; other links carry it as first segment. _generateUrl and getFullUrl go the other way,
 * building shareable paths and full addresses from ids and names.
 */
#include "services/deep_linking_service.h"

#include "enums/errors.h"
#include "platform/build_settings.h"
#include "platform/deep_link_source.h"
#include "platform/diagnostics.h"
#include "platform/navigation.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace {

const QString kBook = QStringLiteral("book");
const QString kSection = QStringLiteral("section");
const QString kLineId = QStringLiteral("lineID");

// Enough of an oversized link to recognise it in a diagnostic line.
QString shown(const QUrl &link)
{
    const QString text = link.toString();
    if (text.size() <= DeepLinkingService::maxLinkLength)
        return text;
    // A link within the limit is shown whole; a longer one is cut to its first 200 characters
    // followed by its total length.
    return text.left(200) + QStringLiteral("… (%1 characters)").arg(text.size());
}

// ASCII digits only: no sign, no blanks, no other digit sets, no hexadecimal.
std::optional<qint64> decimalId(const QString &text)
{
    // At most 10 digits keeps value * 10 far inside qint64 before the maxId check; leading zeros
    // are accepted, so "007" gives 7.
    if (text.isEmpty() || text.size() > 10)
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    if (value > DeepLinkingService::maxId)
        return std::nullopt;
    return value;
}

// The path's segments, each percent-decoded after the split, so an encoded "/"
// stays inside its segment. A trailing "/" gives an empty last segment; the
// path "/" alone has none.
QStringList pathSegments(const QUrl &link)
{
    // The encoded form keeps "%2F" intact through the split: "/book/a%2Fb" gives ["book", "a/b"].
    QString path = link.path(QUrl::FullyEncoded);
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    if (path.isEmpty())
        return {};
    QStringList segments = path.split(QLatin1Char('/'));
    for (QString &segment : segments)
        segment = QUrl::fromPercentEncoding(segment.toUtf8());
    return segments;
}

struct SlugPart
{
    std::optional<qint64> id;
    std::optional<QString> name;
};

SlugPart slugPart(const QString &part)
{
    // Only the first dash splits: "12-my-book" gives id 12 and name "my-book"; "12" gives an id
    // and no name; "12-" an empty name; "x-3" no id.
    const qsizetype dash = part.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return {decimalId(part), std::nullopt};
    return {decimalId(part.left(dash)), part.mid(dash + 1)};
}

bool isCustomHost(const QString &host)
{
    return host == kBook || host == kSection;
}

}

QVariantMap DeepLinkingService::ParsedLink::toMap() const
{
    // Absent optionals become invalid QVariants, so a reader of the map can tell a missing field
    // from 0 or an empty string.
    const auto value = [](const auto &field) { return field ? QVariant::fromValue(*field) : QVariant(); };
    return {
        {QStringLiteral("type"), type},
        {QStringLiteral("bookId"), value(bookId)},
        {QStringLiteral("bookName"), value(bookName)},
        {QStringLiteral("sectionId"), value(sectionId)},
        {QStringLiteral("sectionName"), value(sectionName)},
        {QStringLiteral("lineId"), value(lineId)},
    };
}

DeepLinkingService &DeepLinkingService::instance()
{
    // Function-local static: built on first call and shared by every caller, deepLinkingService()
    // included.
    static DeepLinkingService service;
    return service;
}

DeepLinkingService &deepLinkingService()
{
    return DeepLinkingService::instance();
}

QCoro::Task<void> DeepLinkingService::init()
{
    // Errors from taking the link source are logged, never thrown, so awaiting init() does not
    // fail.
    try {
        _takeLinkSource();
    } catch (const std::exception &error) {
        diagnostic(vmkLinks(), QStringLiteral("Failed to initialize deep linking: ") + QString::fromUtf8(error.what()));
    } catch (...) {
        diagnostic(vmkLinks(), QStringLiteral("Failed to initialize deep linking: unknown error"));
    }
    co_return;
}

void DeepLinkingService::_takeLinkSource()
{
    linkSource = DeepLinkSource::instance();
    // The launch link is handled before the subscription exists; the check below keeps a repeated
    // init() from connecting a second handler.
    if (const std::optional<QUrl> initial = linkSource->initialLink()) {
        diagnostic(vmkLinks(), QStringLiteral("Initial URI: ") + shown(*initial));
        handleDeepLink(*initial);
    }
    if (!linkSubscription) {
        // With linkSource as the context object, the connection ends when the source is destroyed.
        linkSubscription = QObject::connect(linkSource, &DeepLinkSource::linkReceived, linkSource,
                                            [this](const QUrl &link) { handleDeepLink(link); });
    }
}

void DeepLinkingService::dispose()
{
    if (linkSubscription)
        QObject::disconnect(linkSubscription);
    // Cleared so that a later init() connects again.
    linkSubscription = {};
}

void DeepLinkingService::handleDeepLink(const QUrl &link)
{
    // Called from the link source's signal: nothing may escape into the event loop.
    try {
        diagnostic(vmkLinks(), QStringLiteral("Received URI: ") + shown(link));
        // A link over maxLinkLength is never parsed, only logged in its shortened form.
        const bool readable = link.isValid() && link.toString().size() <= maxLinkLength;
        const std::optional<ParsedLink> parsed = readable ? parseReaderUrl(link) : std::nullopt;
        if (!parsed) {
            diagnostic(vmkLinks(), QStringLiteral("Could not parse URI: ") + shown(link));
            return;
        }
        if (parsed->type == kSection) {
            // A section alone names no book, and the reader opens books.
            diagnostic(vmkLinks(), QStringLiteral("No reader route for a section link: ") + shown(link));
            return;
        }
        // Types other than book and section come only from a non-custom link's first segment, and
        // are dropped without a log line.
        if (parsed->type != kBook)
            return;
        const std::optional<QString> route = _readerRoute(link, *parsed);
        if (!route) {
            diagnostic(vmkLinks(), QStringLiteral("Could not parse URI: ") + shown(link));
            return;
        }
        diagnostic(vmkLinks(), QStringLiteral("Navigating to: ") + *route);
        Navigation *navigation = Navigation::current();
        // Without a navigator the link is dropped; a link to the route already shown pushes no
        // second copy of it.
        if (!navigation || navigation->currentRouteName() == *route)
            return;
        navigation->pushNamed(*route);
    } catch (const std::exception &error) {
        diagnostic(vmkLinks(), QStringLiteral("Could not handle URI: ") + QString::fromUtf8(error.what()));
    }
}

std::optional<DeepLinkingService::ParsedLink> DeepLinkingService::parseReaderUrl(const QUrl &link) const
{
    const QStringList segments = pathSegments(link);
    if (segments.isEmpty())
        return std::nullopt;

    // Scheme and host are compared lower-cased, but path segments are not: a first segment "Book"
    // is not the book type.
    const bool custom = schemes.contains(link.scheme().toLower());
    const QString host = link.host().toLower();
    ParsedLink parsed;
    // Where the book's part stands; the section's follows it.
    qsizetype first = 1;
    // A custom link whose host is "book" has its book at segment 0 (path "/12-x/3-y" gives
    // ["12-x", "3-y"]); any other link has the type at segment 0 and the book at 1.
    if (custom && isCustomHost(host)) {
        parsed.type = host;
        first = 0;
    } else if (custom) {
        if (!isCustomHost(segments.first()))
            return std::nullopt;
        parsed.type = segments.first();
    } else {
        // Any first segment is taken as the type here; handleDeepLink acts only on book.
        parsed.type = segments.first();
    }

    if (parsed.type == kBook) {
        if (segments.size() > first) {
            const SlugPart book = slugPart(segments.at(first));
            parsed.bookId = book.id;
            parsed.bookName = book.name;
        }
        if (segments.size() > first + 1) {
            const SlugPart section = slugPart(segments.at(first + 1));
            parsed.sectionId = section.id;
            parsed.sectionName = section.name;
        }
    } else if (parsed.type == kSection && segments.size() > first) {
        const SlugPart section = slugPart(segments.at(first));
        parsed.sectionId = section.id;
        parsed.sectionName = section.name;
    }

    const QUrlQuery query(link);
    // A lineID present but not a decimal id leaves lineId empty, and _readerRoute then rejects the
    // link.
    if (query.hasQueryItem(kLineId))
        parsed.lineId = decimalId(query.queryItemValue(kLineId, QUrl::FullyDecoded));
    return parsed;
}

std::optional<QString> DeepLinkingService::_readerRoute(const QUrl &link, const ParsedLink &parsed) const
{
    // Split again to see the trailing empty segment, which ParsedLink does not keep.
    QStringList parts = pathSegments(link);
    const bool custom = schemes.contains(link.scheme().toLower());
    // parseReaderUrl has already returned a value for this link, so parts holds at least one
    // segment here.
    if (!(custom && isCustomHost(link.host().toLower())))
        parts.removeFirst(); // the "book" segment of the path and web forms
    const bool trailingSlash = !parts.isEmpty() && parts.last().isEmpty();
    // "/book/12-x//3-y" gives ["12-x", "", "3-y"]: the last is not empty, three parts remain,
    // rejected. "/book//3" gives ["", "3"], whose first part has no id.
    if (trailingSlash)
        parts.removeLast();
    // A book, and at most a section in it; nothing empty between them.
    if (parts.isEmpty() || parts.size() > 2)
        return std::nullopt;

    QString route = QStringLiteral("/book");
    for (const QString &part : std::as_const(parts)) {
        const SlugPart slug = slugPart(part);
        if (!slug.id)
            return std::nullopt;
        route += QLatin1Char('/') + QString::number(*slug.id);
        // Names are slugged again and percent-encoded: "12-Grüne Zeit" becomes
        // "12-Gr%C3%BCne-Zeit"; a name that slugs to nothing leaves the bare id.
        const QString words = slug.name ? slugOf(*slug.name) : QString();
        if (!words.isEmpty())
            route += QLatin1Char('-') + QString::fromLatin1(QUrl::toPercentEncoding(words));
    }
    // The trailing slash is kept, so "/book/12-x/" and "/book/12-x" give different routes.
    if (trailingSlash)
        route += QLatin1Char('/');

    // Only the line reaches the reader; a line that is not an id spoils the link.
    if (QUrlQuery(link).hasQueryItem(kLineId)) {
        if (!parsed.lineId)
            return std::nullopt;
        // The line is written from the parsed number, so "lineID=007" becomes "lineID=7"; every
        // other query item is dropped.
        route += QLatin1Char('?') + kLineId + QLatin1Char('=') + QString::number(*parsed.lineId);
    }
    return route;
}

QString DeepLinkingService::_generateUrl(std::optional<qint64> id, const std::optional<QString> &bookName,
                                         std::optional<qint64> sectionId, const std::optional<QString> &sectionName,
                                         std::optional<qint64> lineId) const
{
    // Without an id there is no book path to build, so it throws ArgumentError.
    if (!id)
        throw ArgumentError(QStringLiteral("ID is required"));
    QString path = QStringLiteral("/book/") + QString::number(*id);
    if (bookName) {
        if (const QString slug = slugOf(*bookName); !slug.isEmpty())
            path += QLatin1Char('-') + slug;
    }
    path += QLatin1Char('/');
    if (sectionId) {
        path += QString::number(*sectionId);
        if (sectionName) {
            if (const QString slug = slugOf(*sectionName); !slug.isEmpty())
                path += QLatin1Char('-') + slug;
        }
        path += QLatin1Char('/');
    }
    if (lineId)
        path += QLatin1Char('?') + kLineId + QLatin1Char('=') + QString::number(*lineId);
    return path;
}

QString DeepLinkingService::getFullUrl(const QString &path) const
{
    QString base = BuildSettings::webBaseAddress();
    // Every trailing "/" is stripped, so the path's own leading "/" is the single separator.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + path;
}

QString DeepLinkingService::slugOf(const QString &name)
{
    // \p{L} and \p{N} keep letters and digits of any script, so non-ASCII names keep their
    // letters.
    static const QRegularExpression outsideSlug(QStringLiteral("[^\\p{L}\\p{N}-]"));
    static const QRegularExpression dashRun(QStringLiteral("-{2,}"));
    QString slug = name.trimmed();
    // Only spaces become dashes; tabs and other blanks are removed by outsideSlug. "Hello, World!"
    // gives "Hello-World"; "A - B" gives "A---B", collapsed to "A-B".
    slug.replace(QLatin1Char(' '), QLatin1Char('-'));
    slug.remove(outsideSlug);
    slug.replace(dashRun, QStringLiteral("-"));
    // Runs are collapsed first, so at most one trailing dash remains: "Book -" gives "Book--",
    // then "Book-", then "Book". A leading dash stays.
    if (slug.endsWith(QLatin1Char('-')))
        slug.chop(1);
    return slug;
}

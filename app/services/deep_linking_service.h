#pragma once

#include <qcorotask.h>

#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <optional>

class DeepLinkSource;

// Opens the reader from links that come from outside (the link the program was
// started with and links handed over while it runs) and builds the shareable
// links of books, sections and lines. Both use one form, that of the reader's
// routes: /book/<id>-<words>/<id>-<words>/?lineID=<n>.
//
// Only reader routes are ever navigated to, rebuilt from the parsed ids and
// sanitised words, never from the link's text as it came in.
class DeepLinkingService final
{
public:
    // What a link says, once read.
    struct ParsedLink
    {
        QString type;
        std::optional<qint64> bookId;
        std::optional<QString> bookName;
        std::optional<qint64> sectionId;
        std::optional<QString> sectionName;
        std::optional<qint64> lineId;

        // "type", "bookId", "bookName", "sectionId", "sectionName", "lineId";
        // a null value for each absent one.
        QVariantMap toMap() const;
        friend bool operator==(const ParsedLink &, const ParsedLink &) = default;
    };

    // Links longer than this are not ours and are refused unread.
    static constexpr qsizetype maxLinkLength = 2048;
    // Ids are decimal and at most this large (no id of the catalogue comes near).
    static constexpr qint64 maxId = 2147483647;

    static DeepLinkingService &instance();

    // The two custom schemes, "vmk" then "vellumark".
    const QStringList schemes{QStringLiteral("vmk"), QStringLiteral("vellumark")};
    DeepLinkSource *linkSource = nullptr;
    QMetaObject::Connection linkSubscription;

    // Handles the launch link and subscribes once to later links. Never fails:
    // a failure of the link source is written as a diagnostic line.
    [[nodiscard]] QCoro::Task<void> init();
    // Opens the reader at the link, or writes why not. Navigates only while a
    // navigator exists, and never to the route that is already current.
    void handleDeepLink(const QUrl &link);
    // None when the link is not a reader link (no path, no type).
    std::optional<ParsedLink> parseReaderUrl(const QUrl &link) const;
    // The link path of a book, and optionally a section and a line in it. A
    // missing id fails with ArgumentError("ID is required").
    QString _generateUrl(std::optional<qint64> id, const std::optional<QString> &bookName,
                         std::optional<qint64> sectionId = std::nullopt,
                         const std::optional<QString> &sectionName = std::nullopt,
                         std::optional<qint64> lineId = std::nullopt) const;
    // The web edition's base address followed by the path.
    QString getFullUrl(const QString &path) const;
    // Ends the subscription to later links.
    void dispose();

    // The words of a name as a link carries them: letters, numbers and single
    // "-" between words; empty when nothing of the name is left.
    static QString slugOf(const QString &name);

private:
    DeepLinkingService() = default;
    DeepLinkingService(const DeepLinkingService &) = delete;
    DeepLinkingService &operator=(const DeepLinkingService &) = delete;

    void _takeLinkSource();
    // The reader route a parsed link opens, or none when it names no book
    // properly or carries anything a reader route does not take.
    std::optional<QString> _readerRoute(const QUrl &link, const ParsedLink &parsed) const;
};

// The one service of the process.
DeepLinkingService &deepLinkingService();

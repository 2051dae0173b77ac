#pragma once

#include "database/row_records.g.h"
#include "enums/role.h"
#include "models/season.h"
#include "models/shared_record.h"
#include "models/ui_section.h"

#include <QDateTime>
#include <QJsonObject>
#include <QPointer>
#include <QString>

#include <optional>

class BookReaderController;

// One line of a book: who says it, its section, its chapter and verse when it is
// a Bible line, and the response row that holds its text in every language.
// A plain value; the reader keeps its lines for one visit. The section and the
// response are shared, never changed, records: copying a line copies two
// handles, not its texts, so the reader's row lists stay small however often
// they are rebuilt.
class BookLine final
{
public:
    // The fields a caller names, besides the response and the role.
    struct Named
    {
        std::optional<qint64> lineId{};
        std::optional<qint64> chapter{};
        std::optional<qint64> verse{};
        std::optional<Season> season{};
        SharedRecord<UISection> section{};
        std::optional<QString> citationRange{};
    };

    // Also finds the reader's controller, registering one when none is (the
    // settings preview builds lines outside the reader): the "-t" columns need
    // its transliterated languages. Build lines on the UI thread.
    explicit BookLine(SharedRecord<Response> response = std::nullopt, std::optional<Role> role = std::nullopt);
    BookLine(SharedRecord<Response> response, std::optional<Role> role, Named named);
    // With the controller given rather than looked up: the container may only be
    // asked on the UI thread, and lines of a long book are made elsewhere.
    BookLine(SharedRecord<Response> response, std::optional<Role> role, Named named,
             QPointer<BookReaderController> controller);

    // The text in the language of that key: absent when the line has no such
    // text or only the empty text; the Latin transliteration for "arabic-t" and
    // "coptic-t" (a citation keeps its range in the digits of the verse prefix,
    // see citationRange); "language not supported" for a key outside the table.
    std::optional<QString> getLocalizedResponse(const QString &langKey) const;
    // The "chapter:verse " prefix of a Bible line in that language's digits
    // (Coptic numerals for "coptic", verse first for "arabic"); absent without a
    // verse.
    std::optional<QString> getVerseString(const QString &langKey) const;
    // A number in Coptic numerals, as the verse prefixes write it, or in plain
    // digits when it is too large to write so: a damaged row still shows.
    static QString copticNumber(qint64 value);
    // The two above for a line's parts, without the line: a text of the key's
    // column (its transliteration through the controller for a "-t" key) and
    // the prefix of a chapter and verse.
    static std::optional<QString> localizedText(const std::optional<QString> &text, const QString &langKey,
                                                const BookReaderController *controller,
                                                const std::optional<QString> &citationRange = std::nullopt);
    static std::optional<QString> verseText(std::optional<qint64> chapter, std::optional<qint64> verse,
                                            const QString &langKey);
    // "line_id", "role" (the stored index), "season", "section", "response" and
    // "updated_at"; absent values are null.
    QJsonObject toJson() const;

    std::optional<qint64> lineId;
    std::optional<Role> role;
    std::optional<Season> season;
    SharedRecord<UISection> section;
    SharedRecord<Response> response;
    std::optional<qint64> chapter;
    std::optional<qint64> verse;
    // Never set by the app; kept so a line's JSON form has its place.
    std::optional<QDateTime> updatedAt;
    // Only on the citation row of an embedded reading: its chapter and verse
    // range in the digits of the verse prefix ("1:1-6"). The texts write the
    // range in each language's own numbers, and transliterating Coptic numerals
    // would spell them as letters, so a transliterated column shows the
    // transliterated name followed by this range.
    std::optional<QString> citationRange;
    // Guarded: the controller goes with the reader's route, a line may outlive it.
    QPointer<BookReaderController> bookReaderController;
};

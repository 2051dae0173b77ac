#pragma once

#include "enums/lectionary.h"
#include "models/bible_reference.h"

#include <QString>

#include <optional>

class QJsonObject;

// The reading directive a response may carry: a reading of the lectionary ("kata") or
// a fixed Bible range ("import_bible"). The reader fills in lectionary and
// bibleReference while it resolves the reading, so the fields stay writable.
class ReadingReference final
{
public:
    std::optional<QString> type;
    std::optional<Lectionary> lectionary;
    std::optional<QString> date;
    std::optional<int> readingType;
    std::optional<int> readingTime;
    std::optional<BibleReference> bibleReference;

    // One element of the response's bible_reference array. An entry of the wrong kind
    // throws FormatError; a "kataType" outside the lectionary kinds throws RangeError.
    static ReadingReference fromJson(const QJsonObject &map);
};

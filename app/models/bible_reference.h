#pragma once

class QJsonObject;

// A range of Bible verses: a book of the Bible with its first and last chapter and verse.
class BibleReference final
{
public:
    int bibleBookId = 0;
    int startChapter = 0;
    int endChapter = 0;
    int startVerse = 0;
    int endVerse = 0;

    // The object under "import_bible": every value is a JSON string of decimal digits,
    // a missing or null one counts as "0". Anything else throws FormatError.
    static BibleReference fromJson(const QJsonObject &map);

    bool operator==(const BibleReference &) const = default;
};

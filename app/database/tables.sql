-- The content database, schema version 9, and the named queries read from it.
-- The build turns this file into the table objects, row records, row mappers and
-- query functions (cmake/generators/gen_database.py); nothing else declares them.
--
-- Annotations (comment lines starting with "-- @"):
--   @table-order  the order in which tables are created and cleared
--   @record       the row record type of the table that follows
--   @object       its table object type
--   @alias        the alias the queries give that table (informational)
--   @no-alias     the table object has no aliased form
--   @extensible   the record may be extended by a UI type
--   trailing "-- @field name" on a column overrides the mechanical camel-case field name
-- DATETIME marks a date-time column: stored as INTEGER whole seconds since 1970 UTC.
--
-- Named queries: "name: SELECT ...;", each preceded by
--   @params   the names of ?1, ?2, ... (integers; absent binds NULL)
--   @result   Table record (e.g. BookData), "integer <column>", or "<RecordName>: col, col, ..."
--             listing the result columns the record keeps, in field order

-- @table-order book, internal_readings, updates, internal_days, responses, section, subsection, internal_sundays, book_contents

-- @record BookData
-- @object Book
-- @alias b
-- @extensible
CREATE TABLE IF NOT EXISTS "book" (
    "id" INTEGER PRIMARY KEY,
    "table" TEXT,
    "lines" INTEGER,
    "english" TEXT,
    "arabic" TEXT,
    "german" TEXT,
    "french" TEXT,
    "dutch" TEXT,
    "spanish" TEXT,
    "italian" TEXT,
    "turkish" TEXT,
    "simplified_chinese" TEXT,
    "traditional_chinese" TEXT,
    "portuguese" TEXT,
    "urdu" TEXT,
    "indonesian" TEXT,
    "thai" TEXT,
    "description_english" TEXT,
    "description_arabic" TEXT,
    "description_german" TEXT,
    "description_french" TEXT,
    "description_dutch" TEXT,
    "description_spanish" TEXT,
    "description_italian" TEXT,
    "description_turkish" TEXT,
    "description_simplified_chinese" TEXT,
    "description_traditional_chinese" TEXT,
    "description_portuguese" TEXT,
    "description_urdu" TEXT,
    "description_indonesian" TEXT,
    "description_thai" TEXT,
    "price" REAL,
    "released" INTEGER,
    "updated_at" DATETIME
);

-- @record BookContent
-- @object BookContents
-- @alias bc
CREATE TABLE IF NOT EXISTS "book_contents" (
    "book_id" INTEGER,
    "line_id" INTEGER,
    "response_id" INTEGER,
    "role" INTEGER,
    "season" INTEGER,
    "section" INTEGER,
    "subsection" INTEGER DEFAULT 0,
    "chapter" INTEGER,
    "verse" INTEGER,
    "updated_at" DATETIME,
    PRIMARY KEY("book_id", "line_id")
);

-- @record Response
-- @object Responses
-- @alias r
CREATE TABLE IF NOT EXISTS "responses" (
    "response_id" INTEGER PRIMARY KEY,
    "english" TEXT,
    "arabic" TEXT,
    "coptic" TEXT,
    "german" TEXT,
    "french" TEXT,
    "dutch" TEXT,
    "spanish" TEXT,
    "italian" TEXT,
    "turkish" TEXT,
    "simplified_chinese" TEXT,
    "traditional_chinese" TEXT,
    "portuguese" TEXT,
    "urdu" TEXT,
    "indonesian" TEXT,
    "thai" TEXT,
    "bible_reference" TEXT,
    "updated_at" DATETIME
);

-- @record SectionData
-- @object Section
-- @alias s
-- @extensible
CREATE TABLE IF NOT EXISTS "section" (
    "id" INTEGER PRIMARY KEY,
    "english" TEXT,
    "arabic" TEXT,
    "coptic" TEXT,
    "german" TEXT,
    "french" TEXT,
    "dutch" TEXT,
    "spanish" TEXT,
    "italian" TEXT,
    "turkish" TEXT,
    "simplified_chinese" TEXT,
    "traditional_chinese" TEXT,
    "portuguese" TEXT,
    "urdu" TEXT,
    "indonesian" TEXT,
    "thai" TEXT,
    "is_collapsed" INTEGER,
    "updated_at" DATETIME
);

-- @record SubsectionData
-- @object Subsection
-- @alias s
CREATE TABLE IF NOT EXISTS "subsection" (
    "id" INTEGER PRIMARY KEY,
    "english" TEXT,
    "arabic" TEXT,
    "coptic" TEXT,
    "german" TEXT,
    "french" TEXT,
    "dutch" TEXT,
    "spanish" TEXT,
    "italian" TEXT,
    "turkish" TEXT,
    "simplified_chinese" TEXT,
    "traditional_chinese" TEXT,
    "portuguese" TEXT,
    "urdu" TEXT,
    "indonesian" TEXT,
    "thai" TEXT,
    "updated_at" DATETIME
);

-- @record InternalDay
-- @object InternalDays
-- @alias d
CREATE TABLE IF NOT EXISTS "internal_days" (
    "_id" INTEGER PRIMARY KEY,
    "MonthID" INTEGER,
    "Day" INTEGER,
    "FromMonth" INTEGER,
    "FromDay" INTEGER,
    "VerseOfTheDay" TEXT,
    "Comment" TEXT,
    "DayName" TEXT,
    "PictureFile" TEXT,
    "PictureSaintName" TEXT,
    "updated_at" DATETIME
);

-- @record InternalReading
-- @object InternalReadings
-- @alias r
CREATE TABLE IF NOT EXISTS "internal_readings" (
    "id" INTEGER PRIMARY KEY,
    "KataType" INTEGER,
    "DayID" INTEGER,
    "ReadingTime" INTEGER,
    "Order1" INTEGER,
    "ReadingType" INTEGER,
    "BookID" INTEGER,
    "StartChapter" INTEGER,
    "StartVerse" INTEGER,
    "EndChapter" INTEGER,
    "EndVerse" INTEGER,
    "StartSkipWords" INTEGER,
    "EndSkipWords" INTEGER,
    "updated_at" DATETIME
);

-- @record InternalSunday
-- @object InternalSundays
-- @alias s
CREATE TABLE IF NOT EXISTS "internal_sundays" (
    "_id" INTEGER PRIMARY KEY,
    "DayName" TEXT,
    "VerseOfTheDay" TEXT,
    "Comment" TEXT,
    "Month" INTEGER,
    "Week" INTEGER,
    "Sound" TEXT,
    "Image" TEXT,
    "updated_at" DATETIME
);

-- @record Update
-- @object Updates
-- @no-alias
CREATE TABLE IF NOT EXISTS "updates" (
    "id" INTEGER PRIMARY KEY,
    "book" TEXT
);

-- Named queries

-- @result BookData
getAllBooks: SELECT * FROM book;

-- @result BookData
getAllReleasedBooks: SELECT * FROM book WHERE released >= 1;

-- @result integer count
getBookCount: SELECT COUNT(*) AS count FROM book;

-- @result integer _c0
getDayReadingsCount: SELECT COUNT(*) AS _c0 FROM internal_days;

-- @params month, day
-- @result GetDayReadingsByMonthResult: _id, FromMonth, FromDay
getDayReadingsByMonth: SELECT _id, MonthID, Day, FromMonth, FromDay FROM internal_days WHERE MonthID = ?1 AND Day = ?2;

-- @params month, week
-- @result GetSundayReadingsByMonthResult: _id
getSundayReadingsByMonth: SELECT _id, Month, Week FROM internal_sundays WHERE Month = ?1 AND Week = ?2;

-- @params dayId, kataType, readingTime, readingType
-- @result GetReadingsByBibleReferenceResult: BookID, StartChapter, StartVerse, EndChapter, EndVerse
getReadingsByBibleReference: SELECT DISTINCT ReadingTime, Order1, ReadingType, BookID, StartChapter, StartVerse, EndChapter, EndVerse, StartSkipWords, EndSkipWords FROM internal_readings WHERE DayID = ?1 AND KataType = ?2 AND ReadingTime = ?3 AND ReadingType = ?4;

-- Verses of a reading in the Bible (book 18): from ?2:?4 through ?3:?5, every verse of
-- the chapters in between included. A line needs both a chapter and a verse, and every
-- bound must be given: without the IS NOT NULL tests the middle-chapter branch would
-- still select whole chapters when a verse bound is absent.
-- @params section, startChapter, endChapter, startVerse, endVerse
-- @result GetResponsesByBibleReferenceResult: response_id, chapter, verse, updated_at, english, arabic, coptic, german, french, dutch, spanish, italian, turkish, simplified_chinese, traditional_chinese, portuguese, urdu, indonesian, thai, bible_reference
getResponsesByBibleReference: SELECT * FROM book_contents AS b JOIN responses AS r ON b.book_id = 18 AND r.response_id = b.response_id WHERE b.section = ?1 AND (
    b.chapter IS NOT NULL AND b.verse IS NOT NULL
    AND ?2 IS NOT NULL AND ?3 IS NOT NULL AND ?4 IS NOT NULL AND ?5 IS NOT NULL
    AND ((?2 = ?3 AND b.chapter = ?2 AND b.verse >= ?4 AND b.verse <= ?5)
        OR (?2 < ?3 AND ((b.chapter = ?2 AND b.verse >= ?4)
                         OR (b.chapter > ?2 AND b.chapter < ?3)
                         OR (b.chapter = ?3 AND b.verse <= ?5)))));

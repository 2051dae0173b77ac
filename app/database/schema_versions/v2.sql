-- The content database as schema version 2 leaves it, in the column order of an
-- upgraded file (an added column comes last). The upgrade steps take the definition
-- of every column they add from here.

CREATE TABLE IF NOT EXISTS "books" (
    "id" INTEGER PRIMARY KEY,
    "table" TEXT,
    "lines" INTEGER,
    "english" TEXT,
    "arabic" TEXT,
    "german" TEXT,
    "french" TEXT,
    "description_english" TEXT,
    "description_arabic" TEXT,
    "description_german" TEXT,
    "description_french" TEXT,
    "price" REAL,
    "released" INTEGER,
    "date_updated" DATETIME
);

CREATE TABLE IF NOT EXISTS "sections" (
    "id" INTEGER PRIMARY KEY,
    "english" TEXT,
    "arabic" TEXT,
    "coptic" TEXT,
    "german" TEXT,
    "french" TEXT,
    "last_updated" DATETIME
);

CREATE TABLE IF NOT EXISTS "subsection" (
    "id" INTEGER PRIMARY KEY,
    "english" TEXT,
    "arabic" TEXT,
    "coptic" TEXT,
    "german" TEXT,
    "french" TEXT,
    "last_updated" DATETIME
);

CREATE TABLE IF NOT EXISTS "responses" (
    "response_id" INTEGER PRIMARY KEY,
    "english" TEXT,
    "arabic" TEXT,
    "coptic" TEXT,
    "german" TEXT,
    "french" TEXT,
    "last_updated" DATETIME,
    "bible_reference" TEXT
);

CREATE TABLE IF NOT EXISTS "bible" (
    "line_id" INTEGER PRIMARY KEY,
    "response_id" INTEGER,
    "role" INTEGER,
    "season" INTEGER,
    "section" INTEGER,
    "subsection" INTEGER DEFAULT 0,
    "chapter" INTEGER,
    "verse" INTEGER
);

CREATE TABLE IF NOT EXISTS "internal_readings" (
    "_id" INTEGER PRIMARY KEY,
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
    "EndSkipWords" INTEGER
);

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
    "PictureSaintName" TEXT
);

CREATE TABLE IF NOT EXISTS "internal_sundays" (
    "_id" INTEGER PRIMARY KEY,
    "DayName" TEXT,
    "VerseOfTheDay" TEXT,
    "Comment" TEXT,
    "Month" INTEGER,
    "Week" INTEGER,
    "Sound" TEXT,
    "Image" TEXT
);

CREATE TABLE IF NOT EXISTS "updates" (
    "id" INTEGER PRIMARY KEY,
    "book" TEXT
);

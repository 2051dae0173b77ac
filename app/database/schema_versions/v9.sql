-- The content database as schema version 9 leaves it, in the column order of an
-- upgraded file (an added column comes last). The upgrade steps take the definition
-- of every column they add from here.

CREATE TABLE IF NOT EXISTS "book" (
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
    "updated_at" DATETIME,
    "dutch" TEXT,
    "description_dutch" TEXT,
    "spanish" TEXT,
    "description_spanish" TEXT,
    "italian" TEXT,
    "description_italian" TEXT,
    "turkish" TEXT,
    "description_turkish" TEXT,
    "simplified_chinese" TEXT,
    "description_simplified_chinese" TEXT,
    "traditional_chinese" TEXT,
    "description_traditional_chinese" TEXT,
    "portuguese" TEXT,
    "description_portuguese" TEXT,
    "urdu" TEXT,
    "description_urdu" TEXT,
    "indonesian" TEXT,
    "description_indonesian" TEXT,
    "thai" TEXT,
    "description_thai" TEXT
);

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

CREATE TABLE IF NOT EXISTS "updates" (
    "id" INTEGER PRIMARY KEY,
    "book" TEXT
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
    "PictureSaintName" TEXT,
    "updated_at" DATETIME
);

CREATE TABLE IF NOT EXISTS "responses" (
    "response_id" INTEGER PRIMARY KEY,
    "english" TEXT,
    "arabic" TEXT,
    "coptic" TEXT,
    "german" TEXT,
    "french" TEXT,
    "updated_at" DATETIME,
    "bible_reference" TEXT,
    "dutch" TEXT,
    "spanish" TEXT,
    "italian" TEXT,
    "turkish" TEXT,
    "simplified_chinese" TEXT,
    "traditional_chinese" TEXT,
    "portuguese" TEXT,
    "urdu" TEXT,
    "indonesian" TEXT,
    "thai" TEXT
);

CREATE TABLE IF NOT EXISTS "section" (
    "id" INTEGER PRIMARY KEY,
    "english" TEXT,
    "arabic" TEXT,
    "coptic" TEXT,
    "german" TEXT,
    "french" TEXT,
    "updated_at" DATETIME,
    "dutch" TEXT,
    "spanish" TEXT,
    "is_collapsed" INTEGER,
    "italian" TEXT,
    "turkish" TEXT,
    "simplified_chinese" TEXT,
    "traditional_chinese" TEXT,
    "portuguese" TEXT,
    "urdu" TEXT,
    "indonesian" TEXT,
    "thai" TEXT
);

CREATE TABLE IF NOT EXISTS "subsection" (
    "id" INTEGER PRIMARY KEY,
    "english" TEXT,
    "arabic" TEXT,
    "coptic" TEXT,
    "german" TEXT,
    "french" TEXT,
    "updated_at" DATETIME,
    "dutch" TEXT,
    "spanish" TEXT,
    "italian" TEXT,
    "turkish" TEXT,
    "simplified_chinese" TEXT,
    "traditional_chinese" TEXT,
    "portuguese" TEXT,
    "urdu" TEXT,
    "indonesian" TEXT,
    "thai" TEXT
);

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

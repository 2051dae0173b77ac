#!/usr/bin/env python3
"""Builds the content database of the sample content server from the text sources
beside this script.

    make_sample_content.py --out FILE [--big-book]

The database holds the tables that the server serves, with the column names of the
exchange: book, section, subsection, responses, internal_days, internal_readings,
internal_sundays, and one line table per book, named after the book's "table".
Update times are "yyyy-MM-dd HH:mm:ss" texts in UTC.

--big-book adds a large synthetic book (20,000 lines in three languages, many
sections) for benchmarks; the default database stays small.

Every source is checked before anything is written: unknown keys and roles,
missing texts and sections, Bible ranges and lectionary readings that name no verse,
and Coptic or Arabic texts with characters outside their scripts all stop the build.
"""

import argparse
import json
import os
import re
import sqlite3
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

TITLE_LANGUAGES = [
    "english", "arabic", "german", "french", "dutch", "spanish", "italian", "turkish",
    "simplified_chinese", "traditional_chinese", "portuguese", "urdu", "indonesian", "thai",
]
TEXT_LANGUAGES = [
    "english", "arabic", "coptic", "german", "french", "dutch", "spanish", "italian", "turkish",
    "simplified_chinese", "traditional_chinese", "portuguese", "urdu", "indonesian", "thai",
]
ROLES = {
    "none": 0, "congregationNorth": 1, "congregationSouth": 2, "priest": 3, "bishop": 4,
    "deacon": 5, "comment": 6, "sectionEnd": 7, "priestInaudible": 8, "refrain": 9,
    "sectionTitle": 10, "bible": 11,
}
BIBLE_BOOK_ID = 18
BIBLE_SECTION_BASE = 647
FIXED_TABLES = {"book", "section", "subsection", "responses", "internal_days",
                "internal_readings", "internal_sundays", "book_contents", "updates"}
DATE_TEXT = re.compile(r"^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$")
TABLE_NAME = re.compile(r"^[a-z][a-z0-9_]*$")


class SourceError(Exception):
    pass


def load(name):
    with open(os.path.join(HERE, name), encoding="utf-8") as f:
        return json.load(f)


def check_date(text, where):
    if not isinstance(text, str) or not DATE_TEXT.match(text):
        raise SourceError(f"{where}: update time {text!r} is not 'yyyy-MM-dd HH:mm:ss'")
    return text


# Coptic letters live in the Coptic block and, for the seven letters taken from
# Demotic, in the Greek and Coptic block (U+03E2..U+03EF). Greek look-alikes are
# the usual typing slip, so they are refused.
def is_coptic_char(c):
    o = ord(c)
    return (0x2C80 <= o <= 0x2CFF or 0x03E2 <= o <= 0x03EF
            or o in (0x0300, 0x0305, 0x033F, 0xFE26, 0xFE24, 0xFE25)
            or c in " .,:;!?()-\u00b7")


def is_arabic_char(c):
    o = ord(c)
    return (0x0600 <= o <= 0x06FF or 0xFE70 <= o <= 0xFEFF or 0x0750 <= o <= 0x077F
            or c in " .,:;!?()-\u00ab\u00bb0123456789")


def check_texts(texts, where, languages):
    for key, value in texts.items():
        if key not in languages:
            raise SourceError(f"{where}: unknown language {key!r}")
        if value is None:
            continue
        if not isinstance(value, str) or not value.strip():
            raise SourceError(f"{where}: {key} text must be a non-empty text")
        if key == "coptic":
            bad = sorted({c for c in value if not is_coptic_char(c)})
            if bad:
                raise SourceError(f"{where}: coptic text holds {', '.join(f'U+{ord(c):04X}' for c in bad)}")
        if key in ("arabic", "urdu"):
            bad = sorted({c for c in value if not is_arabic_char(c)})
            if bad:
                raise SourceError(f"{where}: {key} text holds {', '.join(f'U+{ord(c):04X}' for c in bad)}")


def parse_point(text, where):
    m = re.match(r"^(\d+):(\d+)$", text)
    if not m:
        raise SourceError(f"{where}: {text!r} is not chapter:verse")
    return int(m.group(1)), int(m.group(2))


class Bible:
    """The verses of the sample Bible, for building its lines and checking ranges."""

    def __init__(self):
        self.books = load("bible_books.json")["books"]
        self.verses = {}  # number -> list of (chapter, verse, texts)
        for book in self.books:
            rows = []
            with open(os.path.join(HERE, "bible", book["file"]), encoding="utf-8") as f:
                header = f.readline().rstrip("\n").split("\t")
                if header[:2] != ["chapter", "verse"]:
                    raise SourceError(f"bible/{book['file']}: header must start with chapter, verse")
                for n, line in enumerate(f, start=2):
                    cells = line.rstrip("\n").split("\t")
                    if len(cells) != len(header):
                        raise SourceError(f"bible/{book['file']}:{n}: {len(cells)} cells, header has {len(header)}")
                    texts = {k: v for k, v in zip(header[2:], cells[2:]) if v}
                    where = f"bible/{book['file']}:{n}"
                    check_texts(texts, where, TEXT_LANGUAGES)
                    rows.append((int(cells[0]), int(cells[1]), texts))
            if rows != sorted(rows, key=lambda r: (r[0], r[1])):
                raise SourceError(f"bible/{book['file']}: verses are not in order")
            self.verses[book["number"]] = rows

    def count(self, number, start, end):
        (sc, sv), (ec, ev) = start, end
        if number not in self.verses or (sc, sv) > (ec, ev):
            return 0
        return sum(1 for c, v, _ in self.verses[number] if (sc, sv) <= (c, v) <= (ec, ev))

    def check_range(self, bounds, where):
        if not (isinstance(bounds, list) and len(bounds) == 3):
            raise SourceError(f"{where}: a range is [book number, 'c:v', 'c:v']")
        number = bounds[0]
        start = parse_point(bounds[1], where)
        end = parse_point(bounds[2], where)
        if self.count(number, start, end) == 0:
            raise SourceError(f"{where}: range {bounds} names no verse of the sample Bible")
        return number, start, end


def import_bible_directive(bible, bounds, where):
    number, (sc, sv), (ec, ev) = bible.check_range(bounds, where)
    # The reader reads the Bible book's section straight from "bible_book_id",
    # and every value is a text holding digits.
    return {"type": "import_bible", "import_bible": {
        "bible_book_id": str(BIBLE_SECTION_BASE + number),
        "start_chapter": str(sc), "end_chapter": str(ec),
        "start_verse": str(sv), "end_verse": str(ev)}}


def create_schema(db, book_tables):
    title_columns = ", ".join(f'"{c}" TEXT' for c in TITLE_LANGUAGES)
    description_columns = ", ".join(f'"description_{c}" TEXT' for c in TITLE_LANGUAGES)
    text_columns = ", ".join(f'"{c}" TEXT' for c in TEXT_LANGUAGES)
    db.executescript(f"""
        CREATE TABLE book ("id" INTEGER PRIMARY KEY, "table" TEXT UNIQUE, "lines" INTEGER,
            {title_columns}, {description_columns}, "price" REAL, "released" INTEGER, "updated_at" TEXT);
        CREATE TABLE section ("id" INTEGER PRIMARY KEY, {text_columns}, "is_collapsed" INTEGER, "updated_at" TEXT);
        CREATE TABLE subsection ("id" INTEGER PRIMARY KEY, {text_columns}, "updated_at" TEXT);
        CREATE TABLE responses ("response_id" INTEGER PRIMARY KEY, {text_columns}, "bible_reference" TEXT, "updated_at" TEXT);
        CREATE TABLE internal_days ("_id" INTEGER PRIMARY KEY, "MonthID" INTEGER, "Day" INTEGER,
            "FromMonth" INTEGER, "FromDay" INTEGER, "VerseOfTheDay" TEXT, "Comment" TEXT, "DayName" TEXT,
            "PictureFile" TEXT, "PictureSaintName" TEXT, "updated_at" TEXT);
        CREATE TABLE internal_readings ("id" INTEGER PRIMARY KEY, "KataType" INTEGER, "DayID" INTEGER,
            "ReadingTime" INTEGER, "Order1" INTEGER, "ReadingType" INTEGER, "BookID" INTEGER,
            "StartChapter" INTEGER, "StartVerse" INTEGER, "EndChapter" INTEGER, "EndVerse" INTEGER,
            "StartSkipWords" INTEGER, "EndSkipWords" INTEGER, "updated_at" TEXT);
        CREATE TABLE internal_sundays ("_id" INTEGER PRIMARY KEY, "DayName" TEXT, "VerseOfTheDay" TEXT,
            "Comment" TEXT, "Month" INTEGER, "Week" INTEGER, "Sound" TEXT, "Image" TEXT, "updated_at" TEXT);
    """)
    for table, with_verses in book_tables:
        verses = ', "chapter" INTEGER, "verse" INTEGER' if with_verses else ""
        db.execute(f'CREATE TABLE "{table}" ("line_id" INTEGER PRIMARY KEY, "response_id" INTEGER, '
                   f'"role" INTEGER, "season" INTEGER, "section" INTEGER, "subsection" INTEGER, '
                   f'"updated_at" TEXT{verses})')


def insert(db, table, row):
    columns = ", ".join(f'"{c}"' for c in row)
    marks = ", ".join("?" for _ in row)
    db.execute(f'INSERT INTO "{table}" ({columns}) VALUES ({marks})', list(row.values()))


class Content:
    def __init__(self):
        self.responses = {}   # response_id -> row
        self.sections = {}    # id -> row
        self.subsections = {}
        self.books = []       # catalogue rows
        self.lines = {}       # table -> list of rows
        self.readings = []
        self.days = []
        self.sundays = []

    def add_response(self, row, where):
        rid = row["response_id"]
        if rid in self.responses:
            raise SourceError(f"{where}: response_id {rid} is used twice")
        self.responses[rid] = row


def build(big_book):
    content = Content()
    bible = Bible()

    shared = {}
    for key, text in load("texts.json").items():
        if key.startswith("_"):
            continue
        where = f"texts.json {key}"
        texts = {k: v for k, v in text.items() if k in TEXT_LANGUAGES}
        unknown = set(text) - set(TEXT_LANGUAGES) - {"response_id", "updated_at", "bible_reference"}
        if unknown:
            raise SourceError(f"{where}: unknown keys {sorted(unknown)}")
        check_texts(texts, where, TEXT_LANGUAGES)
        row = {"response_id": text["response_id"], **texts, "updated_at": check_date(text["updated_at"], where)}
        content.add_response(row, where)
        shared[key] = text["response_id"]

    for s in load("sections.json")["sections"]:
        where = f"sections.json {s['id']}"
        if s["id"] >= BIBLE_SECTION_BASE and s["id"] <= BIBLE_SECTION_BASE + 100:
            raise SourceError(f"{where}: ids from {BIBLE_SECTION_BASE} belong to the Bible's sections")
        check_texts(s["titles"], where, TEXT_LANGUAGES)
        content.sections[s["id"]] = {"id": s["id"], **s["titles"], "is_collapsed": s["is_collapsed"],
                                     "updated_at": check_date(s["updated_at"], where)}
    for s in load("subsections.json")["subsections"]:
        where = f"subsections.json {s['id']}"
        check_texts(s["titles"], where, TEXT_LANGUAGES)
        content.subsections[s["id"]] = {"id": s["id"], **s["titles"], "updated_at": check_date(s["updated_at"], where)}

    catalogue = load("catalogue.json")["books"]
    tables = [b["table"] for b in catalogue]
    if len(set(tables)) != len(tables) or len({b["id"] for b in catalogue}) != len(catalogue):
        raise SourceError("catalogue.json: book ids and tables must be unique")

    # The Bible: one line per verse, one section per Bible book.
    bible_updated = "2024-09-11 08:00:00"
    bible_lines = []
    response_id = 18001
    for book in bible.books:
        section_id = BIBLE_SECTION_BASE + book["number"]
        check_texts(book["titles"], f"bible_books.json {book['number']}", TEXT_LANGUAGES)
        content.sections[section_id] = {"id": section_id, **book["titles"], "is_collapsed": 0, "updated_at": bible_updated}
        for chapter, verse, texts in bible.verses[book["number"]]:
            content.add_response({"response_id": response_id, **texts, "updated_at": bible_updated}, "bible")
            bible_lines.append({"line_id": len(bible_lines) + 1, "response_id": response_id, "role": ROLES["bible"],
                                "season": None, "section": section_id, "subsection": 0,
                                "updated_at": bible_updated, "chapter": chapter, "verse": verse})
            response_id += 1
    content.lines["bible"] = bible_lines

    for book in catalogue:
        table = book["table"]
        where = f"catalogue.json {book['id']}"
        if not TABLE_NAME.match(table) or table in FIXED_TABLES or table.startswith("sqlite_"):
            raise SourceError(f"{where}: {table!r} cannot name a line table")
        if table != "bible":
            content.lines[table] = build_lines(content, bible, shared, table)
        check_texts(book["titles"], where, TITLE_LANGUAGES)
        check_texts(book["descriptions"], where, TITLE_LANGUAGES)
        row = {"id": book["id"], "table": table, "lines": len(content.lines[table])}
        row.update({lang: book["titles"].get(lang) for lang in TITLE_LANGUAGES})
        row.update({f"description_{lang}": book["descriptions"].get(lang) for lang in TITLE_LANGUAGES})
        row.update({"price": book["price"], "released": book["released"], "updated_at": check_date(book["updated_at"], where)})
        content.books.append(row)
    if not any(b["id"] == BIBLE_BOOK_ID and b["table"] == "bible" for b in catalogue):
        raise SourceError("catalogue.json: book 18 must be the Bible, table 'bible'")

    build_lectionary(content, bible)
    if big_book:
        build_big_book(content)
    return content


def build_lines(content, bible, shared, table):
    source = load(os.path.join("books", f"{table}.json"))
    if source["table"] != table:
        raise SourceError(f"books/{table}.json: its table is {source['table']!r}")
    book_updated = check_date(source["updated_at"], f"books/{table}.json")
    next_response = source["first_response_id"]
    rows = []
    for n, line in enumerate(source["lines"], start=1):
        where = f"books/{table}.json line {n}"
        unknown = set(line) - {"section", "subsection", "role", "season", "text", "texts", "reading", "import_bible", "updated_at"}
        if unknown:
            raise SourceError(f"{where}: unknown keys {sorted(unknown)}")
        if line["role"] not in ROLES:
            raise SourceError(f"{where}: unknown role {line['role']!r}")
        if line["section"] not in content.sections:
            raise SourceError(f"{where}: no section {line['section']}")
        subsection = line.get("subsection", 0)
        if subsection and subsection not in content.subsections:
            raise SourceError(f"{where}: no subsection {subsection}")
        updated = check_date(line.get("updated_at", book_updated), where)
        if "text" in line:
            if line["text"] not in shared:
                raise SourceError(f"{where}: no shared text {line['text']!r}")
            rid = shared[line["text"]]
        else:
            check_texts(line["texts"], where, TEXT_LANGUAGES)
            directive = None
            if "reading" in line:
                directive = line["reading"]
                check_kata(directive, where)
            elif "import_bible" in line:
                directive = import_bible_directive(bible, line["import_bible"], where)
            rid = next_response
            next_response += 1
            row = {"response_id": rid, **line["texts"], "updated_at": updated}
            if directive is not None:
                # The column holds a JSON array whose first element is the directive.
                row["bible_reference"] = json.dumps([directive], ensure_ascii=False, separators=(",", ":"))
            content.add_response(row, where)
        rows.append({"line_id": n, "response_id": rid, "role": ROLES[line["role"]], "season": line.get("season"),
                     "section": line["section"], "subsection": subsection, "updated_at": updated})
    return rows


def check_kata(directive, where):
    if directive.get("type") != "kata":
        raise SourceError(f"{where}: a reading is a 'kata' directive")
    if "kataType" not in directive or directive["kataType"] not in (None, 0, 1, 2, 3, 4, 5):
        raise SourceError(f"{where}: kataType must be null or 0 to 5")
    date = directive.get("date")
    if not (date == "today" or (isinstance(date, str) and date.isdigit())):
        raise SourceError(f"{where}: date must be 'today' or a day number as text")
    for key in ("readingType", "readingTime"):
        if not isinstance(directive.get(key), int):
            raise SourceError(f"{where}: {key} must be a whole number")


def build_lectionary(content, bible):
    rules = load("lectionary.json")
    updated = check_date(rules["updated_at"], "lectionary.json")
    months = rules["months"]
    redirects = {(r["month"], r["day"]): (r["from_month"], r["from_day"]) for r in rules["day_redirects"]}

    days = []
    for month in range(1, 14):
        for day in range(1, (6 if month == 13 else 30) + 1):
            from_month, from_day = redirects.get((month, day), (0, 0))
            days.append({"_id": (month - 1) * 30 + day, "MonthID": month, "Day": day,
                         "FromMonth": from_month, "FromDay": from_day, "VerseOfTheDay": None, "Comment": None,
                         "DayName": f"{months[month - 1]} {day}", "PictureFile": None, "PictureSaintName": None,
                         "updated_at": updated})
    by_date = {(d["MonthID"], d["Day"]): d for d in days}
    for (month, day), target in redirects.items():
        if target not in by_date or by_date[target]["FromMonth"] != 0:
            raise SourceError(f"lectionary.json: {month}/{day} redirects to {target}, which has no readings of its own")
    content.days = days

    sundays = []
    for month in range(1, 14):
        for week in range(1, 6):
            sundays.append({"_id": (month - 1) * 5 + week, "DayName": f"Sunday {week} of {months[month - 1]}",
                            "VerseOfTheDay": None, "Comment": None, "Month": month, "Week": week,
                            "Sound": None, "Image": None, "updated_at": updated})
    content.sundays = sundays

    kata_days = {}
    for kata, rule in rules["kata_days"].items():
        if rule == "internal_days":
            # Days that borrow another day's readings have none of their own.
            kata_days[int(kata)] = [d["_id"] for d in days if d["FromMonth"] == 0]
        elif rule == "internal_sundays":
            kata_days[int(kata)] = [s["_id"] for s in sundays]
        elif "days" in rule:
            kata_days[int(kata)] = rule["days"]
        else:
            kata_days[int(kata)] = list(range(rule["from"], rule["to"] + 1))

    psalms = [bible.check_range(r, "lectionary.json psalm_ranges") for r in rules["psalm_ranges"]]
    gospels = [bible.check_range(r, "lectionary.json gospel_ranges") for r in rules["gospel_ranges"]]
    verses = [bible.check_range(r, "lectionary.json verses_of_the_day") for r in rules["verses_of_the_day"]]
    overrides = {}
    for o in rules["overrides"]:
        key = (o["kataType"], o["day"], o["readingTime"], o["readingType"])
        overrides[key] = [bible.check_range(r, f"lectionary.json override {key}") for r in o["ranges"]]
    times = rules["reading_times"]
    types = rules["reading_types"]

    readings = []

    def add(kata, day, time, kind, ranges):
        for order, (number, (sc, sv), (ec, ev)) in enumerate(ranges, start=1):
            readings.append({"id": len(readings) + 1, "KataType": kata, "DayID": day, "ReadingTime": time,
                             "Order1": order, "ReadingType": kind, "BookID": number,
                             "StartChapter": sc, "StartVerse": sv, "EndChapter": ec, "EndVerse": ev,
                             "StartSkipWords": 0, "EndSkipWords": 0, "updated_at": updated})

    for kata in sorted(kata_days):
        for day in kata_days[kata]:
            for time in times.values():
                for kind, pool in ((types["psalm"], psalms), (types["gospel"], gospels)):
                    key = (kata, day, time, kind)
                    # A fixed spread over the pool, so that neighbouring days differ.
                    ranges = overrides.get(key, [pool[(day * 3 + time + kata * 7) % len(pool)]])
                    add(kata, day, time, kind, ranges)
    # The verse of the day is filed under the day of the year whatever the lectionary.
    for kata in rules["verse_of_the_day_kata_types"]:
        for day in range(1, 367):
            add(kata, day, times["liturgy"], types["verse_of_the_day"], [verses[day % len(verses)]])
    content.readings = readings


def build_big_book(content):
    """A synthetic book for benchmarks: 20,000 lines, three languages, 500 sections."""
    book_id, table, lines, per_section = 90, "synthetic_book", 20000, 40
    updated = "2024-12-01 10:00:00"
    first_section, first_response = 5000, 500000
    coptic_word = "ⲥⲁϫⲓ"
    speaking = [1, 2, 3, 5, 9, 6, 8, 4]
    rows = []
    for n in range(1, lines + 1):
        section = first_section + (n - 1) // per_section
        if section not in content.sections:
            k = section - first_section + 1
            content.sections[section] = {"id": section, "english": f"Synthetic section {k}", "arabic": f"قسم تجريبي {k}",
                                         "coptic": f"{coptic_word} {k}", "is_collapsed": 1 if k % 50 == 0 else 0,
                                         "updated_at": updated}
        rid = first_response + n
        content.add_response({"response_id": rid,
                              "english": f"Synthetic line {n}: a sentence of ordinary length to fill the column of the reader.",
                              "arabic": f"سطر تجريبي {n}: جملة بطول عادي لملء عمود القارئ.",
                              "coptic": f"{coptic_word} {n}: ⲟⲩⲥⲁϫⲓ ⲛ̀ⲧⲉ ⲡⲓϫⲱⲙ ⲉⲧⲟⲩⲱϣ ⲙ̀ⲙⲟϥ.",
                              "updated_at": updated}, "big book")
        rows.append({"line_id": n, "response_id": rid, "role": speaking[n % len(speaking)], "season": None,
                     "section": section, "subsection": 0, "updated_at": updated})
    content.lines[table] = rows
    content.books.append({"id": book_id, "table": table, "lines": lines, "english": "Synthetic Book (benchmarks)",
                          "arabic": "كتاب تجريبي", "description_english": "Twenty thousand generated lines.",
                          "price": 0.0, "released": 1, "updated_at": updated})


def write(content, path):
    directory = os.path.dirname(os.path.abspath(path))
    os.makedirs(directory, exist_ok=True)
    fd, temporary = tempfile.mkstemp(prefix=".content-", suffix=".db", dir=directory)
    os.close(fd)
    try:
        db = sqlite3.connect(temporary)
        book_tables = [(b["table"], b["table"] == "bible") for b in content.books]
        create_schema(db, book_tables)
        for row in content.books:
            insert(db, "book", row)
        for row in content.sections.values():
            insert(db, "section", row)
        for row in content.subsections.values():
            insert(db, "subsection", row)
        for row in content.responses.values():
            insert(db, "responses", row)
        for table, rows in content.lines.items():
            for row in rows:
                insert(db, table, row)
        for row in content.days:
            insert(db, "internal_days", row)
        for row in content.sundays:
            insert(db, "internal_sundays", row)
        for row in content.readings:
            insert(db, "internal_readings", row)
        db.commit()
        db.close()
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", required=True, help="the database file to write")
    parser.add_argument("--big-book", action="store_true", help="add the large synthetic book")
    arguments = parser.parse_args()
    try:
        content = build(arguments.big_book)
    except (SourceError, KeyError) as error:
        print(f"make_sample_content: {error}", file=sys.stderr)
        return 1
    write(content, arguments.out)
    lines = sum(len(rows) for rows in content.lines.values())
    print(f"{arguments.out}: {len(content.books)} books, {lines} lines, {len(content.responses)} texts, "
          f"{len(content.sections)} sections, {len(content.readings)} readings")
    return 0


if __name__ == "__main__":
    sys.exit(main())

/*
 * Packs the lines of a book into a store that is not changed once built, and turns a stored line
 * back into a BookLine when it is asked for. A Builder fills the store one line at a time.
 * beginLine appends the line's numbers, role, flags and run; the text calls that follow, for that
 * same line, copy each column's text into large byte blocks and record a slot for it. finish hands
 * the store over as shared and const. Whole numbers go through Integers, and INT64_MIN marks an
 * absent value. fromLines sends existing BookLines through the same Builder path, so a store made
 * from them reads back like one read from the database.
 */
#include "models/book_store.h"

#include "controllers/book_reader_controller.h"
#include "database/stored_value.h"

#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace {

using TextField = std::optional<QString> Response::Fields::*;

// A response's texts in the order of the store's columns.
constexpr TextField textFields[BookStore::textColumns] = {
    &Response::Fields::english,    &Response::Fields::arabic,
    &Response::Fields::coptic,     &Response::Fields::german,
    &Response::Fields::french,     &Response::Fields::dutch,
    &Response::Fields::spanish,    &Response::Fields::italian,
    &Response::Fields::turkish,    &Response::Fields::simplifiedChinese,
    &Response::Fields::traditionalChinese, &Response::Fields::portuguese,
    &Response::Fields::urdu,       &Response::Fields::indonesian,
    &Response::Fields::thai,       &Response::Fields::bibleReference,
};

// Converts between an optional and the INT64_MIN marker the arrays keep for absent, so a present
// INT64_MIN reads back as absent.
std::optional<qint64> fromStored(qint64 value)
{
    return value == INT64_MIN ? std::nullopt : std::optional<qint64>(value);
}

qint64 toStored(const std::optional<qint64> &value)
{
    return value ? *value : INT64_MIN;
}

} // namespace

// The numbers must match the positions in textFields. A transliterated key shares its language's
// column, and an unknown key gives -1 for callers to test.
int BookStore::columnOfKey(const QString &langKey)
{
    static const QHash<QString, int> columns = {
        {QStringLiteral("english"), 0},
        {QStringLiteral("arabic"), 1},
        {QStringLiteral("arabic-t"), 1},
        {QStringLiteral("coptic"), 2},
        {QStringLiteral("coptic-t"), 2},
        {QStringLiteral("german"), 3},
        {QStringLiteral("french"), 4},
        {QStringLiteral("dutch"), 5},
        {QStringLiteral("spanish"), 6},
        {QStringLiteral("italian"), 7},
        {QStringLiteral("turkish"), 8},
        {QStringLiteral("simplifiedChinese"), 9},
        {QStringLiteral("traditionalChinese"), 10},
        {QStringLiteral("portuguese"), 11},
        {QStringLiteral("urdu"), 12},
        {QStringLiteral("indonesian"), 13},
        {QStringLiteral("thai"), 14},
    };
    return columns.value(langKey, -1);
}

// The column must lie in 0..textColumns-1, because it indexes textFields with no check. setText
// has the same rule.
const std::optional<QString> &BookStore::textOf(const Response &response, int column)
{
    return response.fields().*textFields[column];
}

void BookStore::setText(Response::Fields &fields, int column, std::optional<QString> text)
{
    fields.*textFields[column] = std::move(text);
}

// beginLine writes -1 for a line with no role, so any negative byte reads back as none.
std::optional<Role> BookStore::role(qsizetype line) const
{
    const std::int8_t stored = _roles[std::size_t(line)];
    return stored < 0 ? std::nullopt : std::optional<Role>(static_cast<Role>(stored));
}

// Pushes stay 32-bit until one value does not fit. After that the array is 64-bit for good, and
// at() reads whichever vector is in use.
void BookStore::Integers::push_back(qint64 value)
{
    if (!_wide) {
        if (value == absent) {
            _narrow.push_back(narrowAbsent);
            return;
        }
        // INT32_MIN itself is left out of the range because it is narrowAbsent. A present
        // INT32_MIN therefore switches the array to 64 bits instead of reading back as absent.
        if (value > INT32_MIN && value <= INT32_MAX) {
            _narrow.push_back(std::int32_t(value));
            return;
        }
        // The first that does not fit: every value takes 64 bits from now on.
        _wide = true;
        // Reserving the narrow capacity keeps the Builder's up-front reserve. For example, pushing
        // 5, absent and then 3000000000 gives a wide array of 5, INT64_MIN and 3000000000.
        _wideValues.reserve(_narrow.capacity());
        for (const std::int32_t narrow : _narrow)
            _wideValues.push_back(narrow == narrowAbsent ? absent : narrow);
        // Swapping with an empty vector frees the 32-bit storage; clear() would keep its capacity.
        std::vector<std::int32_t>().swap(_narrow);
    }
    _wideValues.push_back(value);
}

// The length field carries the kind in its top two bits and the letter count in the rest. This
// mask gives the count that each of the three layouts decodes.
std::optional<QString> BookStore::text(qsizetype line, int column) const
{
    const Slot *slot = slotOf(line, column);
    if (!slot)
        return std::nullopt;
    const char *start = _blocks[slot->block].get() + slot->offset;
    const qsizetype letters = qsizetype(slot->length & ~(latin1Text | windowText));
    if (slot->length & latin1Text)
        return QString::fromLatin1(start, letters);
    // The two bytes of the run's first code point are followed by one byte per letter. A byte
    // under 0x80 is that character itself. Any other byte adds its distance from 0x80 to the first
    // code point: with a first of 0x0627, the byte 0x9D gives 0x0644.
    if (slot->length & windowText) {
        char16_t first = 0;
        std::memcpy(&first, start, sizeof first);
        const auto *bytes = reinterpret_cast<const uchar *>(start + sizeof first);
        QString text(letters, Qt::Uninitialized);
        QChar *into = text.data();
        for (qsizetype i = 0; i < letters; ++i)
            into[i] = QChar(bytes[i] < 0x80 ? char16_t(bytes[i]) : char16_t(first + (bytes[i] - 0x80)));
        return text;
    }
    // room keeps every text at an even offset, so the bytes can be read in place as QChar.
    return QString(reinterpret_cast<const QChar *>(start), letters);
}

// A Response is built only when the response flag is set. Its texts come from the slots, and its
// time is turned from stored seconds into milliseconds.
BookLine BookStore::line(qsizetype line, QPointer<BookReaderController> controller) const
{
    SharedRecord<Response> response;
    if (hasResponse(line)) {
        Response::Fields fields;
        fields.responseId = fromStored(_responseIds.at(line));
        for (int column = 0; column < textColumns; ++column)
            fields.*textFields[column] = text(line, column);
        // Checked when the line was stored, so this cannot fail here, on the
        // thread that lays out and paints the line.
        if (const std::optional<qint64> seconds = fromStored(_updatedAt.at(line)))
            fields.updatedAt = QDateTime::fromMSecsSinceEpoch(*seconds * 1000);
        response = Response(std::move(fields));
    }
    const int run = runOf(line);
    // A controller passed in wins. Only a null one is replaced by the line's own, and only when
    // the store kept controllers.
    if (!_controllers.empty() && !controller)
        controller = _controllers[std::size_t(line)];
    // The store keeps only whether a line has a season, so a present season comes back
    // default-built.
    return BookLine(std::move(response), role(line),
                    {.lineId = lineId(line),
                     .chapter = chapter(line),
                     .verse = verse(line),
                     .season = hasSeason(line) ? std::optional<Season>(Season()) : std::nullopt,
                     .section = run < 0 ? SharedRecord<UISection>() : runSection(run)},
                    std::move(controller));
}

const BookReaderController *BookStore::controllerOf(qsizetype line) const
{
    return _controllers.empty() ? nullptr : _controllers[std::size_t(line)].data();
}

// Turns ready-made lines into a store, grouping consecutive lines of one section id into a run.
// Texts go through the QString overload of text.
std::shared_ptr<const BookStore> BookStore::fromLines(const QList<BookLine> &lines)
{
    Builder builder(lines.size());
    for (const BookLine &line : lines) {
        Builder::Line stored;
        stored.lineId = line.lineId;
        stored.role = line.role;
        stored.chapter = line.chapter;
        stored.verse = line.verse;
        stored.season = line.season.has_value();
        stored.hasResponse = line.response.has_value();
        stored.hasSection = line.section.has_value();
        stored.sectionId = line.section ? line.section->id() : std::nullopt;
        if (line.response) {
            stored.responseId = line.response->responseId();
            if (line.response->updatedAt())
                stored.updatedAt = line.response->updatedAt()->toSecsSinceEpoch();
        }
        std::optional<UISection> section;
        // This is asked before beginLine, while _previousSection still holds the last run's id. A
        // section record is passed only for the first line of a run; the run's later lines share
        // it.
        if (builder.startsRun(stored))
            section = *line.section;
        builder.beginLine(stored, std::move(section), line.bookReaderController);
        if (line.response) {
            for (int column = 0; column < textColumns; ++column)
                builder.text(column, line.response->fields().*textFields[column]);
        }
    }
    return builder.finish();
}

// A negative expected count reserves nothing. Reserving avoids regrowing the per-line arrays while
// a book is read.
BookStore::Builder::Builder(qsizetype expectedLines)
    : _store(new BookStore)
{
    const std::size_t lines = std::size_t(std::max<qsizetype>(0, expectedLines));
    for (Integers *array : {&_store->_lineIds, &_store->_chapters, &_store->_verses, &_store->_responseIds,
                            &_store->_updatedAt})
        array->reserve(lines);
    _store->_roles.reserve(lines);
    _store->_flags.reserve(lines);
    _store->_runs.reserve(lines);
}

// A line without a section leaves _previousSection as it was. A later line with that same id
// therefore joins the earlier run instead of starting one.
bool BookStore::Builder::startsRun(const Line &line) const
{
    return line.hasSection && (!_anyRun || line.sectionId != _previousSection);
}

void BookStore::Builder::beginLine(const Line &line, std::optional<UISection> section,
                                   QPointer<BookReaderController> controller)
{
    BookStore &store = *_store;
    int run = -1;
    if (line.hasSection) {
        if (startsRun(line)) {
            // A missing section record becomes a default one. Its firstLineId is set to the line
            // that opens the run.
            UISection first = section.value_or(UISection());
            first.setFirstLineId(line.lineId);
            store._runSectionIds.push_back(toStored(first.id()));
            store._runSections.emplace_back(std::move(first));
            // The run's start is the index this line is about to get, because the line's own
            // arrays are pushed below.
            store._runStarts.push_back(std::uint32_t(store._lineIds.size()));
            _anyRun = true;
            _previousSection = line.sectionId;
        }
        // A line with a section belongs to the newest run, whether it just started it or not.
        run = int(store._runSections.size()) - 1;
    }
    store._lineIds.push_back(toStored(line.lineId));
    store._chapters.push_back(toStored(line.chapter));
    store._verses.push_back(toStored(line.verse));
    store._responseIds.push_back(toStored(line.responseId));
    // A stored time no date-time can be made of fails the read here, on the
    // thread that reads the book, rather than when the line is first shown.
    store._updatedAt.push_back(line.updatedAt ? StoredValue::checkedSeconds(*line.updatedAt) : absent);
    // The role is kept as its enum index in one signed byte, with -1 for none.
    store._roles.push_back(line.role ? std::int8_t(enumIndex(*line.role)) : std::int8_t(-1));
    store._flags.push_back(std::uint8_t((line.season ? seasonFlag : 0) | (line.hasResponse ? responseFlag : 0)));
    store._runs.push_back(run);
    // Lines made elsewhere keep their own controllers; lines of the database get
    // the reader's when they are made into BookLines.
    if (controller || _keepControllers) {
        // The first line that comes with a controller pads _controllers with null pointers for the
        // lines before it. From then on every line pushes one, so the vector's size equals the
        // line count, which line and controllerOf rely on.
        if (!_keepControllers) {
            _keepControllers = true;
            store._controllers.resize(store._lineIds.size() - 1);
        }
        store._controllers.push_back(std::move(controller));
    }
}

// The alignment is applied before the fit check, so a Latin-1 text can also cost one byte of
// padding.
char *BookStore::Builder::room(qsizetype bytes)
{
    BookStore &store = *_store;
    // UTF-16 texts start at an even offset.
    _blockUsed += _blockUsed & 1;
    // Texts are never split across blocks. When a text does not fit, a new block is started and
    // the unused tail of the old one is left behind.
    if (store._blocks.empty() || _blockUsed + bytes > store._blockSizes.back()) {
        // A block is 2 << 20 bytes, 2097152, unless one text needs more; in that case it gets a
        // block of exactly its size.
        const qsizetype size = std::max(blockSize, bytes);
        store._blocks.emplace_back(new char[std::size_t(size)]);
        store._blockSizes.push_back(size);
        _blockUsed = 0;
    }
    return store._blocks.back().get() + _blockUsed;
}

// Records the slot of the line begun last. `start` must lie in the newest block, which holds when
// room was called just before this.
void BookStore::Builder::place(int column, const char *start, qsizetype bytes, qsizetype letters, std::uint32_t kind)
{
    BookStore &store = *_store;
    std::vector<Slot> &cells = store._slots[column];
    const std::size_t line = store._lineIds.size() - 1;
    // A column's slots are created the first time any line has text there. Earlier lines are
    // filled with default slots, whose absentText length reads as absent.
    if (cells.size() <= line) {
        cells.reserve(store._lineIds.capacity());
        cells.resize(line + 1);
    }
    const qsizetype offset = start - store._blocks.back().get();
    cells[line] = Slot{std::uint32_t(store._blocks.size() - 1), std::uint32_t(offset), std::uint32_t(letters) | kind};
    // Only the bytes actually written are counted, so the spare room asked of room() is given back
    // to the next text.
    _blockUsed = offset + bytes;
}

// A text is kept one byte per letter when all its units at or above 0x80 lie within 128 code
// points of the lowest one. For example, 0x0E01 and 0x0E7F differ by 0x7E, so they qualify, while
// 0x0627 and 0x4E2D do not.
void BookStore::Builder::placeUtf16(int column, char *start, qsizetype units)
{
    const auto *text = reinterpret_cast<const char16_t *>(start);
    // The run of 128 code points from the lowest unit beyond ASCII, if the
    // highest lies in it too.
    char16_t first = 0xFFFF;
    char16_t last = 0;
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t unit = text[i];
        if (unit < 0x80)
            continue;
        first = std::min(first, unit);
        last = std::max(last, unit);
    }
    // last stays 0 only when no unit reaches 0x80. That text, and one whose span is 0x80 or more,
    // is kept as plain UTF-16.
    if (last == 0 || last - first >= 0x80) {
        place(column, start, units * 2, units, 0);
        return;
    }
    // Written over the text itself: from the third letter on, each byte lands
    // before any unit still to be read; the first two are read beforehand.
    const char16_t leading[2] = {text[0], units > 1 ? text[1] : char16_t(0)};
    std::memcpy(start, &first, sizeof first);
    auto *bytes = reinterpret_cast<uchar *>(start + sizeof first);
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t unit = i < 2 ? leading[i] : text[i];
        bytes[i] = uchar(unit < 0x80 ? unit : 0x80 + (unit - first));
    }
    place(column, start, qsizetype(sizeof first) + units, units, windowText);
}

// A null view means the column is absent. An empty but non-null view stores a present text of
// length 0, which hasReadingReference still counts as no reference.
void BookStore::Builder::text(int column, QByteArrayView utf8)
{
    if (utf8.isNull())
        return;
    // A leading byte-order mark is dropped, as every other read of a text drops it.
    if (utf8.startsWith("\xEF\xBB\xBF"))
        utf8 = utf8.sliced(3);
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 0x80; });
    // ASCII is a subset of Latin-1, so these bytes are copied unchanged and marked latin1Text.
    if (ascii) {
        char *start = room(utf8.size());
        std::memcpy(start, utf8.data(), std::size_t(utf8.size()));
        place(column, start, utf8.size(), utf8.size(), latin1Text);
        return;
    }
    // A UTF-8 byte never decodes to more than one UTF-16 code unit; a text kept a
    // byte a letter takes two bytes more, which a text of one letter needs.
    char *start = room(utf8.size() * 2 + 2);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    auto *first = reinterpret_cast<QChar *>(start);
    // appendToBuffer returns the end of what it wrote, so the difference is the number of UTF-16
    // units. The room asked for above is an upper bound, and place keeps only what was used.
    const qsizetype units = decoder.appendToBuffer(first, utf8) - first;
    placeUtf16(column, start, units);
}

// An absent optional leaves the slot absent. A present empty string is stored as a Latin-1 text of
// length 0.
void BookStore::Builder::text(int column, const std::optional<QString> &text)
{
    if (!text)
        return;
    const bool latin1 = std::all_of(text->cbegin(), text->cend(), [](QChar c) { return c.unicode() < 0x100; });
    // Each letter below 0x100 fits in one byte, so a text like "Café", whose é is 0xE9, takes four
    // bytes.
    if (latin1) {
        char *start = room(text->size());
        std::transform(text->cbegin(), text->cend(), start, [](QChar c) { return char(c.unicode()); });
        place(column, start, text->size(), text->size(), latin1Text);
        return;
    }
    char *start = room(text->size() * 2 + 2);
    std::memcpy(start, text->constData(), std::size_t(text->size()) * sizeof(QChar));
    placeUtf16(column, start, text->size());
}

// Releasing leaves the Builder holding null, so finish must be its last call.
std::shared_ptr<const BookStore> BookStore::Builder::finish()
{
    return std::shared_ptr<const BookStore>(_store.release());
}

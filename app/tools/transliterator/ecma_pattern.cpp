#include "ecma_pattern.h"

#include "enums/errors.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <QList>

#include <limits>
#include <new>
#include <stdexcept>

namespace {

[[noreturn]] void rejectPattern(const QString &pattern, const QString &why)
{
    throw FormatError(QStringLiteral("Invalid regular expression: ") + why, pattern);
}

// ECMAScript's WhiteSpace and LineTerminator code points, which is what its \s
// means; PCRE2's own \s without UCP stops at ASCII and would miss U+00A0,
// U+2028, U+3000 and U+FEFF.
const QString &ecmaWhiteSpaceClassBody()
{
    static const QString body = QStringLiteral(
        "\\u0009-\\u000d\\u0020\\u00a0\\u1680\\u2000-\\u200a\\u2028\\u2029"
        "\\u202f\\u205f\\u3000\\ufeff");
    return body;
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isOctalDigit(QChar c)
{
    return c >= u'0' && c <= u'7';
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

int hexValue(QChar c)
{
    if (isAsciiDigit(c))
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// Writes one code unit so that PCRE2 reads it as itself and nothing else.
void appendCodeUnit(QString &out, char16_t unit)
{
    const QChar c(unit);
    if (unit < 0x80 && (isAsciiLetter(c) || isAsciiDigit(c)))
        out += c;
    else
        out += QStringLiteral("\\u%1").arg(unsigned(unit), 4, 16, QChar(u'0'));
}

// Reads an ECMAScript pattern (non-Unicode mode, with the web-compatibility
// grammar of ECMA-262 Annex B that browsers and the tables' authors rely on)
// and writes the PCRE2 pattern with the same meaning. Every literal goes out
// as \uhhhh (the form PCRE2_ALT_BSUX reads), so PCRE2's own escapes, POSIX
// classes and verbs can never be triggered by accident.
class EcmaToPcre2
{
public:
    explicit EcmaToPcre2(const QString &pattern)
        : _p(pattern)
    {
        countGroups();
    }

    QString translate()
    {
        parseDisjunction();
        if (_i < _p.size()) // only an unmatched ")" stops the top level early
            fail(QStringLiteral("unmatched \")\""));
        return _out;
    }

private:
    struct ClassItem
    {
        enum Kind { Range, Escape } kind;
        char16_t low = 0;
        char16_t high = 0;
        char16_t escape = 0; // d, D, s, S, w, W
    };

    [[noreturn]] void fail(const QString &why) const { rejectPattern(_p, why); }

    bool atEnd() const { return _i >= _p.size(); }
    QChar peek(qsizetype ahead = 0) const
    {
        return _i + ahead < _p.size() ? _p.at(_i + ahead) : QChar(u'\0');
    }
    bool has(qsizetype ahead) const { return _i + ahead < _p.size(); }

    void countGroups()
    {
        bool inClass = false;
        for (qsizetype k = 0; k < _p.size(); ++k) {
            const QChar c = _p.at(k);
            if (c == u'\\') {
                ++k;
            } else if (inClass) {
                if (c == u']')
                    inClass = false;
            } else if (c == u'[') {
                inClass = true;
            } else if (c == u'(') {
                if (k + 1 >= _p.size() || _p.at(k + 1) != u'?') {
                    ++_groupCount;
                } else if (k + 2 < _p.size() && _p.at(k + 2) == u'<' && k + 3 < _p.size()
                           && _p.at(k + 3) != u'=' && _p.at(k + 3) != u'!') {
                    ++_groupCount;
                    _hasNamedGroups = true;
                }
            }
        }
    }

    void parseDisjunction()
    {
        for (;;) {
            while (!atEnd() && peek() != u'|' && peek() != u')')
                parseTerm();
            if (atEnd() || peek() != u'|')
                return;
            _out += u'|';
            ++_i;
        }
    }

    void parseGroupBody()
    {
        parseDisjunction();
        if (atEnd() || peek() != u')')
            fail(QStringLiteral("unterminated group"));
        _out += u')';
        ++_i;
    }

    void parseTerm()
    {
        const QChar c = peek();
        bool quantifiable = true;
        if (c == u'^' || c == u'$') {
            _out += c;
            ++_i;
            quantifiable = false;
        } else if (c == u'\\' && (peek(1) == u'b' || peek(1) == u'B')) {
            _out += u'\\';
            _out += peek(1);
            _i += 2;
            quantifiable = false;
        } else if (c == u'(') {
            quantifiable = parseGroup();
        } else if (c == u'*' || c == u'+' || c == u'?') {
            fail(QStringLiteral("nothing to repeat"));
        } else if (c == u'{') {
            if (bracedQuantifierLength() > 0)
                fail(QStringLiteral("nothing to repeat"));
            appendCodeUnit(_out, u'{');
            ++_i;
        } else if (c == u'.') {
            _out += QStringLiteral("[^\\u000a\\u000d\\u2028\\u2029]");
            ++_i;
        } else if (c == u'[') {
            parseClass();
        } else if (c == u'\\') {
            parseAtomEscape();
        } else {
            appendCodeUnit(_out, c.unicode());
            ++_i;
        }
        parseQuantifier(quantifiable);
    }

    // Returns whether the group may carry a quantifier (look-behind may not).
    bool parseGroup()
    {
        if (peek(1) != u'?') {
            _out += u'(';
            ++_i;
            parseGroupBody();
            return true;
        }
        const QChar kind = peek(2);
        if (kind == u':' || kind == u'=' || kind == u'!') {
            _out += QStringLiteral("(?");
            _out += kind;
            _i += 3;
            parseGroupBody();
            return true;
        }
        if (kind == u'<' && (peek(3) == u'=' || peek(3) == u'!')) {
            _out += QStringLiteral("(?<");
            _out += peek(3);
            _i += 4;
            parseGroupBody();
            return false;
        }
        if (kind == u'<') {
            _i += 3;
            const QString name = parseGroupName();
            _out += QStringLiteral("(?<") + name + u'>';
            parseGroupBody();
            return true;
        }
        fail(QStringLiteral("invalid group"));
    }

    // At the first character after "<"; consumes the name and the ">".
    QString parseGroupName()
    {
        QString name;
        while (!atEnd() && peek() != u'>') {
            const QChar c = peek();
            const bool ok = isAsciiLetter(c) || c == u'_' || (!name.isEmpty() && isAsciiDigit(c));
            if (!ok)
                fail(QStringLiteral("unsupported character in a group name"));
            name += c;
            ++_i;
        }
        if (atEnd() || name.isEmpty())
            fail(QStringLiteral("invalid group name"));
        ++_i;
        return name;
    }

    // Length of a {n}, {n,} or {n,m} quantifier at the current position, 0 if
    // the brace is not one (ECMAScript then reads it as a literal "{").
    qsizetype bracedQuantifierLength() const
    {
        qsizetype k = 1;
        const auto digitsFrom = [&](qsizetype at) {
            qsizetype n = 0;
            while (has(at + n) && isAsciiDigit(peek(at + n)))
                ++n;
            return n;
        };
        const qsizetype first = digitsFrom(k);
        if (first == 0)
            return 0;
        k += first;
        if (has(k) && peek(k) == u',') {
            ++k;
            k += digitsFrom(k);
        }
        if (!has(k) || peek(k) != u'}')
            return 0;
        return k + 1;
    }

    bool atQuantifier() const
    {
        const QChar c = peek();
        if (atEnd())
            return false;
        return c == u'*' || c == u'+' || c == u'?' || (c == u'{' && bracedQuantifierLength() > 0);
    }

    void parseQuantifier(bool quantifiable)
    {
        if (!atQuantifier())
            return;
        if (!quantifiable)
            fail(QStringLiteral("nothing to repeat"));
        const QChar c = peek();
        if (c == u'{') {
            const qsizetype length = bracedQuantifierLength();
            const QString body = _p.mid(_i + 1, length - 2);
            const qsizetype comma = body.indexOf(u',');
            const auto bound = [&](const QString &digits) {
                bool ok = false;
                const qulonglong v = digits.toULongLong(&ok);
                // PCRE2 cannot count further; ECMAScript could, but no rule needs it.
                if (!ok || v > 65535)
                    fail(QStringLiteral("repeat count too large"));
                return v;
            };
            const qulonglong low = bound(comma < 0 ? body : body.left(comma));
            if (comma >= 0 && comma + 1 < body.size() && bound(body.mid(comma + 1)) < low)
                fail(QStringLiteral("numbers out of order in {} quantifier"));
            _out += _p.mid(_i, length);
            _i += length;
        } else {
            _out += c;
            ++_i;
        }
        if (!atEnd() && peek() == u'?') {
            _out += u'?';
            ++_i;
        }
        if (atQuantifier())
            fail(QStringLiteral("nothing to repeat"));
    }

    // Reads a legacy octal escape (Annex B) at the current position, which
    // holds an octal digit; at most three digits and at most \377.
    char16_t parseLegacyOctal()
    {
        int value = peek().unicode() - u'0';
        const int maxDigits = value <= 3 ? 3 : 2;
        ++_i;
        for (int n = 1; n < maxDigits && !atEnd() && isOctalDigit(peek()); ++n) {
            value = value * 8 + (peek().unicode() - u'0');
            ++_i;
        }
        return char16_t(value);
    }

    // \xhh and \uhhhh; anything shorter is the letter itself (Annex B).
    // At the "x" or "u"; returns the code unit and consumes what it used.
    char16_t parseHexOrIdentity()
    {
        const qsizetype digits = peek() == u'x' ? 2 : 4;
        int value = 0;
        for (qsizetype n = 1; n <= digits; ++n) {
            const int h = has(n) ? hexValue(peek(n)) : -1;
            if (h < 0) {
                const char16_t letter = peek().unicode();
                ++_i;
                return letter;
            }
            value = value * 16 + h;
        }
        _i += digits + 1;
        return char16_t(value);
    }

    // Control, hex and identity escapes shared by atoms and classes. At the
    // character after the backslash; returns false if `c` is not one of them.
    bool parseCharacterEscape(char16_t &unit)
    {
        const QChar c = peek();
        switch (c.unicode()) {
        case u'f': unit = 0x0c; ++_i; return true;
        case u'n': unit = 0x0a; ++_i; return true;
        case u'r': unit = 0x0d; ++_i; return true;
        case u't': unit = 0x09; ++_i; return true;
        case u'v': unit = 0x0b; ++_i; return true; // PCRE2's \v would be every vertical space
        case u'x':
        case u'u': unit = parseHexOrIdentity(); return true;
        default: return false;
        }
    }

    void parseAtomEscape()
    {
        ++_i; // the backslash
        if (atEnd())
            fail(QStringLiteral("\\ at end of pattern"));
        const QChar c = peek();
        char16_t unit = 0;
        if (c == u'd' || c == u'D' || c == u'w' || c == u'W') {
            // Without UCP PCRE2 keeps these to ASCII, as ECMAScript does.
            _out += u'\\';
            _out += c;
            ++_i;
        } else if (c == u's') {
            _out += u'[' + ecmaWhiteSpaceClassBody() + u']';
            ++_i;
        } else if (c == u'S') {
            _out += QStringLiteral("[^") + ecmaWhiteSpaceClassBody() + u']';
            ++_i;
        } else if (parseCharacterEscape(unit)) {
            appendCodeUnit(_out, unit);
        } else if (c == u'c') {
            if (has(1) && isAsciiLetter(peek(1))) {
                appendCodeUnit(_out, char16_t(peek(1).unicode() % 32));
                _i += 2;
            } else {
                // "\c" without a letter is a backslash; the "c" is read next.
                appendCodeUnit(_out, u'\\');
            }
        } else if (c == u'0' && !(has(1) && isAsciiDigit(peek(1)))) {
            appendCodeUnit(_out, 0);
            ++_i;
        } else if (isAsciiDigit(c)) {
            parseDecimalEscape();
        } else if (c == u'k' && _hasNamedGroups) {
            if (peek(1) != u'<')
                fail(QStringLiteral("invalid named reference"));
            _i += 2;
            const QString name = parseGroupName();
            _out += QStringLiteral("\\k<") + name + u'>';
        } else {
            appendCodeUnit(_out, c.unicode());
            ++_i;
        }
    }

    // A back-reference when it names an existing group; otherwise, as Annex B
    // has it, a legacy octal escape or the digit itself.
    void parseDecimalEscape()
    {
        qsizetype n = 0;
        while (has(n) && isAsciiDigit(peek(n)))
            ++n;
        bool ok = false;
        const qulonglong number = _p.mid(_i, n).toULongLong(&ok);
        if (peek() != u'0' && ok && number <= qulonglong(_groupCount)) {
            _out += QStringLiteral("(?:\\g{%1})").arg(number);
            _i += n;
        } else if (isOctalDigit(peek())) {
            appendCodeUnit(_out, parseLegacyOctal());
        } else {
            appendCodeUnit(_out, peek().unicode());
            ++_i;
        }
    }

    // One class atom; returns true and sets `escape` for \d \D \s \S \w \W.
    bool parseClassAtom(char16_t &unit, char16_t &escape)
    {
        escape = 0;
        if (peek() != u'\\') {
            unit = peek().unicode();
            ++_i;
            return false;
        }
        ++_i;
        if (atEnd())
            fail(QStringLiteral("\\ at end of pattern"));
        const QChar c = peek();
        if (c == u'd' || c == u'D' || c == u's' || c == u'S' || c == u'w' || c == u'W') {
            escape = c.unicode();
            ++_i;
            return true;
        }
        if (c == u'b') {
            unit = 0x08;
            ++_i;
        } else if (parseCharacterEscape(unit)) {
        } else if (c == u'c') {
            const QChar next = peek(1);
            if (has(1) && (isAsciiLetter(next) || isAsciiDigit(next) || next == u'_')) {
                unit = char16_t(next.unicode() % 32);
                _i += 2;
            } else {
                unit = u'\\'; // the "c" is the next atom
            }
        } else if (c == u'0' && !(has(1) && isAsciiDigit(peek(1)))) {
            unit = 0;
            ++_i;
        } else if (isOctalDigit(c)) {
            unit = parseLegacyOctal();
        } else if (c == u'k' && _hasNamedGroups) {
            fail(QStringLiteral("invalid escape \\k in a class"));
        } else {
            unit = c.unicode();
            ++_i;
        }
        return false;
    }

    void appendClassItems(QString &out, const QList<ClassItem> &items) const
    {
        for (const ClassItem &item : items) {
            if (item.kind == ClassItem::Escape) {
                if (item.escape == u's') {
                    out += ecmaWhiteSpaceClassBody();
                } else {
                    out += u'\\';
                    out += QChar(item.escape);
                }
            } else {
                appendCodeUnit(out, item.low);
                if (item.high != item.low) {
                    out += u'-';
                    appendCodeUnit(out, item.high);
                }
            }
        }
    }

    void parseClass()
    {
        ++_i; // "["
        bool negated = false;
        if (!atEnd() && peek() == u'^') {
            negated = true;
            ++_i;
        }
        QList<ClassItem> items;
        bool hasNonSpace = false;
        const auto add = [&](char16_t unit, char16_t escape) {
            if (escape == u'S') {
                hasNonSpace = true;
                return;
            }
            if (escape)
                items.append({ClassItem::Escape, 0, 0, escape});
            else
                items.append({ClassItem::Range, unit, unit, 0});
        };
        for (;;) {
            if (atEnd())
                fail(QStringLiteral("missing terminating ] for character class"));
            if (peek() == u']') {
                ++_i;
                break;
            }
            char16_t low = 0, lowEscape = 0;
            parseClassAtom(low, lowEscape);
            if (!atEnd() && peek() == u'-' && has(1) && peek(1) != u']') {
                ++_i;
                char16_t high = 0, highEscape = 0;
                parseClassAtom(high, highEscape);
                if (lowEscape || highEscape) {
                    // A class escape cannot bound a range; Annex B keeps all three.
                    add(low, lowEscape);
                    add(u'-', 0);
                    add(high, highEscape);
                } else if (low > high) {
                    fail(QStringLiteral("range out of order in character class"));
                } else {
                    items.append({ClassItem::Range, low, high, 0});
                }
            } else {
                add(low, lowEscape);
            }
        }

        QString rest;
        appendClassItems(rest, items);
        const QString &space = ecmaWhiteSpaceClassBody();
        if (!hasNonSpace) {
            if (rest.isEmpty())
                _out += negated ? QStringLiteral("[\\u0000-\\uffff]") : QStringLiteral("(?!)");
            else
                _out += (negated ? QStringLiteral("[^") : QStringLiteral("[")) + rest + u']';
            return;
        }
        // PCRE2 has no "not white space" item for ECMAScript's set inside a
        // class, so the class becomes an equivalent group.
        if (!negated)
            _out += rest.isEmpty() ? QStringLiteral("[^") + space + u']'
                                   : QStringLiteral("(?:[^") + space + QStringLiteral("]|[") + rest + QStringLiteral("])");
        else
            _out += rest.isEmpty() ? QStringLiteral("[") + space + u']'
                                   : QStringLiteral("(?:(?![") + rest + QStringLiteral("])[") + space + QStringLiteral("])");
    }

    const QString &_p;
    qsizetype _i = 0;
    QString _out;
    int _groupCount = 0;
    bool _hasNamedGroups = false;
};

bool isPlainText(const QString &pattern)
{
    static const QString special = QStringLiteral("^$\\.*+?()[]{}|");
    for (const QChar c : pattern) {
        if (special.contains(c))
            return false;
    }
    return !pattern.isEmpty();
}

// One match block per thread, grown to the largest pattern seen, so that a
// pass over a table does not allocate for every rule and word.
class ThreadMatchData
{
public:
    ~ThreadMatchData()
    {
        if (_data)
            pcre2_match_data_free(_data);
    }

    pcre2_match_data *get(quint32 pairs)
    {
        if (pairs > _pairs) {
            if (_data)
                pcre2_match_data_free(_data);
            _data = pcre2_match_data_create(pairs, nullptr);
            _pairs = _data ? pairs : 0;
            if (!_data)
                throw std::bad_alloc();
        }
        return _data;
    }

private:
    pcre2_match_data *_data = nullptr;
    quint32 _pairs = 0;
};

QString pcre2ErrorText(int code)
{
    PCRE2_UCHAR buffer[256];
    const int length = pcre2_get_error_message(code, buffer, std::size(buffer));
    if (length < 0)
        return QStringLiteral("error %1").arg(code);
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer), length);
}

} // namespace

QString EcmaPattern::toPcre2Pattern(const QString &ecmaPattern)
{
    return EcmaToPcre2(ecmaPattern).translate();
}

quint32 EcmaPattern::pcre2CompileOptions()
{
    // UTF stays off (and cannot be switched on from inside a pattern): the
    // subject is matched as bare UTF-16 code units, as ECMAScript does without
    // its Unicode flag.
    return PCRE2_ALT_BSUX | PCRE2_ALLOW_EMPTY_CLASS | PCRE2_MATCH_UNSET_BACKREF | PCRE2_DOLLAR_ENDONLY
           | PCRE2_NEVER_UTF | PCRE2_NEVER_UCP | PCRE2_NEVER_BACKSLASH_C;
}

EcmaPattern::EcmaPattern(const QString &pattern, Engine engine)
    : _source(pattern)
{
    const QString translated = toPcre2Pattern(pattern);
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code *code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.utf16()), PCRE2_SIZE(translated.size()),
                                     pcre2CompileOptions(), &errorCode, &errorOffset, nullptr);
    if (!code)
        rejectPattern(pattern, pcre2ErrorText(errorCode));
    _code.reset(code, [](pcre2_code *c) { pcre2_code_free(c); });
    // Without JIT support in the library the interpreter does the same work, slower.
    if (engine == Engine::Jit)
        pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    uint32_t captures = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
    _ovectorPairs = captures + 1;
    if (isPlainText(pattern)) {
        _literal = pattern;
        _requiredUnit = pattern.front().unicode();
        return;
    }
    uint32_t type = 0;
    uint32_t unit = 0;
    if (pcre2_pattern_info(code, PCRE2_INFO_FIRSTCODETYPE, &type) == 0 && type == 1
        && pcre2_pattern_info(code, PCRE2_INFO_FIRSTCODEUNIT, &unit) == 0) {
        _requiredUnit = char16_t(unit);
    } else if (pcre2_pattern_info(code, PCRE2_INFO_LASTCODETYPE, &type) == 0 && type == 1
               && pcre2_pattern_info(code, PCRE2_INFO_LASTCODEUNIT, &unit) == 0) {
        _requiredUnit = char16_t(unit);
    }
}

QString EcmaPattern::replaceAll(const QString &subject, QStringView replacement) const
{
    if (_literal.isEmpty())
        return replaceAllWithEngine(subject, replacement);
    qsizetype from = subject.indexOf(_literal);
    if (from < 0)
        return subject;
    QString out;
    out.reserve(subject.size() + replacement.size());
    qsizetype copied = 0;
    while (from >= 0) {
        out += QStringView(subject).sliced(copied, from - copied);
        out += replacement;
        copied = from + _literal.size();
        from = subject.indexOf(_literal, copied);
    }
    out += QStringView(subject).sliced(copied);
    return out;
}

QString EcmaPattern::replaceAllWithEngine(const QString &subject, QStringView replacement) const
{
    static thread_local ThreadMatchData matchData;
    pcre2_match_data *data = matchData.get(_ovectorPairs);
    const auto *units = reinterpret_cast<PCRE2_SPTR>(subject.utf16());
    const auto length = PCRE2_SIZE(subject.size());

    QString out;
    bool matched = false;
    PCRE2_SIZE searchFrom = 0;
    PCRE2_SIZE copied = 0;
    while (searchFrom <= length) {
        const int rc = pcre2_match(_code.get(), units, length, searchFrom, 0, data, nullptr);
        if (rc == PCRE2_ERROR_NOMATCH)
            break;
        if (rc < 0)
            throw std::runtime_error(QStringLiteral("Matching \"%1\" failed: %2")
                                         .arg(_source, pcre2ErrorText(rc))
                                         .toStdString());
        const PCRE2_SIZE *ovector = pcre2_get_ovector_pointer(data);
        const PCRE2_SIZE start = ovector[0];
        const PCRE2_SIZE end = ovector[1];
        if (!matched) {
            out.reserve(subject.size() + replacement.size());
            matched = true;
        }
        out += QStringView(subject).sliced(qsizetype(copied), qsizetype(start - copied));
        out += replacement;
        copied = end;
        if (end == start) {
            // An empty match would be found again at the same place.
            if (end >= length)
                break;
            searchFrom = end + 1;
        } else {
            searchFrom = end;
        }
    }
    if (!matched)
        return subject;
    out += QStringView(subject).sliced(qsizetype(copied));
    return out;
}

#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

struct pcre2_real_code_16;

// A regular expression written in ECMAScript syntax without the Unicode flag,
// matched case-sensitively on UTF-16 code units, single-line, with "." not
// matching line terminators. The rule tables were authored against exactly
// that dialect, including its forgiving corners (a literal "{", "[:" inside a
// class, "$" inside a class), so the pattern is rewritten into PCRE2 syntax
// that means the same thing rather than handed to a regex engine whose
// dialect merely looks similar.
//
// Immutable once built; copies share the compiled program and may be used
// from several threads at once.
class EcmaPattern final
{
public:
    enum class Engine { Jit, Interpreter };

    // Throws FormatError when the pattern is not valid ECMAScript or uses a
    // construct that cannot be expressed faithfully.
    explicit EcmaPattern(const QString &pattern, Engine engine = Engine::Jit);

    const QString &source() const { return _source; }

    // True when the pattern is plain text; matching then skips the regex engine.
    bool isLiteral() const { return !_literal.isEmpty(); }

    // A code unit that every match contains, when there is one; a text
    // without it cannot match, which lets callers skip the search.
    std::optional<char16_t> requiredCodeUnit() const { return _requiredUnit; }

    // Every non-overlapping match, left to right, replaced by `replacement`
    // taken literally ("$" and "\" mean nothing special). After an empty match
    // the search moves on by one code unit. Returns `subject` itself (shared,
    // not copied) when nothing matches. Throws std::runtime_error when the
    // engine gives up (for example on its backtracking limit).
    QString replaceAll(const QString &subject, QStringView replacement) const;

    // Same as replaceAll but always through the compiled regex, even for plain
    // text; lets tests and benchmarks hold the literal shortcut to the engine.
    QString replaceAllWithEngine(const QString &subject, QStringView replacement) const;

    // The PCRE2 pattern (16-bit, UTF off) that means what `ecmaPattern`
    // means in ECMAScript. Throws FormatError as the constructor does.
    static QString toPcre2Pattern(const QString &ecmaPattern);

    // The compile options the translated pattern is meant for.
    static quint32 pcre2CompileOptions();

private:
    QString _source;
    QString _literal;
    std::shared_ptr<pcre2_real_code_16> _code;
    quint32 _ovectorPairs = 1;
    std::optional<char16_t> _requiredUnit;
};

/*
 * Checks EcmaPattern, which takes an ECMAScript regular expression without the Unicode flag,
 * compiles it with PCRE2 and replaces every match with literal text. Each row of the main table
 * goes through replaceAll, which may take a plain-text shortcut, and through replaceAllWithEngine
 * on both the JIT and the interpreter; all three must give the expected string. requiredCodeUnit
 * is also checked against each row whose subject changed. Invalid patterns must throw FormatError
 * carrying the original source, and the replacement is never scanned for $ or backslash
 * references.
 */
#include "tools/transliterator/ecma_pattern.h"

#include "enums/errors.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Expected results were taken from a JavaScript engine running
// subject.replace(new RegExp(pattern, "g"), () => "X"), i.e. ECMAScript
// without the Unicode flag; the rows cover the shapes the rule tables use and
// the places where PCRE2's own dialect reads the same text differently.
class TestEcmaPattern : public QObject
{
    Q_OBJECT

private slots:
    void replacesLikeEcmaScript_data();
    void replacesLikeEcmaScript();
    void rejectsInvalidPatterns_data();
    void rejectsInvalidPatterns();
    void replacementIsLiteral_data();
    void replacementIsLiteral();
};

void TestEcmaPattern::replacesLikeEcmaScript_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("expected");

    // Without the Unicode flag [:Nd:] is an ordinary class of ':', 'N' and 'd', with the second
    // colon adding nothing. So ':Nd' becomes three Xs and the digit stays.
    QTest::newRow("posix-like class is three characters") << QString(u"[:Nd:]"_s) << QString(u":Nd1a"_s) << QString(u"XXX1a"_s);
    // The braces do not hold a number, so they are literal. The pattern is class, '{', U+066B,
    // '}', class, and it matches only that exact five-unit shape.
    QTest::newRow("posix-like class inside digit separator rule, literal shape") << QString(u"[:Nd:]{\u066B}[:Nd:]"_s) << QString(u"N{\u066B}d"_s) << QString(u"X"_s);
    QTest::newRow("digit separator rule ignores real digits") << QString(u"[:Nd:]{\u066B}[:Nd:]"_s) << QString(u"1\u066B2"_s) << QString(u"1\u066B2"_s);
    QTest::newRow("braces after a class are literal") << QString(u"[:Nd:]{\u066B}"_s) << QString(u":\u066B"_s) << QString(u":\u066B"_s);
    // Inside a class $ is an ordinary character, so [^$vowels] excludes the seven characters $, v,
    // o, w, e, l and s.
    QTest::newRow("dollar inside a negated class") << QString(u"[^$vowels]"_s) << QString(u"$vowelsab"_s) << QString(u"$vowelsXX"_s);
    // At the start of the subject the look-behind has nothing to look at, so the first U+0648
    // stays. After 'a' and after U+0628 it matches. After 'v', '$' and 'e', which are in the
    // excluded set, it does not.
    QTest::newRow("look-behind needs one allowed character") << QString(u"(?<=[^$vowels])\u0648"_s) << QString(u"\u0648a\u0648v\u0648$\u0648e\u0648\u0628\u0648"_s) << QString(u"\u0648aXv\u0648$\u0648e\u0648\u0628X"_s);
    QTest::newRow("caret anchors at the start only") << QString(u"^\u0648"_s) << QString(u"\u0648\u0648"_s) << QString(u"X\u0648"_s);
    // No multiline flag is set, so ^ and $ see only the ends of the whole subject. $ does not
    // match before a final line feed.
    QTest::newRow("caret not after a line feed") << QString(u"^a"_s) << QString(u"a\u000Aa"_s) << QString(u"X\u000Aa"_s);
    QTest::newRow("dollar only at the very end") << QString(u"a$"_s) << QString(u"a\u000A"_s) << QString(u"a\u000A"_s);
    QTest::newRow("dollar at the end") << QString(u"a$"_s) << QString(u"aba"_s) << QString(u"abX"_s);
    // The dot stops only at LF, CR, U+2028 and U+2029. U+0085 counts as an ordinary character and
    // is replaced.
    QTest::newRow("dot skips line terminators") << QString(u"."_s) << QString(u"a\u000A\u000D\u2028\u2029\u0085b"_s) << QString(u"X\u000A\u000D\u2028\u2029XX"_s);
    // Matching works on UTF-16 code units. One dot takes half of a surrogate pair, so 'a.b' misses
    // the astral character and 'a..b' spans it.
    QTest::newRow("dot matches one surrogate half") << QString(u"a.b"_s) << QString(u"a\U0001F600b"_s) << QString(u"a\U0001F600b"_s);
    QTest::newRow("two dots match a surrogate pair") << QString(u"a..b"_s) << QString(u"a\U0001F600b"_s) << QString(u"X"_s);
    QTest::newRow("negated class matches each surrogate half") << QString(u"[^x]"_s) << QString(u"\U0001F600x"_s) << QString(u"XXx"_s);
    // A class holding a lone high surrogate matches the first half of the pair, which leaves the
    // low half 0xDE00 behind in the output.
    QTest::newRow("lone surrogate in a class") << QString(u"[\\uD83D]"_s) << QString(u"\U0001F600"_s) << u"X"_s + QChar(0xDE00);
    QTest::newRow("astral literal matches its pair") << QString(u"\U0001F600"_s) << QString(u"a\U0001F600"_s) << QString(u"aX"_s);
    // \s follows ECMAScript's list of white space. U+0085, U+180E and U+200B are outside it and
    // survive.
    QTest::newRow("ECMAScript white space") << QString(u"\\s"_s) << QString(u"a\u0009\u000A\u000B\u000C\u000D \u00A0\u1680\u2000\u200A\u2028\u2029\u202F\u205F\u3000\uFEFF\u0085\u180E\u200Bz"_s) << QString(u"aXXXXXXXXXXXXXXXX\u0085\u180E\u200Bz"_s);
    QTest::newRow("not white space") << QString(u"\\S"_s) << QString(u"a \u00A0b\u0085"_s) << QString(u"X \u00A0XX"_s);
    QTest::newRow("not white space in a class") << QString(u"[\\S]"_s) << QString(u"a \u3000b"_s) << QString(u"X \u3000X"_s);
    QTest::newRow("class with other items and not white space") << QString(u"[a\\S]"_s) << QString(u"a b\u00A0c"_s) << QString(u"X X\u00A0X"_s);
    // [^a\S] is a negated union, so it matches white space only. Like [^\S] below, it replaces
    // both the space and the no-break space.
    QTest::newRow("negated class with not white space") << QString(u"[^a\\S]"_s) << QString(u"a b\u00A0c"_s) << QString(u"aXbXc"_s);
    QTest::newRow("negated not white space alone") << QString(u"[^\\S]"_s) << QString(u"a b\u00A0c"_s) << QString(u"aXbXc"_s);
    QTest::newRow("white space in a class") << QString(u"[x\\s]"_s) << QString(u"x y\u2028"_s) << QString(u"XXyX"_s);
    // \v is only the vertical tab, not a class of vertical white space.
    QTest::newRow("vertical tab escape is one character") << QString(u"\\v"_s) << QString(u"\u000B\u000A\u2028\u000C"_s) << QString(u"X\u000A\u2028\u000C"_s);
    // \d, \w and \b are ASCII-only. Their negations inside classes therefore cover digits and
    // letters of every other script.
    QTest::newRow("digit escape is ASCII only") << QString(u"\\d"_s) << QString(u"1\u0662\u0661"_s) << QString(u"X\u0662\u0661"_s);
    QTest::newRow("non-digit in a class covers other scripts") << QString(u"[\\D]"_s) << QString(u"a\u06621"_s) << QString(u"XX1"_s);
    QTest::newRow("word character in a negated class") << QString(u"[^\\W]"_s) << QString(u"a\u00E9_"_s) << QString(u"X\u00E9X"_s);
    QTest::newRow("word boundary is ASCII") << QString(u"\\b\u00E9"_s) << QString(u"a\u00E9 \u00E9"_s) << QString(u"aX \u00E9"_s);
    QTest::newRow("case sensitive") << QString(u"a"_s) << QString(u"Aa"_s) << QString(u"AX"_s);
    // A group that did not take part makes \1 match the empty string, so the pattern reduces to
    // 'b'.
    QTest::newRow("unset back-reference matches empty") << QString(u"(a)?\\1b"_s) << QString(u"b"_s) << QString(u"X"_s);
    QTest::newRow("back-reference") << QString(u"(a)\\1"_s) << QString(u"aaa"_s) << QString(u"Xa"_s);
    // [] can never match and [^] matches any code unit, line terminators included.
    QTest::newRow("empty class never matches") << QString(u"a[]"_s) << QString(u"a"_s) << QString(u"a"_s);
    QTest::newRow("negated empty class matches anything") << QString(u"[^]"_s) << QString(u"a\u000A"_s) << QString(u"XX"_s);
    QTest::newRow("closing bracket is literal") << QString(u"]"_s) << QString(u"a]"_s) << QString(u"aX"_s);
    QTest::newRow("closing brace is literal") << QString(u"}"_s) << QString(u"a}"_s) << QString(u"aX"_s);
    QTest::newRow("open brace is literal") << QString(u"a{"_s) << QString(u"a{"_s) << QString(u"X"_s);
    // A brace that does not open a valid {n}, {n,} or {n,m} is literal text, so 'x{,2}' matches
    // itself.
    QTest::newRow("brace without digits is literal") << QString(u"x{,2}"_s) << QString(u"x{,2}xx"_s) << QString(u"Xxx"_s);
    QTest::newRow("braced quantifier") << QString(u"a{2}"_s) << QString(u"aaaaa"_s) << QString(u"XXa"_s);
    QTest::newRow("open braced quantifier") << QString(u"a{2,}"_s) << QString(u"aaaaab"_s) << QString(u"Xb"_s);
    QTest::newRow("ranged quantifier") << QString(u"a{1,2}"_s) << QString(u"aaa"_s) << QString(u"XX"_s);
    QTest::newRow("lazy quantifier") << QString(u"a+?"_s) << QString(u"aaa"_s) << QString(u"XXX"_s);
    QTest::newRow("unicode escape") << QString(u"\\u0041"_s) << QString(u"AB"_s) << QString(u"XB"_s);
    QTest::newRow("unicode escape with braces is a repeated u") << QString(u"\\u{2}"_s) << QString(u"uuu"_s) << QString(u"Xu"_s);
    QTest::newRow("short unicode escape is the letter") << QString(u"\\u12"_s) << QString(u"u12"_s) << QString(u"X"_s);
    QTest::newRow("hex escape") << QString(u"\\x41"_s) << QString(u"A"_s) << QString(u"X"_s);
    QTest::newRow("short hex escape is the letter") << QString(u"\\x4"_s) << QString(u"x4"_s) << QString(u"X"_s);
    QTest::newRow("identity escape of a letter") << QString(u"\\a"_s) << QString(u"a"_s) << QString(u"X"_s);
    // \e is just the letter 'e' here, so U+001B is left alone.
    QTest::newRow("identity escape of the letter e") << QString(u"\\e"_s) << QString(u"e\u001B"_s) << QString(u"X\u001B"_s);
    QTest::newRow("NUL escape") << QString(u"\\0"_s) << QString(u"a\u0000"_s) << QString(u"aX"_s);
    QTest::newRow("legacy octal escape") << QString(u"\\07"_s) << QString(u"\u0007"_s) << QString(u"X"_s);
    // \101 is octal for 65, which is 'A'.
    QTest::newRow("legacy octal of three digits") << QString(u"\\101"_s) << QString(u"A"_s) << QString(u"X"_s);
    QTest::newRow("digit escape without groups") << QString(u"\\8"_s) << QString(u"8"_s) << QString(u"X"_s);
    // With only one group, \10 is not a back-reference but octal 10, which is 8, the backspace
    // U+0008.
    QTest::newRow("back-reference number beyond groups is octal") << QString(u"(a)\\10"_s) << QString(u"a\u0008"_s) << QString(u"X"_s);
    QTest::newRow("control escape") << QString(u"\\cA"_s) << QString(u"\u0001"_s) << QString(u"X"_s);
    // \c with no letter after it stays a backslash and a 'c', matching those two characters.
    QTest::newRow("backslash c without letter") << QString(u"\\c"_s) << QString(u"\\c"_s) << QString(u"X"_s);
    QTest::newRow("backspace in a class") << QString(u"[\\b]"_s) << QString(u"\u0008b"_s) << QString(u"Xb"_s);
    // Next to a class escape the '-' cannot form a range, so [\d-z] is digits, '-' and 'z'.
    QTest::newRow("class escape cannot bound a range") << QString(u"[\\d-z]"_s) << QString(u"-5zy"_s) << QString(u"XXXy"_s);
    QTest::newRow("range in a class") << QString(u"[b-d]"_s) << QString(u"abcde"_s) << QString(u"aXXXe"_s);
    QTest::newRow("caret later in a class is literal") << QString(u"[a^]"_s) << QString(u"^a"_s) << QString(u"XX"_s);
    QTest::newRow("look-behind sees the text before the search point") << QString(u"(?<=a)b"_s) << QString(u"abab"_s) << QString(u"aXaX"_s);
    QTest::newRow("negative look-behind") << QString(u"(?<!a)b"_s) << QString(u"abcb"_s) << QString(u"abcX"_s);
    QTest::newRow("look-ahead") << QString(u"a(?=b)"_s) << QString(u"abac"_s) << QString(u"Xbac"_s);
    QTest::newRow("negative look-ahead") << QString(u"a(?!b)"_s) << QString(u"abac"_s) << QString(u"abXc"_s);
    // After an empty match the search moves on by one code unit, which puts an X before every
    // character and one at the end.
    QTest::newRow("empty matches advance by one") << QString(u"x*"_s) << QString(u"abc"_s) << QString(u"XaXbXcX"_s);
    // Traced through 'baaac': an empty match before 'b', then 'aaa', then an empty match before
    // 'c', then one at the end, giving X b X X c X.
    QTest::newRow("empty and non-empty matches") << QString(u"a*"_s) << QString(u"baaac"_s) << QString(u"XbXXcX"_s);
    QTest::newRow("matches do not overlap") << QString(u"aa"_s) << QString(u"aaa"_s) << QString(u"Xa"_s);
    QTest::newRow("alternation takes the first that matches") << QString(u"a|ab"_s) << QString(u"ab"_s) << QString(u"Xb"_s);
    QTest::newRow("named group and named reference") << QString(u"(?<n>a)\\k<n>"_s) << QString(u"aaa"_s) << QString(u"Xa"_s);
    // \k is a plain 'k' when the pattern has no named groups.
    QTest::newRow("k without named groups is a letter") << QString(u"\\k"_s) << QString(u"k"_s) << QString(u"X"_s);
    QTest::newRow("non-capturing group with quantifier") << QString(u"(?:ab)+"_s) << QString(u"ababa"_s) << QString(u"Xa"_s);
    // PCRE2's start-of-pattern verbs mean nothing here. Escaped they are literal text, and the
    // unescaped form is among the rejected patterns below.
    QTest::newRow("PCRE2 verbs are not special") << QString(u"\\(\\*UTF\\)"_s) << QString(u"(*UTF)"_s) << QString(u"X"_s);
    QTest::newRow("hash is literal") << QString(u"#a"_s) << QString(u"#a"_s) << QString(u"X"_s);
}

void TestEcmaPattern::replacesLikeEcmaScript()
{
    QFETCH(QString, pattern);
    QFETCH(QString, subject);
    QFETCH(QString, expected);

    // The same source is compiled once for each engine, so a difference between the JIT and the
    // interpreter shows up as a failed row.
    const EcmaPattern jit(pattern, EcmaPattern::Engine::Jit);
    const EcmaPattern interpreted(pattern, EcmaPattern::Engine::Interpreter);
    // The plain-text shortcut, the JIT and the interpreter must not disagree.
    QCOMPARE(jit.replaceAll(subject, u"X"), expected);
    QCOMPARE(jit.replaceAllWithEngine(subject, u"X"), expected);
    QCOMPARE(interpreted.replaceAllWithEngine(subject, u"X"), expected);
    // Callers skip the search when the subject lacks this unit.
    if (const auto required = jit.requiredCodeUnit(); required && expected != subject)
        QVERIFY(subject.contains(QChar(*required)));
}

void TestEcmaPattern::rejectsInvalidPatterns_data()
{
    QTest::addColumn<QString>("pattern");

    QTest::newRow("(") << QString(u"("_s);
    QTest::newRow(")") << QString(u")"_s);
    QTest::newRow("*a") << QString(u"*a"_s);
    QTest::newRow("a**") << QString(u"a**"_s);
    QTest::newRow("[a") << QString(u"[a"_s);
    // Inline flags are not ECMAScript syntax and must be refused.
    QTest::newRow("(?i)a") << QString(u"(?i)a"_s);
    QTest::newRow("a{2,1}") << QString(u"a{2,1}"_s);
    QTest::newRow("[z-a]") << QString(u"[z-a]"_s);
    QTest::newRow("\\") << QString(u"\\"_s);
    // A quantifier on a look-behind assertion is refused.
    QTest::newRow("(?<=a)*") << QString(u"(?<=a)*"_s);
    // A second braced quantifier straight after the first is refused.
    QTest::newRow("a{2}{3}") << QString(u"a{2}{3}"_s);
    // The (?P<name>) form of named groups is not ECMAScript syntax.
    QTest::newRow("(?P<n>a)") << QString(u"(?P<n>a)"_s);
    QTest::newRow("(*UTF)a") << QString(u"(*UTF)a"_s);
}

void TestEcmaPattern::rejectsInvalidPatterns()
{
    QFETCH(QString, pattern);
    try {
        EcmaPattern compiled(pattern);
        // If the pattern is accepted, the failure message shows its PCRE2 translation, so the
        // reading that let it through is visible.
        QFAIL(qPrintable(u"accepted: "_s + EcmaPattern::toPcre2Pattern(pattern)));
    } catch (const FormatError &error) {
        // The error must report the ECMAScript source, not the translated text.
        QCOMPARE(error.source(), pattern);
    }
}

void TestEcmaPattern::replacementIsLiteral_data()
{
    QTest::addColumn<QString>("pattern");

    QTest::newRow("plain text") << u"a"_s;
    QTest::newRow("with a group") << u"(a)"_s;
}

void TestEcmaPattern::replacementIsLiteral()
{
    QFETCH(QString, pattern);
    const EcmaPattern compiled(pattern);
    // $&, $1, \1 and $$ all come out verbatim: 'bab' becomes 'b', the replacement text unchanged,
    // then 'b'. This holds whether or not the pattern has a group.
    QCOMPARE(compiled.replaceAll(u"bab"_s, u"$&$1\\1$$"), u"b$&$1\\1$$b"_s);
}

// Runs with a QCoreApplication only, since nothing here needs widgets.
QTEST_GUILESS_MAIN(TestEcmaPattern)
#include "tst_ecma_pattern.moc"

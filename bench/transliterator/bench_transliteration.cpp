// Transliteration throughput on 10,000-line Coptic and Arabic texts, the way
// the reader runs it (compiled once; rules skipped when a word lacks a code
// unit they need; plain-text rules by substring search; JIT for the rest),
// against every rule searched in every word by the regex engine with and
// without JIT, and against QRegularExpression compiled once per rule (the
// plain way).

#include "tools/transliterator/arabic_transliteration_rules.h"
#include "tools/transliterator/coptic_transliteration_rules.h"
#include "tools/transliterator/transliterated_language.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>

namespace {

// Together with kWordsPerLine this fixes the workload: 10,000 lines of 12 words gives 120,000
// words per table, the count that report turns into throughput.
constexpr int kLines = 10000;
constexpr int kWordsPerLine = 12;

// Words as the books write them: hymn text, abbreviations under a macron,
// letters with the jenkim, names.
const QStringList &copticWords()
{
    // The pool is built once, on the first call, as a function-local static and split on single
    // spaces, so each space-separated token becomes one entry; a token listed twice is simply
    // picked twice as often.
    static const QStringList words = QString::fromUtf16(
        u"\u2CAC\u2C89\u2CA3\u2C89 \u2C9B\u2C89 \u2C98\u2C81\u2CA3\u2C93\u2C81 \u03EF\u2CA5\u0300\u2C99\u2C8F "
        u"\u2C9B\u0300\u2CA3\u2C9F\u2C99\u2CA1\u2C93 \u2C89\u2CA7\u2CA5\u0300\u2C99\u2C81\u2CA3\u2CB1\u2C9F\u2CA9\u2CA7 "
        u"\u2CA0\u2C93\u2CAD\u0300\u2CA3\u2C93\u2CA5\u2CA7\u2C9F\u2CA5 \u2C81\u03E5\u2CA7\u2CB1\u2C9B\u03E5 "
        u"\u2C89\u0300\u2C83\u2C9F\u2C97 \u03E7\u2C89\u2C9B \u2C9B\u2C8F\u2C89\u2C91\u2C99\u2CB1\u2C9F\u2CA9\u2CA7 "
        u"\u2C86\u2C9F\u2C9D\u2C81 \u2CA0\u2C81\u2CA7\u2CA3\u2C93 \u2C95\u2C89 \u2CA8\u2C93\u2CB1 \u2C81\u0300\u2C85\u2C93\u2CB1 "
        u"\u2CA0\u0300\u2C9B\u2C89\u2CA9\u2C99\u2C81\u2CA7\u2C93 \u2C9F\u2CA9\u2C9F\u03E9 \u2CA1\u2C89\u2C95\u2CA1\u0300\u2C9B\u2C89\u2CA9\u2C99\u2C81 "
        u"\u2C89\u2C91\u2C9F\u2CA9\u2C81\u2C83 \u2C81\u0300\u2C99\u2C8F\u2C9B \u2C81\uFE26\u2C97\uFE26 \u2CA1\u2CAD\u0305\u2CA5\u0305 "
        u"\u2CAB\u03EF \u2CA0\u2CEA \u2C95\uFE26\u2C89\uFE26 \u2C98\u2C81\u2CA3\u2C93\u2C81\u2C99 \u03EB\u2C89 "
        u"\u2C9B\u0300\u2CA7\u2C89 \u2C81\u2CA9\u2CB1 \u2C89\u2CA9\u2C81\u2C9B\u2C85\u2C85\u2C89\u2C97\u2C93\u2C9F\u2C9B "
        u"\u2C92\u2C9F\u2CA9\u2C87\u2C81\u2C93 \u2C81\u2C83\u2C83\u2C81 \u2CA1\u2C93\u2C9F\u2CA9\u2C9F\u2C93 \u03E3\u2C81 "
        u"\u2C89\u2C9B\u2C89\u2C8F \u2C81\u2C9B\u2C9F\u2C9B \u2C89\u2C91\u2CA9\u2CA3\u2C9F\u2C9F\u2C9B").split(u' ');
    return words;
}

// Same shape as copticWords: one static list split on spaces and handed back by const reference
// for makeText to draw from.
const QStringList &arabicWords()
{
    static const QStringList words = QString::fromUtf16(
        u"\u0628\u0633\u0645 \u0627\u0644\u0622\u0628 \u0648\u0627\u0644\u0627\u0628\u0646 \u0648\u0627\u0644\u0631\u0648\u062D "
        u"\u0627\u0644\u0642\u062F\u0633 \u0625\u0644\u0647 \u0648\u0627\u062D\u062F \u0622\u0645\u064A\u0646 "
        u"\u0627\u0644\u0645\u0633\u064A\u062D \u0642\u0627\u0645 \u0645\u0646 \u0628\u064A\u0646 \u0627\u0644\u0623\u0645\u0648\u0627\u062A "
        u"\u0627\u0644\u0633\u064E\u0651\u0644\u0627\u0645\u064F \u0639\u064E\u0644\u064E\u064A\u0652\u0643\u064F\u0645\u0652 "
        u"\u0646\u0639\u0645\u060C \u0644\u0627\u061B \u0644\u0645\u0627\u0630\u0627\u061F \u0627\u0644\u0644\u0640\u0647 "
        u"\u0639\u064A\u062F \u0661\u0662\u0663 \u0627\u0644\u0631\u0628 \u064A\u0633\u0648\u0639 \u0627\u0644\u0634\u0639\u0628 "
        u"\u0627\u0644\u0643\u0627\u0647\u0646 \u0627\u0644\u0634\u0645\u0627\u0633 \u0627\u0631\u062D\u0645\u0646\u0627 "
        u"\u064A\u0627 \u0627\u0644\u0644\u0647 \u0622\u0628\u0627\u0626\u0646\u0627 \u0645\u0624\u0645\u0646 "
        u"\u0627\u0644\u0639\u0630\u0631\u0627\u0621 \u0645\u0631\u064A\u0645 \u0627\u0644\u0642\u062F\u064A\u0633\u064A\u0646").split(u' ');
    return words;
}

// Builds kLines lines, each of kWordsPerLine words drawn uniformly from pool and joined with
// single spaces. A fixed seed gives the same text on every run, so timings compare like with like;
// main passes seeds 1 and 2. The pool must not be empty, since the distribution's upper bound is
// size - 1.
QStringList makeText(const QStringList &pool, unsigned seed)
{
    std::mt19937 random(seed);
    // Both bounds are inclusive: a pool of 40 words yields indices 0 through 39.
    std::uniform_int_distribution<qsizetype> pick(0, pool.size() - 1);
    QStringList lines;
    lines.reserve(kLines);
    for (int l = 0; l < kLines; ++l) {
        QStringList words;
        for (int w = 0; w < kWordsPerLine; ++w)
            words << pool.at(pick(random));
        lines << words.join(u' ');
    }
    return lines;
}

// The reader's per-word algorithm with a different matcher per rule.
using WordRewrite = std::function<QString(qsizetype rule, const QString &word)>;

// Applies the rules in table order, each to every word, so a later rule sees the output of earlier
// ones. When a rule's replacement can insert a space, the words are rejoined and split again so
// the following rules see the new boundaries; for example, a word rewritten to "a b" becomes the
// two words "a" and "b" for rule r + 1.
QString transliterateWith(const TransliterationRuleTable &table, const QString &text, const WordRewrite &rewrite)
{
    QStringList words = text.split(u' ');
    for (qsizetype r = 0; r < table.size(); ++r) {
        for (QString &word : words)
            word = rewrite(r, word);
        if (table.rules().at(r).replacementSplitsWord)
            words = words.join(u' ').split(u' ');
    }
    return words.join(u' ');
}

// Runs work three times and returns the middle timing in milliseconds, so a single slow or fast
// outlier does not set the figure.
double medianMs(const std::function<void()> &work)
{
    double runs[3];
    for (double &run : runs) {
        QElapsedTimer timer;
        timer.start();
        work();
        // nsecsElapsed is in nanoseconds; dividing by 1e6 gives milliseconds, e.g. 2,500,000 ns
        // becomes 2.5 ms.
        run = timer.nsecsElapsed() / 1e6;
    }
    std::sort(std::begin(runs), std::end(runs));
    return runs[1];
}

// Words per second is words over seconds, and the per-line figure is in microseconds: 120,000
// words in 600 ms gives 200,000 words/s and 60 us per line over 10,000 lines.
void report(const char *what, double ms, qsizetype words, qsizetype lines)
{
    std::printf("  %-34s %9.1f ms  %10.0f words/s  %8.1f us/line\n", what, ms, words / (ms / 1000.0),
                ms * 1000.0 / lines);
}

void benchTable(const char *name, const std::shared_ptr<const TransliterationRuleTable> &table, const QStringList &text)
{
    // Counted from the line count rather than from the text, which holds because makeText puts
    // exactly kWordsPerLine words on every line.
    const qsizetype words = text.size() * kWordsPerLine;
    std::printf("%s: %lld lines of %d words, %lld rules\n", name, qlonglong(text.size()), kWordsPerLine,
                qlonglong(table->size()));

    const TransliteratedLanguage language(QStringLiteral("x-t"), table);
    QStringList expected;
    // The reader pass runs first because it fills expected, which every later pass compares
    // against; expected is cleared inside the lambda because medianMs runs it three times.
    const double reader = medianMs([&] {
        expected.clear();
        for (const QString &line : text)
            expected << language.transliterate(line);
    });
    report("reader (skip, substring, JIT)", reader, words, text.size());

    // Every rule searched in every word, as the rules are written; the
    // reader's shortcuts must not change a single line.
    const auto everyRuleThroughEngine = [&](const TransliterationRuleTable &rules, qsizetype &differing) {
        // Reset on each run, so the count left behind is the one from the last of the three runs.
        differing = 0;
        for (qsizetype l = 0; l < text.size(); ++l) {
            const QString out = transliterateWith(rules, text.at(l), [&](qsizetype r, const QString &word) {
                const auto &rule = rules.rules().at(r);
                return rule.compiled.replaceAllWithEngine(word, rule.replacement);
            });
            // The comparison adds 1 for each line that differs from the reader's output and 0
            // otherwise.
            differing += out != expected.at(l);
        }
    };
    qsizetype jitDiffering = 0;
    const double jitOnly = medianMs([&] { everyRuleThroughEngine(*table, jitDiffering); });
    report("PCRE2 JIT, every rule and word", jitOnly, words, text.size());

    // Built from the same entries with only the engine changed, so the gap between this pass and
    // the JIT pass is down to the engine alone.
    const TransliterationRuleTable interpreted(table->entries(), EcmaPattern::Engine::Interpreter);
    qsizetype interpreterDiffering = 0;
    const double interpreter = medianMs([&] { everyRuleThroughEngine(interpreted, interpreterDiffering); });
    report("PCRE2 interpreter, every rule", interpreter, words, text.size());
    if (jitDiffering || interpreterDiffering)
        std::printf("  MISMATCH: the reader differs from the engine on %lld / %lld lines\n", qlonglong(jitDiffering),
                    qlonglong(interpreterDiffering));

    // The plain way reads the patterns in PCRE2's own dialect (UTF mode), so
    // the shapes it rejects are skipped and its output is not the same text.
    QList<QRegularExpression> plain;
    int rejected = 0;
    // Every pattern is appended, valid or not, so that index r in plain always lines up with rule
    // r in the table.
    for (const auto &[pattern, replacement] : table->entries()) {
        QRegularExpression re(pattern);
        if (!re.isValid())
            ++rejected;
        plain << re;
    }
    qsizetype differing = 0;
    const double qre = medianMs([&] {
        differing = 0;
        for (qsizetype l = 0; l < text.size(); ++l) {
            const QString out = transliterateWith(*table, text.at(l), [&](qsizetype r, const QString &word) {
                // A rejected rule leaves the word as it is, so the pipeline keeps running and only
                // the output text differs.
                if (!plain.at(r).isValid())
                    return word;
                // QString::replace changes the string in place, and the word arrives as a const
                // reference, so it is copied first.
                QString copy = word;
                return copy.replace(plain.at(r), table->rules().at(r).replacement);
            });
            differing += out != expected.at(l);
        }
    });
    report("QRegularExpression (plain way)", qre, words, text.size());
    std::printf("  (QRegularExpression rejects %d patterns; its output differs on %lld lines)\n", rejected,
                qlonglong(differing));

    // The table is built and thrown away; the timing covers only construction, which includes
    // compiling every pattern.
    const double buildJit = medianMs([&] { TransliterationRuleTable rebuilt(table->entries()); });
    const double buildInterpreter = medianMs(
        [&] { TransliterationRuleTable rebuilt(table->entries(), EcmaPattern::Engine::Interpreter); });
    std::printf("  building the table: %.2f ms with JIT, %.2f ms without\n", buildJit, buildInterpreter);

    // text must not be empty here; the total is divided by kRepeats, so 40 ms over 2000 calls
    // prints 20 us per line.
    const QString line = text.first();
    constexpr int kRepeats = 2000;
    const double single = medianMs([&] {
        for (int i = 0; i < kRepeats; ++i)
            (void)language.transliterate(line);
    });
    std::printf("  one line of %d words: %.1f us\n\n", kWordsPerLine, single * 1000.0 / kRepeats);
}

} // namespace

int main()
{
    // Each table gets its own seeded text, and benchTable prints one section per language.
    benchTable("Coptic", CopticTransliterationRules::unicodeToEnglishRules(), makeText(copticWords(), 1));
    benchTable("Arabic", ArabicTransliterationRules::arabicToEnglishRules(), makeText(arabicWords(), 2));
    return 0;
}

/*
 * Checks TransliteratedLanguage, which runs an ordered table of ECMAScript-pattern rules over
 * text, and the Coptic and Arabic tables it is built from. Text is split into words at plain
 * spaces only. Each rule in turn runs over every word, and the text is split again before the next
 * rule, so a space a rule inserts starts a new word, while ^ and look-behinds see only the current
 * word. Sample rows line up many rules against output taken from a JavaScript engine. The other
 * tests pin table sizes and sharing, the answer for an empty or missing table, rejection of
 * duplicate or invalid patterns, and the order of languages kept by Transliterator::init.
 */
#include "tools/transliterator/arabic_transliteration_rules.h"
#include "tools/transliterator/coptic_transliteration_rules.h"
#include "tools/transliterator/transliterated_language.h"
#include "tools/transliterator/transliterator.h"

#include "common/coro_test.h"
#include "enums/errors.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Selects which shared table languageFor builds a language from. It is registered as a metatype so
// that rows can carry it.
enum class Table { Coptic, Arabic };
using RuleList = QList<std::pair<QString, QString>>;

// Each call builds a new TransliteratedLanguage, but the rule table behind it comes from the
// table's own factory.
TransliteratedLanguage languageFor(Table table)
{
    return table == Table::Coptic
               ? TransliteratedLanguage(u"coptic-t"_s, CopticTransliterationRules::unicodeToEnglishRules())
               : TransliteratedLanguage(u"arabic-t"_s, ArabicTransliterationRules::arabicToEnglishRules());
}

// Builds a language from ad hoc (pattern, replacement) pairs kept in the given order. Building the
// table compiles each pattern, so a repeated or invalid pattern throws from this call.
TransliteratedLanguage languageWithRules(const RuleList &rules)
{
    return TransliteratedLanguage(u"test-t"_s, std::make_shared<const TransliterationRuleTable>(rules));
}

} // namespace

Q_DECLARE_METATYPE(Table)
Q_DECLARE_METATYPE(RuleList)

class TestTransliteration : public QObject
{
    Q_OBJECT

private slots:
    void documentedExamples_data();
    void documentedExamples();
    void tableSamples_data();
    void tableSamples();
    void tablesHoldEveryRule();
    void emptyTableAnswersError();
    void wordsAreSplitAtSpacesOnly_data();
    void wordsAreSplitAtSpacesOnly();
    void duplicatePatternIsRejected();
    void transliteratorInitKeepsLanguages();
};

void TestTransliteration::documentedExamples_data()
{
    QTest::addColumn<Table>("table");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("abbreviation expanded then transliterated")
        << Table::Coptic << u"\u2C81\uFE26\u2C97\uFE26"_s << u"all\u0113louia"_s;
    // Rules run in table order, not longest match first. An earlier pair rule rewrites part of the
    // text before the longer pattern gets its turn, which gives 'abva'.
    QTest::newRow("earlier pair rule wins over the longer one")
        << Table::Coptic << u"\u2C81\u2C83\u2C83\u2C81"_s << u"abva"_s;
    QTest::newRow("grave accent") << Table::Coptic << u"\u2C89\u0300\u2C83\u2C9F\u2C97"_s << u"\u00E9vol"_s;
    // The Coptic table also holds rules for plain ASCII: 'see' loses one 'e' and '@' becomes ':'.
    QTest::newRow("ASCII rules of the Coptic table") << Table::Coptic << u"see @"_s << u"se :"_s;
    // The two spaces leave an empty word between them, which must come back as two spaces.
    QTest::newRow("two spaces survive")
        << Table::Coptic << u"\u2C9B\u2C89\u2C99  \u2CA1\u2C89\u2C95"_s << u"nem  pek"_s;
    QTest::newRow("first waw of a word")
        << Table::Arabic << u"\u0648\u0627\u0644\u0633\u0644\u0627\u0645"_s << u"w\u0101lsl\u0101m"_s;
    QTest::newRow("ain and yeh") << Table::Arabic << u"\u0639\u064A\u062F"_s << u"3yd"_s;
    // Each Arabic-Indic digit maps to its ASCII digit.
    QTest::newRow("Arabic-Indic digits") << Table::Arabic << u"\u0661\u0662\u0663"_s << u"123"_s;
}

void TestTransliteration::documentedExamples()
{
    QFETCH(Table, table);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    // The whole text is transliterated in one call, with its spaces kept in place.
    QCOMPARE(languageFor(table).transliterate(input), expected);
}

// Each row puts the patterns of one group of rules side by side as words (and
// a few real lines), so a mistyped pattern, replacement or combining mark, or
// a rule out of order, changes the output. The expected text comes from
// running the same tables through a JavaScript engine.
void TestTransliteration::tableSamples_data()
{
    QTest::addColumn<Table>("table");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("coptic: abbreviations and symbols")
        << Table::Coptic
        << QString(u"\u2C80\uFE26\u2C97\uFE26 \u2C81\uFE26\u2C97\uFE26 \u2C80\uFE26\u2C99\uFE26 \u2C81\uFE26\u2C99\uFE26 \u2C80\uFE26\u2CA1\uFE26\u2C9F\uFE26\u2CA5\uFE26 \u2C81\uFE26\u2CA1\uFE26\u2C9F\uFE26\u2CA5\uFE26 \u2C80\uFE26\u2CA3\uFE26\u2C93\uFE26 \u2C81\uFE26\u2CA3\uFE26\u2C93\uFE26 \u2C86\uFE26\u2C81\uFE26\u2C87\uFE26 \u2C87\uFE26\u2C81\uFE26\u2C87\uFE26 \u2C86\u0305\u2C9F\u0305 \u2C87\u0305\u2C9F\u0305 \u2C86\u033F\u2C9F\uFE26\u2C9D\uFE26 \u2C87\uFE26\u2C9F\uFE26\u2C9D\uFE26 \u2C88\uFE26\u2C91\uFE26\u2CA9\uFE26 \u2C89\uFE26\u2C91\uFE26\u2CA9\uFE26 \u2C88\uFE26\u2CA9\uFE26\u2C81\uFE26\u2C85\uFE26 \u2C89\uFE26\u2CA9\uFE26\u2C81\uFE26\u2C85\uFE26 Z\u0305 \u2C8D\u0305 \u2C90\uFE26\u2CA5\uFE26 \u2C91\uFE26\u2CA5\uFE26 \u2C90\uFE26\u2CA9\uFE26 \u2C91\uFE26\u2CA9\u0305 \u2C92\u2C97\uFE26\u2C8F\uFE26\u2C99\uFE26 \u2C93\u2C97\uFE26\u2C8F\uFE26\u2C99\uFE26 \u2C92\uFE26\u2C8F\uFE26\u2CA5\uFE26 \u2C93\uFE26\u2C8F\uFE26\u2CA5\uFE26 \u2C92\u2CA5\uFE26\u2C97\uFE26 \u2C93\u2CA5\uFE26\u2C97\uFE26 \u2C92\u2CB1\uFE26\u2C81\uFE26 \u2C93\u2CB1\uFE26\u2C81\uFE26 \u2C92\u2CB1\uFE26\u2C9B\uFE26 \u2C93\u2CB1\uFE26\u2C9B\uFE26 \u2C94\uFE26\u2C89\uFE26\u2CAB\uFE26 \u2C95\uFE26\u2C89\uFE26\u2CAB\uFE26 \u2C94\uFE26\u2C89\uFE26 \u2C95\uFE26\u2C89\uFE26 \u2C94\uFE26\u2C89\uFE26\u2C9B\uFE26 \u2C95\uFE26\u2C89\uFE26\u2C9B\uFE26 \u2C94\uFE26\u2CA5\uFE26 \u2C95\uFE26\u2CA5\uFE26 \u2C94\uFE26\u2CA9\uFE26 \u2C95\uFE26\u2CA9\uFE26 \u2C94\uFE26\u2C9B\uFE26 \u2C95\uFE26\u2C9B\uFE26 \u2C96\u2C9F\uFE26\u2CA9\uFE26\u2C95\uFE26 \u2C97\u2C9F\uFE26\u2CA9\uFE26\u2C95\uFE26 \u2C98\u2C81\uFE26\u2CA3\uFE26 \u2C99\u2C81\uFE26\u2CA3\uFE26 \u2CE5 \u2C98\u2C81\uFE26\u2CA7\uFE26 \u2C99\u2C81\uFE26\u2CA7\uFE26 \u2C98\uFE26\u2C89\uFE26 \u2C99\uFE26\u2C89\uFE26 \u2C98\u2C93\u2CAD\uFE26\u2C81\uFE26 \u2C99\u2C93\u2CAD\uFE26\u2C81\uFE26 \u2CA0\u2C81\uFE26\u2CA9\uFE26 \u2CA1\u2C81\uFE26\u2CA9\uFE26 \u2CA0\u2C89\uFE26\u2CA7\uFE26 \u2CA1\u2C89\uFE26\u2CA7\uFE26 \u2CA0\u03ED\uFE26\u2CA5\uFE26 \u2CA1\u03ED\uFE26\u2CA5\uFE26 \u2CA0\u2C9F\uFE26\u2CA5\uFE26 \u2CA1\u2C9F\uFE26\u2CA5\uFE26 \u2CA0\u2CEA \u2CA1\u2CEA \u2CA0\u2CAD\u0305\u2CA5\u0305 \u2CA1\u2CAD\u0305\u2CA5\u0305 \u2CE6 \u2CA0\uFE26\u2C81\uFE26\u2CA3\uFE26 \u2CA1\uFE26\u2C81\uFE26\u2CA3\uFE26 \u2CA0\uFE26\u2C9B\uFE26\u2C81\uFE26 \u2CA1\uFE26\u2C9B\uFE26\u2C81\uFE26 \u2CA0\uFE26\u2CA3\uFE26 \u2CA1\uFE26\u2CA3\uFE26 \u2CA0\uFE26\u2CA3\uFE26\u2C81\uFE26 \u2CA1\uFE26\u2CA3\uFE26\u2C81\uFE26 \u2CE7 \u2CA4\uFE26\u2CA3\uFE26\u2CA5\uFE26 \u2CA5\uFE26\u2CA3\uFE26\u2CA5\uFE26 \u2CA4\uFE26\u2CA9\uFE26\u2C9B\uFE26 \u2CA5\uFE26\u2CA9\uFE26\u2C9B\uFE26 \u2CA4\uFE26\u2CB1\uFE26\u2CA3\uFE26 \u2CA5\uFE26\u2CB1\uFE26\u2CA3\uFE26 \u2CE8 \u2CA6\uFE26\u2CB1\uFE26\u2C83\uFE26 \u2CA7\uFE26\u2CB1\uFE26\u2C83\uFE26 \u2CA8\uFE26\u2CA5\uFE26 \u2CA9\uFE26\u2CA5\u0305 \u2CA8\uFE26\u2CA9\uFE26 \u2CA9\uFE26\u2CA9\uFE26 \u2CAA\u03EF \u2CAB\u03EF \u2CAC\uFE26\u2C89\u0305 \u2CAD\u0305\u2C89\u0305 \u2CAC\uFE26\u2C89\u0305\u2CA3\uFE26 \u2CAD\u0305\u2C89\u0305\u2CA3\uFE26 \u2CAC\uFE26\u2CA3\uFE26 \u2CAD\u0305\u2CA3\uFE26 \u2CE9 \u2CAC\uFE26\u2CA5\u0305 \u2CAD\u0305\u2CA5\u0305 \u03E3\uFE26\u2C83\uFE26\u2C97\uFE26 \u03E2\uFE26\u2C97\uFE26 \u03E3\uFE26\u2C97\uFE26 \u2CEA \u2C9F\uFE26\u2CA5\uFE26 \u03ED\uFE26\u2CA5\uFE26 \u2CE4"_s)
        << QString(u"All\u0113louia all\u0113louia Am\u0113n am\u0113n Apostolos apostolos Ariepresveein ariepresveein Daved zaviz Zoxa zoxa Zoxasi zoxasi Ethouab ethouab Evanngelion evanngelion Shashf shashf Theos theos Theou theou Ierousal\u0113m ierousal\u0113m I\u0113sous i\u0113sous Isra\u0113l isra\u0113l I\u014Dann\u0113s i\u014Dann\u0113s I\u014Dann\u0113n i\u014Dann\u0113n Kephaleon kephaleon Kerie kerie Kerien\uFE26 kerien\uFE26 Kerios kerios Keriou keriou Kerion kerion Loukas loukas Markos markos marteros Matheos matheos Menensa menensa Mikha\u0113l mikha\u0113l Pavlos pavlos Petros petros Pchois pchois Pchois pchois Pchois pchois Piekhristos piekhristos parthenos Parthenos parthenos ePnevma epnevma Pat\u0113r pat\u0113r Pat\u0113ra\uFE26 pat\u0113ra\uFE26 estavros eStavros estavros Sen the\u014D sen the\u014D S\u014Dt\u0113r s\u014Dt\u0113r tavr T\u014Dbh t\u014Dbh Eios eios Eiou eiou ePhnouti ephnouti Shere shere Sherer\uFE26 sherer\uFE26 Khronos khronos khristos Khristos khristos sha \u00E9vol Sh\uFE26lel sh\u0300lel chois chois chois ou"_s);
    QTest::newRow("coptic: proper names")
        << Table::Coptic
        << QString(u"\u2C80\u2C83\u2C87\u2C89\u2C9B\u2C81\u2C85\u2CB1 \u2C80\u2C87\u2C81\u2C99 \u2C80\u2C87\u2CB1\u2C9B\u2C81\u2C93 \u2C80\u2C97\u2C89\u2C9D\u2C81\u2C9B\u2C87\u2CA3\u2C93\u2C81\u2CA5 \u2C80\u2C9B\u2C87\u2CA3\u2C89\u2C81\u2CA5 \u2C82\u2C8F\u2C91\u2CA5\u2C81\u2C93\u2C87\u2C81 \u2CA4\u2C89\u2C87\u2CA3\u2C81\u2C95 \u2C86\u2C81\u2C99\u2C81\u2CA5\u2C95\u2C9F\u2CA5 \u2C86\u2C81\u2C9B\u2C93\u2C8F\u2C97 \u2C86\u2C81\u2CA9\u2C93\u2C87 \u2C86\u2C89\u2CA9\u2CA7\u2C89\u2CA3\u2C9F\u2C9B\u2C9F\u2C99\u2C93\u2C9F\u2C9B \u2C86\u2C93\u2C87\u2CA9\u2C99\u2C9F\u2CA5 \u2C86\u2C93\u2C9F\u2CA5\u2C95\u2C9F\u2CA3\u2C9F\u2CA5 \u2C86\u2C9F\u2C99\u2C89\u2CA7\u2C93\u2C9F\u2CA5 \u2C86\u2CA9\u2C99\u2C93\u2C81\u2C9B\u2C8F \u2C88\u2C9D\u2C9F\u2C87\u2C9F\u2CA5 \u2C90\u2C81\u2C87\u2C87\u2C89\u2C9F\u2CA5 \u2C90\u2C89\u2C9F\u0300\u2C87\u2CB1\u2CA3\u2C81 \u2C90\u2C89\u2C9F\u0300\u2C87\u2CB1\u2CA3\u2C9F\u2CA5 \u2C90\u2C89\u2C9F\u2C87\u2CB1\u2CA3\u2C9F\u2CA5 \u2C92\u2C9F\u2CA9\u2C87\u2C81\u2C93 \u2C92\u2C9F\u2CA9\u2C87\u2C81\u2CA5 \u2C92\u2C9F\u2CA9\u2C87\u2C89\u2C81\u0300 \u2C92\u2C9F\u2CA9\u2C87\u2C93\u2CA7 \u2C92\u2C9F\u2CA3\u2C87\u2C81\u2C9B\u2C8F\u2CA5 \u2C94\u2C97\u2C81\u2CA9\u2C87\u2C93\u2C9F\u2CA5 \u2C98\u2C89\u2C97\u2CAD\u2C93\u2CA5\u2C89\u2C87\u2C89\u2C95 \u2CA0\u2C81\u2CA3\u2C81\u2C87\u2C93\u2CA5\u2C9F\u2CA5 \u2CA0\u2CA3\u2C9F\u2C87\u2CA3\u2C9F\u2C99\u2C9F\u2CA5 \u2CA4\u2C9F\u2C87\u2C9F\u2C99\u2C81 \u2CAE\u2C81\u2C97\u2C99\u2C9F\u2C87\u2C93\u2C81 \u2CB0\u2C83\u2C87\u2C93\u2C9F\u2C9B \u03EE\u2C92\u2C9F\u2CA9\u2C87\u2C89\u2C81\u0300"_s)
        << QString(u"Abdenag\u014D Adam Ad\u014Dnai Alexandrias Andreas V\u0113thsaida Sedrak Damaskos Dani\u0113l Daved Devteronomion Didimos Dioskoros Dometious Demian\u0113 Exodos Thaddeos Theod\u014Dra Theod\u014Dros Theod\u014Dros Ioudai Ioudas Ioud\u0113a Ioudit Iordan\u0113s Klavdios Melshisedek Paradis\u014Ds Prodromos Sodoma Psalm\u014Ddia \u014Cbdion TiIoud\u0113a"_s);
    QTest::newRow("coptic: letter pairs")
        << Table::Coptic
        << QString(u"\u2C82\u2C81 \u2C83\u2C81 \u2C81\u2C83\u2C83\u2C81 \u2C82\u2C89 \u2C83\u2C89 \u2C82\u2C8F \u2C83\u2C8F \u2C82\u2CA9 \u2C83\u2CA9 \u2C82\u2C93 \u2C83\u2C93 \u2C82\u2C9F \u2C83\u2C9F \u2C82\u2CB1 \u2C83\u2CB1 \u2C84\u2C85 \u2C85\u2C85 \u2CAC\u2C89 \u2CAD\u2C89 \u2CAC\u2C8F \u2CAD\u2C8F \u2CAC\u2C93 \u2CAD\u2C93 \u2CAC\u2CA9 \u2CAD\u2CA9 \u2C80\u2CA9 \u2C81\u2CA9 \u2C88\u2CA9 \u2C89\u2CA9 \u2C9E\u2CA9 \u2C9F\u2CA9 \u03EA\u2C89 \u03EB\u2C89 \u03EA\u2C8F \u03EB\u2C8F \u03EA\u2C93 \u03EB\u2C93"_s)
        << QString(u"Va va abva Ve ve V\u0113 v\u0113 Ve ve Vi vi Vo vo V\u014D v\u014D Ng ng She she Sh\u0113 sh\u0113 Shi shi She she Av av Ev ev Ou ou Je je J\u0113 j\u0113 Ji ji"_s);
    QTest::newRow("coptic: letters with the grave accent")
        << Table::Coptic
        << QString(u"\u2C80\u0300 \u2C81\u0300 \u2C88\u0300 \u2C89\u0300 \u2C92\u0300 \u2C93\u0300 \u2C9E\u0300 \u2C9F\u0300 \u2CA8\u0300 \u2CA9\u0300 \u2CB0\u0300 \u2CB1\u0300 \u2C82\u0300 \u2C83\u0300 \u2C86\u0300 \u2C87\u0300 \u2C8C\u0300 \u2C8D\u0300 \u2C8E\u0300 \u2C8F\u0300 \u2C90\u0300 \u2C91\u0300 \u2C94\u0300 \u2C95\u0300 \u2C96\u0300 \u2C97\u0300 \u2C98\u0300 \u2C99\u0300 \u2C9A\u0300 \u2C9B\u0300 \u2C9C\u0300 \u2C9D\u0300 \u2CA0\u0300 \u2CA1\u0300 \u2CA2\u0300 \u2CA3\u0300 \u2CA4\u0300 \u2CA5\u0300 \u2CA6\u0300 \u2CA7\u0300 \u2CAA\u0300 \u2CAB\u0300 \u2CAC\u0300 \u2CAD\u0300 \u2CAE\u0300 \u2CAF\u0300 \u0300\u03E2 \u0300\u03E3 \u0300\u03E4 \u0300\u03E5 \u03E6\u0300 \u03E7\u0300 \u03E8\u0300 \u03E9\u0300 \u03EA\u0300 \u03EB\u0300 \u03EC\u0300 \u03ED\u0300 \u03EE\u0300 \u03EF\u0300"_s)
        << QString(u"A a \u00C9 \u00E9 I i O o I i \u014C \u014D eV ev eD ed eZ ez \u0112 \u0113 eTh eth eK ek eL el eM em eN en eX ex eP ep eR er eS es eT et ePh eph eKh ekh ePs eps eSh esh eF ef eKh ekh eH eh eG eg eSh esh eTi eti"_s);
    QTest::newRow("coptic: single letters")
        << Table::Coptic
        << QString(u"\u2C80 \u2C81 \u2C82 \u2C83 \u2C84 \u2C85 \u2C86 \u2C87 \u2C88 \u2C89 \u2C8A \u2C8B \u2C8C \u2C8D \u2C8E \u2C8F \u2C90 \u2C91 \u2C92 \u2C93 \u2C94 \u2C95 \u2C96 \u2C97 \u2C98 \u2C99 \u2C9A \u2C9B \u2C9C \u2C9D \u2C9E \u2C9F \u2CA0 \u2CA1 \u2CA2 \u2CA3 \u2CA4 \u2CA5 \u2CA6 \u2CA7 \u2CA8 \u2CA9 \u2CAA \u2CAB \u2CAC \u2CAD \u2CAE \u2CAF \u2CB0 \u2CB1 \u03E2 \u03E3 \u03E4 \u03E5 \u03E6 \u03E7 \u03E8 \u03E9 \u03EA \u03EB \u03EC \u03ED \u03EE \u03EF"_s)
        << QString(u"A a B b G g Z z E e Coou coou Z z \u0112 \u0113 Th th I i K k L l M m N n X x O o P p R r S s T t E e Ph ph Kh kh Ps ps \u014C \u014D Sh sh F f Kh kh H h G g Ch ch Ti ti"_s);
    QTest::newRow("coptic: ASCII rules")
        << Table::Coptic
        << QString(u"see eee e@e @@ \u2C89\u2C89"_s)
        << QString(u"se ee e:e :: ee"_s);
    QTest::newRow("coptic: abbreviations inside words")
        << Table::Coptic
        << QString(u"\u2CA1\u2C93\u2CA1\uFE26\u2C9B\uFE26\u2C81\uFE26 \u2C9B\u0300\u2CA7\u2C89\u2CAB\u03EF \u2C81\uFE26\u2C97\uFE26\u2C81\uFE26\u2C97\uFE26 \u2C94\uFE26\u2C89\uFE26\u2C9B\uFE26 \u2C95\uFE26\u2C89\uFE26\u2C9B\uFE26 \u2CA3\u2C81\u03E3\u2C93\u2CEA"_s)
        << QString(u"piepnevma enteephnouti all\u0113louiaall\u0113louia Kerien\uFE26 kerien\uFE26 rashichois"_s);
    QTest::newRow("coptic: hymn lines")
        << Table::Coptic
        << QString(u"\u2CAC\u2C89\u2CA3\u2C89 \u2C9B\u2C89 \u2C98\u2C81\u2CA3\u2C93\u2C81 \u03EF\u2CA5\u0300\u2C99\u2C8F \u2C9B\u0300\u2CA3\u2C9F\u2C99\u2CA1\u2C93 \u2C89\u2CA7\u2CA5\u0300\u2C99\u2C81\u2CA3\u2CB1\u2C9F\u2CA9\u2CA7 \u2CA0\u2C93\u2CAD\u0300\u2CA3\u2C93\u2CA5\u2CA7\u2C9F\u2CA5 \u2C81\u03E5\u2CA7\u2CB1\u2C9B\u03E5 \u2C89\u0300\u2C83\u2C9F\u2C97 \u03E7\u2C89\u2C9B \u2C9B\u2C8F\u2C89\u2C91\u2C99\u2CB1\u2C9F\u2CA9\u2CA7 \u2C86\u2C9F\u2C9D\u2C81 \u2CA0\u2C81\u2CA7\u2CA3\u2C93 \u2C95\u2C89 \u2CA8\u2C93\u2CB1 \u2C95\u2C89 \u2C81\u0300\u2C85\u2C93\u2CB1 \u2CA0\u0300\u2C9B\u2C89\u2CA9\u2C99\u2C81\u2CA7\u2C93 \u2C9F\u2CA9\u2C9F\u03E9 \u2CA1\u2C89\u2C95\u2CA1\u0300\u2C9B\u2C89\u2CA9\u2C99\u2C81 \u2C89\u2C91\u2C9F\u2CA9\u2C81\u2C83 \u2C81\u0300\u2C99\u2C8F\u2C9B"_s)
        << QString(u"Shere ne Maria tiesm\u0113 enrompi etesmar\u014Dout Piekhristos aft\u014Dnf \u00E9vol khen n\u0113ethm\u014Dout Zoxa Patri ke Ei\u014D ke agi\u014D ePnevmati ouoh pekepnevma ethouab am\u0113n"_s);
    // Characters no rule mentions come out unchanged, tab and no-break space included.
    QTest::newRow("coptic: other text passes through")
        << Table::Coptic
        << QString(u"(\u2C81) 1. -\u2C9B\u2C89\u2C99- A\u0009B \u2C9B\u2C89\u2C99\u00A0\u2CA1\u2C89\u2C95"_s)
        << QString(u"(a) 1. -nem- A\u0009B nem\u00A0pek"_s);
    // N{U+066B}d and :{U+066C}N are the literal shapes that the digit-separator patterns actually
    // match, so each comes out as a single punctuation mark. Between real digits the separators go
    // through the single-character rules instead, so 1 U+066B 2 gives '1.2'.
    QTest::newRow("arabic: punctuation and hamza forms")
        << Table::Arabic
        << QString(u"\u060C \u061B \u061F N{\u066B}d :{\u066C}N \u0661\u066B\u0662 \u0661\u066C\u0662 \u0621 \u0622 \u0623 \u0624 \u0625 \u0626 \u0633\u0624\u0627\u0644"_s)
        << QString(u", ; ? , . 1.2 1,2 \u02BE \u0101 a u i i\u2019 su\u0101l"_s);
    // Position decides. Alone or first in a word, U+0648 gives 'w' and U+064A gives 'y'. After a
    // letter they read differently, and the Latin s, v, $ and e show how later rules read text
    // that earlier rules already rewrote.
    QTest::newRow("arabic: waw and yeh by position")
        << Table::Arabic
        << QString(u"\u0648 \u064A \u0648\u0648 \u064A\u064A \u0628\u0648 \u0628\u064A s\u0648 v\u0648 $\u064A e\u064A \u0648\u0648\u0648"_s)
        << QString(u"w y wu yy b\u016B by su vu $y ey wu\u016B"_s);
    // Presentation forms map like their base letters. U+0640 maps to nothing, which leaves two
    // spaces in the output between 'gh' and 'f'.
    QTest::newRow("arabic: letters")
        << Table::Arabic
        << QString(u"\uFE8D \uFE8E \u0627 \uFE91 \uFE92 \uFE90 \u0628 \uFE97 \uFE98 \uFE96 \u0629 \u062A \uFE9B \uFE9C \uFE9A \u062B \uFE9F \uFEA0 \uFE9E \u062C \uFEA3 \uFEA4 \uFEA2 \u062D \uFEA7 \uFEA8 \uFEA6 \u062E \uFEA9 \uFEAA \u062F \uFEAB \uFEAC \u0630 \uFEAD \uFEAE \u0631 \uFEAF \uFEB0 \u0632 \uFEB3 \uFEB4 \uFEB2 \u0633 \uFEB7 \uFEB8 \uFEB6 \u0634 \uFEBB \uFEBC \uFEBA \u0635 \uFEBF \uFEC0 \uFEBE \u0636 \uFEC3 \uFEC4 \uFEC2 \u0637 \uFEC7 \uFEC8 \uFEC6 \u0638 \uFECB \uFECC \uFECA \u0639 \uFECF \uFED0 \uFECE \u063A \u0640 \uFED3 \uFED4 \uFED2 \u0641 \uFED7 \uFED8 \uFED6 \u0642 \uFEDB \uFEDC \uFEDA \u0643 \uFEDF \uFEE0 \uFEDE \u0644 \uFEE3 \uFEE4 \uFEE2 \u0645 \uFEE7 \uFEE8 \uFEE6 \u0646 \uFEEB \uFEEC \uFEEA \u0647 \uFEED \uFEEE \u0648 \u0649 \uFEF3 \uFEF4 \uFEF2 \u064A"_s)
        << QString(u"\u0101 \u0101 \u0101 b b b b t t t h t th th th th g g g g \u1E25 \u1E25 \u1E25 \u1E25 kh kh kh kh d d d z z z r r r z z z s s s s sh sh sh sh \u1E63 \u1E63 \u1E63 \u1E63 \u1E0D \u1E0D \u1E0D \u1E0D \u1E6D \u1E6D \u1E6D \u1E6D \u1E93 \u1E93 \u1E93 \u1E93 3 3 3 3 gh gh gh gh  f f f f q q q q k k k k l l l l m m m m n n n n h h h h w oo w \u0101 y y y y"_s);
    // Marks standing alone between spaces show each mark's own replacement, and a mark that maps
    // to nothing leaves two spaces. The last three words put marks after letters.
    QTest::newRow("arabic: vowel signs and marks")
        << Table::Arabic
        << QString(u"\u064B \u064C \u064D \u064E \u064F \u0650 \u0651 \u0652 \u0653 \u0654 \u0655 \u0656 \u0657 \u0658 \u0659 \u065A \u065B \u065C \u065D \u065E \u065F \u0628\u064E \u0628\u0650\u0651 \u0645\u064C"_s)
        << QString(u"an un in a u i \u02C9  \u0302 \u0309 2 a a t l m n y m a l ba bi\u02C9 mun"_s);
    QTest::newRow("arabic: digits and signs")
        << Table::Arabic
        << QString(u"\u0660 \u0661 \u0662 \u0663 \u0664 \u0665 \u0666 \u0667 \u0668 \u0669 \u066A \u066B \u066C \u066D \u0661\u0662\u0663 \u0665\u066A \u0661\u0660\u066B\u0665"_s)
        << QString(u"0 1 2 3 4 5 6 7 8 9 % . , * 123 5% 10.5"_s);
    // Whole lines of text. The last word is written in presentation forms, and its final character
    // has no rule, so it passes through unchanged.
    QTest::newRow("arabic: prayer lines")
        << Table::Arabic
        << QString(u"\u0628\u0633\u0645 \u0627\u0644\u0622\u0628 \u0648\u0627\u0644\u0627\u0628\u0646 \u0648\u0627\u0644\u0631\u0648\u062D \u0627\u0644\u0642\u062F\u0633 \u0625\u0644\u0647 \u0648\u0627\u062D\u062F \u0622\u0645\u064A\u0646 \u0627\u0644\u0645\u0633\u064A\u062D \u0642\u0627\u0645 \u0645\u0646 \u0628\u064A\u0646 \u0627\u0644\u0623\u0645\u0648\u0627\u062A \u0627\u0644\u0633\u064E\u0651\u0644\u0627\u0645\u064F \u0639\u064E\u0644\u064E\u064A\u0652\u0643\u064F\u0645\u0652 \u0646\u0639\u0645\u060C \u0644\u0627\u061B \u0644\u0645\u0627\u0630\u0627\u061F \u0627\u0644\u0644\u0640\u0647 \uFEE3\uFEA4\uFE92\uFE94"_s)
        << QString(u"bsm \u0101l\u0101b w\u0101l\u0101bn w\u0101lr\u016B\u1E25 \u0101lqds ilh w\u0101\u1E25d \u0101myn \u0101lmsy\u1E25 q\u0101m mn byn \u0101lam\u016B\u0101t \u0101lsa\u02C9l\u0101mu 3alaykum n3m, l\u0101; lm\u0101z\u0101? \u0101llh m\u1E25b\uFE94"_s);
}

void TestTransliteration::tableSamples()
{
    QFETCH(Table, table);
    QFETCH(QString, input);
    QFETCH(QString, expected);

    const QString actual = languageFor(table).transliterate(input);
    // The input is split as well so that the message can quote the source word beside the
    // mismatch. The index check covers rows whose word counts differ.
    const QStringList inputWords = input.split(u' ');
    const QStringList actualWords = actual.split(u' ');
    const QStringList expectedWords = expected.split(u' ');
    // Word by word first, so that a failure names the word that went wrong.
    for (qsizetype i = 0; i < qMin(actualWords.size(), expectedWords.size()); ++i) {
        QVERIFY2(actualWords.at(i) == expectedWords.at(i),
                 qPrintable(u"word %1 (%2): got \"%3\", expected \"%4\""_s.arg(i)
                                .arg(i < inputWords.size() ? inputWords.at(i) : QString(),
                                     actualWords.at(i), expectedWords.at(i))));
    }
    QCOMPARE(actual, expected);
}

void TestTransliteration::tablesHoldEveryRule()
{
    const auto coptic = CopticTransliterationRules::unicodeToEnglishRules();
    const auto arabic = ArabicTransliterationRules::arabicToEnglishRules();
    // Any rule added to or removed from either table changes these counts.
    QCOMPARE(coptic->size(), 306);
    QCOMPARE(arabic->size(), 158);
    // Built once and shared by every language entry.
    QCOMPARE(CopticTransliterationRules::unicodeToEnglishRules().get(), coptic.get());

    // No rule may match an empty text, or it would insert its replacement
    // into every empty word between two spaces.
    for (const auto *table : {coptic.get(), arabic.get()}) {
        for (const TransliterationRuleTable::Rule &rule : table->rules())
            QVERIFY2(rule.compiled.replaceAll(QString(), u"X").isEmpty(), qPrintable(rule.pattern));
    }
}

void TestTransliteration::emptyTableAnswersError()
{
    // A table with no rules and a null table pointer both give the fixed text 'Error
    // transliterating' instead of the input.
    const TransliteratedLanguage empty(u"coptic-t"_s, std::make_shared<const TransliterationRuleTable>());
    QCOMPARE(empty.transliterate(u"\u2C81"_s), u"Error transliterating"_s);
    const TransliteratedLanguage missing(u"coptic-t"_s, nullptr);
    QCOMPARE(missing.transliterate(u"\u2C81"_s), u"Error transliterating"_s);
}

void TestTransliteration::wordsAreSplitAtSpacesOnly_data()
{
    QTest::addColumn<RuleList>("rules");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    // Each word is matched on its own, so ^ anchors at the start of every word: both lone 'a's
    // become Z, and the 'a' in 'ba' stays.
    QTest::newRow("caret anchors at every word")
        << RuleList{{u"^a"_s, u"Z"_s}} << u"a a ba"_s << u"Z Z ba"_s;
    // A tab or no-break space does not split words, so a 'b' after one is not at a word start.
    // Only the 'b' after a plain space is.
    QTest::newRow("other white space stays inside its word")
        << RuleList{{u"^b"_s, u"Z"_s}} << u"a\tb a\u00A0b a b"_s << u"a\tb a\u00A0b a Z"_s;
    // The look-behind cannot see the previous word's 'x' across the space.
    QTest::newRow("look-behind sees only the current word")
        << RuleList{{u"(?<=x)y"_s, u"Z"_s}} << u"x y xy"_s << u"x y xZ"_s;
    // The first rule turns 'a' into 'b c'. The text is then split again, so ^c in the second rule
    // finds 'c' at a word start.
    QTest::newRow("a replacement with a space makes two words for later rules")
        << RuleList{{u"a"_s, u"b c"_s}, {u"^c"_s, u"X"_s}}
        << u"a"_s << u"b X"_s;
    // ' a  a ' splits into '', 'a', '', 'a' and ''. The empty words stay empty, so the leading,
    // doubled and trailing spaces all survive.
    QTest::newRow("empty words between spaces are kept")
        << RuleList{{u"a"_s, u"b"_s}} << u" a  a "_s << u" b  b "_s;
}

void TestTransliteration::wordsAreSplitAtSpacesOnly()
{
    QFETCH(RuleList, rules);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(languageWithRules(rules).transliterate(input), expected);
}

void TestTransliteration::duplicatePatternIsRejected()
{
    // Two rules with the same pattern are refused with ArgumentError even though their
    // replacements differ, while a pattern that does not compile gives FormatError.
    VMK_EXPECT_THROW(languageWithRules({{u"a"_s, u"b"_s}, {u"a"_s, u"c"_s}}), ArgumentError);
    VMK_EXPECT_THROW(languageWithRules({{u"(a"_s, u"b"_s}}), FormatError);
}

void TestTransliteration::transliteratorInitKeepsLanguages()
{
    // The languages are given in Arabic, Coptic order and must come back in that order once init
    // has run.
    Transliterator transliterator({languageFor(Table::Arabic), languageFor(Table::Coptic)});
    // init() is run to completion through runTask before the languages are read.
    runTask(transliterator.init());
    QCOMPARE(transliterator.languages().size(), 2);
    QCOMPARE(transliterator.languages().at(0).langKey(), u"arabic-t"_s);
    QCOMPARE(transliterator.languages().at(1).langKey(), u"coptic-t"_s);
}

QTEST_GUILESS_MAIN(TestTransliteration)
#include "tst_transliteration.moc"

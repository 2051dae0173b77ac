/*
 * Checks the text theme that textTheme builds from a window width, from a widget, or from a width
 * plus a font family. The width picks one of four steps of size factor and spacing factor. Each of
 * the fifteen styles has a fixed weight, base size, line height and optional letter spacing,
 * scaled by those factors and copied into the style's QFont. The data-driven test pins the edges
 * of the steps, and the table test walks every style. The widget tests show that the enclosing
 * window, not the widget itself, decides the step, and that an interface font set on the
 * application reaches the styles' fallback lists.
 */
#include "services/font_provider.h"
#include "ui/core/text_theme.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

using Style = TextTheme::Style;

// Qt Test runs each private slot as one test; a slot ending in _data fills the rows that the slot
// of the same name then reads through QFETCH.
class TestTextTheme : public QObject
{
    Q_OBJECT

private slots:
    void widthPicksTheFactors_data();
    void widthPicksTheFactors();
    void stylesAtAWideWindow();
    void everyStyleHasItsWeightAndLineHeight();
    void familyOfTheStyles();
    void windowOfTheContextDecides();
    void interfaceFamilyDrawsOtherScripts();
};

// Each pair of rows sits on both sides of a step edge. Exactly 400, 600 and 900 still belong to
// the lower step, and anything above moves up, so 900.5 already gets 1.3 and 1.15. A NaN width is
// expected to fall back to the narrowest factors, 1.0 and 1.0.
void TestTextTheme::widthPicksTheFactors_data()
{
    QTest::addColumn<qreal>("width");
    QTest::addColumn<qreal>("sizeFactor");
    QTest::addColumn<qreal>("spacingFactor");
    QTest::newRow("narrow 300") << 300.0 << 1.0 << 1.0;
    QTest::newRow("exactly 400") << 400.0 << 1.0 << 1.0;
    QTest::newRow("401") << 401.0 << 1.1 << 1.05;
    QTest::newRow("exactly 600") << 600.0 << 1.1 << 1.05;
    QTest::newRow("601") << 601.0 << 1.2 << 1.1;
    QTest::newRow("exactly 900") << 900.0 << 1.2 << 1.1;
    QTest::newRow("900.5") << 900.5 << 1.3 << 1.15;
    QTest::newRow("901") << 901.0 << 1.3 << 1.15;
    QTest::newRow("not a number") << qQNaN() << 1.0 << 1.0;
}

void TestTextTheme::widthPicksTheFactors()
{
    QFETCH(qreal, width);
    QFETCH(qreal, sizeFactor);
    QFETCH(qreal, spacingFactor);
    // Only a width is given here, so no widget supplies a resolution, and the expected point size
    // below assumes 96 dots per inch.
    const TextTheme theme = textTheme(width);
    QCOMPARE(theme.sizeFactor(), sizeFactor);
    QCOMPARE(theme.spacingFactor(), spacingFactor);
    // Sizes scale by the size factor. At 601 the 57 of displayLarge becomes 68.4 and the 14 of
    // bodyMedium becomes 16.8, which the font receives as 16.8 × 72 / 96 = 12.6 points.
    QCOMPARE(theme.displayLarge().fontSize, 57 * sizeFactor);
    QCOMPARE(theme.bodyMedium().fontSize, 14 * sizeFactor);
    // letterSpacing is dereferenced, so displayLarge must carry a spacing. The spacing scales by
    // the spacing factor, not the size factor: at 601 it is -0.25 × 1.1 = -0.275.
    QCOMPARE(*theme.displayLarge().letterSpacing, -0.25 * spacingFactor);
    // The font drawn is the size the style names, at the screen's resolution.
    QCOMPARE(theme.bodyMedium().font.pointSizeF(), 14 * sizeFactor * 72.0 / 96.0);
}

void TestTextTheme::stylesAtAWideWindow()
{
    // 1000 lies in the top step (1.3, 1.15). titleMedium's base size 16 becomes 20.8, its base
    // spacing 0.1 becomes 0.115, and displayLarge's -0.25 becomes -0.2875.
    const TextTheme theme = textTheme(1000.0);
    QCOMPARE(theme.titleMedium().fontSize, 20.8);
    QCOMPARE(*theme.titleMedium().letterSpacing, 0.115);
    QCOMPARE(*theme.displayLarge().letterSpacing, -0.2875);
    // QFont keeps spacing in 1/64 pixel steps.
    QVERIFY(qAbs(theme.titleMedium().font.letterSpacing() - 0.115) <= 1.0 / 64);
    // AbsoluteSpacing makes QFont read the value as pixels added per character rather than as a
    // percentage of the normal spacing.
    QCOMPARE(theme.titleMedium().font.letterSpacingType(), QFont::AbsoluteSpacing);
    // 900 and 900.5 straddle the top edge: 57 × 1.2 = 68.4 against 57 × 1.3 = 74.1.
    QCOMPARE(textTheme(900.0).displayLarge().fontSize, 68.4);
    QCOMPARE(textTheme(900.5).displayLarge().fontSize, 74.1);
    // Styles without a spacing of their own leave the widget's alone.
    QVERIFY(!theme.bodyLarge().letterSpacing);
    // The style's letterSpacing is empty rather than zero, so its font keeps QFont's default of 0.
    QCOMPARE(theme.bodyLarge().font.letterSpacing(), 0.0);
}

void TestTextTheme::everyStyleHasItsWeightAndLineHeight()
{
    // One row per style: the weight in QFont's scale, where 400 is normal, 600 demi-bold and 700
    // bold, plus the base size and line height at factor 1.
    struct Expected
    {
        Style style;
        int weight;
        qreal size;
        qreal lineHeight;
    };
    const Expected table[] = {
        {Style::displayLarge, 400, 57, 64},  {Style::displayMedium, 400, 45, 52}, {Style::displaySmall, 400, 36, 44},
        {Style::headlineLarge, 400, 32, 40}, {Style::headlineMedium, 400, 28, 36}, {Style::headlineSmall, 400, 24, 32},
        {Style::titleLarge, 600, 22, 28},    {Style::titleMedium, 600, 16, 24},   {Style::titleSmall, 600, 14, 20},
        {Style::bodyLarge, 400, 16, 24},     {Style::bodyMedium, 400, 14, 20},    {Style::bodySmall, 400, 12, 16},
        {Style::labelLarge, 700, 14, 20},    {Style::labelMedium, 700, 12, 16},   {Style::labelSmall, 700, 11, 16},
    };
    // 400 is the widest width still at factor 1, so the table's values apply unchanged. 1280 falls
    // in the 1.3 step.
    const TextTheme base = textTheme(400.0);
    const TextTheme wide = textTheme(1280.0);
    for (const Expected &row : table) {
        const TextTheme::TextStyle &style = base.style(row.style);
        QCOMPARE(style.fontWeight, row.weight);
        QCOMPARE(style.font.weight(), QFont::Weight(row.weight));
        QCOMPARE(style.fontSize, row.size);
        // lineHeight() gives an absolute height rather than a ratio. For displayLarge it is 64 at
        // factor 1 and 64 × 1.3 = 83.2 at 1280.
        QCOMPARE(style.lineHeight(), row.lineHeight);
        // Line heights are multiples, so they grow with the size.
        QCOMPARE(wide.style(row.style).lineHeight(), row.lineHeight * 1.3);
    }
    // Only three styles set a letter spacing.
    int withSpacing = 0;
    // The loop casts every integer below styleCount to Style, so the style enum must run from 0 to
    // styleCount - 1 without gaps.
    for (int i = 0; i < TextTheme::styleCount; ++i)
        withSpacing += base.style(Style(i)).letterSpacing ? 1 : 0;
    QCOMPARE(withSpacing, 3);
}

void TestTextTheme::familyOfTheStyles()
{
    // Without a family argument every style names Noto Serif, resolves its fallback list from an
    // empty family and hints Serif. With a named family each style keeps that name, resolves from
    // it, and drops the serif hint for AnyStyle.
    const TextTheme provided = textTheme(800.0);
    const TextTheme coptic = textTheme(800.0, u"CSAvvaShenoudaUnicode"_qs);
    for (int i = 0; i < TextTheme::styleCount; ++i) {
        QCOMPARE(provided.style(Style(i)).fontFamily, FontProvider::familyName(FontProvider::Family::notoSerif));
        // The expected list comes from the same resolver, so the check holds whatever fonts the
        // machine has installed.
        QCOMPARE(provided.style(Style(i)).font.families(), FontProvider::resolveFamilies(QString()));
        QCOMPARE(provided.style(Style(i)).font.styleHint(), QFont::Serif);
        QCOMPARE(coptic.style(Style(i)).fontFamily, u"CSAvvaShenoudaUnicode"_qs);
        // The named family is drawn through whatever covers Coptic on this machine.
        QCOMPARE(coptic.style(Style(i)).font.families(), FontProvider::resolveFamilies(u"CSAvvaShenoudaUnicode"_qs));
        QCOMPARE(coptic.style(Style(i)).font.styleHint(), QFont::AnyStyle);
    }
}

void TestTextTheme::windowOfTheContextDecides()
{
    // A widget deep inside a window: the window's width counts, not the widget's.
    QWidget window;
    auto *child = new QWidget(&window);
    child->resize(100, 50);
    // The window is 1000 wide while the child is only 100 wide, and the factor is 1.3. Resizing
    // only the window to 500 drops it to 1.1, so the width is read anew at each call.
    window.resize(1000, 700);
    QCOMPARE(textTheme(child).sizeFactor(), 1.3);
    window.resize(500, 700);
    QCOMPARE(textTheme(child).sizeFactor(), 1.1);
    // A null widget has no window to measure and gets the narrowest factor, 1.0.
    QCOMPARE(textTheme(nullptr).sizeFactor(), 1.0);
    // With a widget, the point size follows the window's logical vertical resolution instead of a
    // fixed 96. At 96 dpi the 14 × 1.1 = 15.4 pixels become 11.55 points.
    const qreal dpi = window.logicalDpiY();
    QCOMPARE(textTheme(child).bodyMedium().font.pointSizeF(), 14 * 1.1 * 72.0 / dpi);
}

void TestTextTheme::interfaceFamilyDrawsOtherScripts()
{
    // An Urdu interface, as the root view sets it from the main language's theme.
    const QFont before = QApplication::font();
    // The application font becomes the bodyMedium font of a theme built for Noto Nastaliq Urdu.
    // The window created next inherits it, and textTheme(&window) reads it from there.
    QApplication::setFont(textTheme(800.0, FontProvider::familyName(FontProvider::Family::notoNastaliqUrdu)).bodyMedium().font);
    QWidget window;
    window.resize(800, 600);
    const TextTheme theme = textTheme(&window);
    // The old font is restored before any check runs, because a failing QCOMPARE returns early and
    // would otherwise leave the Urdu font set for later tests.
    QApplication::setFont(before);
    // families() lists the primary family first and the fallbacks after it.
    const QStringList families = theme.titleLarge().font.families();
    // Latin text keeps Noto Serif; an Urdu title is drawn in the interface's family,
    // not in a fallback picked letter by letter.
    QCOMPARE(families.first(), FontProvider::familyName(FontProvider::Family::notoSerif));
    // The failure message is the joined list, so a miss shows what was resolved instead.
    QVERIFY2(families.contains(QStringLiteral("Noto Nastaliq Urdu")), qPrintable(families.join(", ")));
    // The recorded family stays Noto Serif; only the QFont's fallback list picks up the interface
    // family.
    QCOMPARE(theme.titleLarge().fontFamily, FontProvider::familyName(FontProvider::Family::notoSerif));
}

// QTEST_MAIN creates a QApplication, which the widgets and QApplication::setFont above require.
QTEST_MAIN(TestTextTheme)
#include "tst_text_theme.moc"

/*
 * Checks that the font FontProvider picks for each language really draws that language's sample
 * text. The text is laid out with that font, and the glyph runs are checked for missing glyphs and
 * for families outside FontProvider::resolveFamilies. The text is then shown in a label, and the
 * grabbed image must contain ink. Further tests fix the family fallback lists, the regular weight
 * and style of returned fonts, and that a bold Urdu request draws the regular Nastaliq face. Tests
 * that depend on which fonts the machine has call QSKIP when those fonts are missing.
 */
#include "models/language.h"
#include "services/font_provider.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStandardPaths>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QWidget>

// Every script the reader shows must be drawn with real glyphs from the family the app
// picked for its language: no empty boxes (glyph 0) and no stray fallback font.
class TestFontRendering : public QObject
{
    Q_OBJECT

private slots:
    // Test mode sends QStandardPaths lookups to test locations, so the user's own directories stay
    // untouched.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Each row pairs a LANGUAGES value with sample text in that language's script.
    void coversScript_data()
    {
        QTest::addColumn<LANGUAGES>("value");
        QTest::addColumn<QString>("text");

        // Each sample mixes the native name, a phrase and a verse prefix as the reader
        // draws it (Coptic numerals carry a combining overline).
        QTest::newRow("coptic") << LANGUAGES::cop
                                << QString::fromUtf16(
                                       u"\u2C85\u0305:\u2C93\u0305\u2C8B\u0305 "
                                       u"\u03EF\u2C99\u2C89\u2CA7\u2CA3\u2C89\u2C99\u2C9B\u0300"
                                       u"\u2CAD\u2C8F\u2C99\u2C93 "
                                       u"\u2CA0\u2C93\u2CAD\u0300\u2CA3\u2C93\u2CA5\u2CA7\u2C9F\u2CA5 "
                                       u"\u2C81\u03E5\u2CA7\u2CB1\u2C9B\u03E5");
        QTest::newRow("arabic") << LANGUAGES::ar
                                << QString::fromUtf16(u"\u0661\u0666:\u0663 "
                                                      u"\u0627\u0644\u0645\u0633\u064A\u062D "
                                                      u"\u0642\u0627\u0645 "
                                                      u"\u0627\u0644\u0639\u0631\u0628\u064A\u0629");
        QTest::newRow("urdu") << LANGUAGES::ur
                              << QString::fromUtf16(u"3:16 \u062E\u062F\u0627\u0648\u0646\u062F "
                                                    u"\u06CC\u0633\u0648\u0639 "
                                                    u"\u0645\u0633\u06CC\u062D "
                                                    u"\u0627\u0631\u062F\u0648");
        QTest::newRow("thai") << LANGUAGES::th
                              << QString::fromUtf16(
                                     u"3:16 \u0E1E\u0E23\u0E30\u0E40\u0E22\u0E0B\u0E39"
                                     u"\u0E04\u0E23\u0E34\u0E2A\u0E15\u0E4C \u0E44\u0E17\u0E22");
        QTest::newRow("simplified chinese")
            << LANGUAGES::zh_Hans
            << QString::fromUtf16(u"3:16 \u8036\u7A23\u57FA\u7763\u590D\u6D3B\u4E86 "
                                  u"\u7B80\u4F53\u4E2D\u6587");
        QTest::newRow("traditional chinese")
            << LANGUAGES::zh_Hant
            << QString::fromUtf16(u"3:16 \u8036\u7A4C\u57FA\u7763\u5FA9\u6D3B\u4E86 "
                                  u"\u7E41\u9AD4\u4E2D\u6587");
        QTest::newRow("english") << LANGUAGES::en << QStringLiteral("3:16 Glory be to the Father");
    }

    // Shows the text in a label and, separately, lays it out with QTextLayout using the same font
    // and direction.
    void coversScript()
    {
        QFETCH(LANGUAGES, value);
        QFETCH(QString, text);
        const Language language = Language::defined(value);
        const QFont font = FontProvider::font(language.fontFamily(), 18);
        const QStringList picked = FontProvider::resolveFamilies(language.fontFamily());
        // font.families() must equal the resolved list exactly, including the order of fallbacks.
        QCOMPARE(font.families(), picked);

        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *label = new QLabel(text, &window);
        label->setFont(font);
        label->setLayoutDirection(language.textDirection());
        label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        layout->addWidget(label);
        window.resize(900, 120);
        window.show();
        // Waiting for exposure lets the label lay out and paint before grab() is called below.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTextLayout textLayout(text, font);
        QTextOption option;
        option.setTextDirection(language.textDirection());
        textLayout.setTextOption(option);
        textLayout.beginLayout();
        QTextLine line = textLayout.createLine();
        QVERIFY(line.isValid());
        // The width is far larger than any sample, so the whole text stays on one line and
        // glyphRuns() covers every character.
        line.setLineWidth(100000);
        textLayout.endLayout();

        int missing = 0;
        int glyphs = 0;
        QStringList drawnBy;
        const QList<QGlyphRun> runs = textLayout.glyphRuns();
        for (const QGlyphRun &run : runs) {
            const QList<quint32> indexes = run.glyphIndexes();
            glyphs += indexes.size();
            // Glyph index 0 is a font's missing-glyph slot, so any zero means a character was
            // drawn as a box.
            missing += int(indexes.count(0));
            const QString family = run.rawFont().familyName();
            if (!drawnBy.contains(family))
                drawnBy << family;
        }
        QVERIFY(glyphs > 0);
        QCOMPARE(missing, 0);
        // Any run drawn by a family outside the picked list means Qt fell back to some other
        // installed font.
        for (const QString &family : drawnBy)
            QVERIFY2(picked.contains(family),
                     qPrintable(QStringLiteral("drawn by %1, picked %2")
                                    .arg(family, picked.join(QStringLiteral(", ")))));

        // And the label really puts ink on the screen.
        const QImage image = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The top-left pixel is taken as the background colour, and every pixel that differs from
        // it counts as ink.
        const QRgb background = image.pixel(0, 0);
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += image.pixel(x, y) != background;
        // More than 200 differing pixels are required, so a few stray pixels do not count as drawn
        // text.
        QVERIFY2(ink > 200, qPrintable(QStringLiteral("only %1 pixels drawn").arg(ink)));
    }

    // The named family is kept first when the expectation assumes it is installed (Noto Nastaliq
    // Urdu, DejaVu Sans). The uninstalled named fonts are swapped for a Noto equivalent. Every row
    // ends with "Noto Serif", and an empty name gives only that.
    void namedFamiliesFallBackToInstalledFonts_data()
    {
        QTest::addColumn<QString>("named");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("coptic") << QStringLiteral("CSAvvaShenoudaUnicode")
                                << QStringList{"Noto Sans Coptic", "Noto Serif"};
        QTest::newRow("simplified chinese") << QStringLiteral("NotoSerifSC")
                                            << QStringList{"Noto Serif CJK SC", "Noto Serif"};
        QTest::newRow("traditional chinese") << QStringLiteral("NotoSerifTC")
                                             << QStringList{"Noto Serif CJK TC", "Noto Serif"};
        QTest::newRow("nastaliq") << QStringLiteral("Noto Nastaliq Urdu")
                                  << QStringList{"Noto Nastaliq Urdu", "Noto Naskh Arabic", "Noto Serif"};
        QTest::newRow("serif") << QStringLiteral("Noto Serif") << QStringList{"Noto Serif"};
        QTest::newRow("nothing named") << QString() << QStringList{"Noto Serif"};
        QTest::newRow("other family") << QStringLiteral("DejaVu Sans")
                                      << QStringList{"DejaVu Sans", "Noto Serif"};
    }

    void namedFamiliesFallBackToInstalledFonts()
    {
        QFETCH(QString, named);
        // These expectations hold where fonts-noto-core and fonts-noto-cjk are installed
        // and the named fonts are not; skip elsewhere rather than test the machine.
        for (const char *needed : {"Noto Sans Coptic", "Noto Serif CJK SC", "Noto Serif CJK TC",
                                   "Noto Nastaliq Urdu", "Noto Naskh Arabic", "Noto Serif"}) {
            // A single missing Noto family skips every row, because the expected lists name all of
            // them.
            if (!QFontDatabase::hasFamily(QString::fromLatin1(needed)))
                QSKIP("the Noto packages are not installed");
        }
        // The coptic row expects the named font to be replaced, which only holds when it is
        // absent.
        if (QFontDatabase::hasFamily(QStringLiteral("CSAvvaShenoudaUnicode")))
            QSKIP("the named Coptic font is installed");
        QTEST(FontProvider::resolveFamilies(named), "expected");
    }

    // A fractional point size of 12.5 must come back unchanged, with normal weight and upright
    // style.
    void fontIsRegularStyle()
    {
        const QFont font = FontProvider::font(Language::defined(LANGUAGES::th).fontFamily(), 12.5);
        QCOMPARE(font.weight(), QFont::Normal);
        QCOMPARE(font.style(), QFont::StyleNormal);
        QCOMPARE(font.pointSizeF(), 12.5);
    }

    // A bold Urdu style is the regular Nastaliq face made bold: the bold face is
    // drawn with the regular face's glyph positions, and its letters pile up.
    void nastaliqIsDrawnInItsRegularFace()
    {
        const QString text = QString::fromUtf16(u"\u06A9\u062A\u0628 \u062E\u0627\u0646\u06C1 "
                                                u"\u062A\u0631\u062A\u06CC\u0628\u0627\u062A");
        // Draws the text right to left into a fixed 420 by 120 white image at the same offset each
        // time. Two fonts that draw identically therefore give equal images.
        const auto draw = [&text](const QFont &font) {
            QImage image(420, 120, QImage::Format_RGB32);
            image.fill(Qt::white);
            QTextLayout layout(text, font);
            QTextOption option;
            option.setTextDirection(Qt::RightToLeft);
            layout.setTextOption(option);
            layout.beginLayout();
            layout.createLine().setLineWidth(400);
            layout.endLayout();
            QPainter painter(&image);
            layout.draw(&painter, QPointF(10, 10));
            return image;
        };
        // QFontInfo reports the family actually matched; a substitute means the Nastaliq font is
        // missing.
        QFont regular = QFontDatabase::font(QStringLiteral("Noto Nastaliq Urdu"), QStringLiteral("Regular"), 24);
        if (QFontInfo(regular).family() != QStringLiteral("Noto Nastaliq Urdu"))
            QSKIP("Noto Nastaliq Urdu is not installed");
        regular.setPixelSize(32);
        // Made bold from the regular face's outlines.
        regular.setWeight(QFont::Bold);
        // Size 0 is replaced by the 32 pixel size on the next line, so both fonts draw at the same
        // size.
        QFont bold = FontProvider::font(Language::defined(LANGUAGES::ur).fontFamily(), 0);
        bold.setPixelSize(32);
        bold.setWeight(QFont::Bold);
        // Asking for bold still resolves to the face named Regular, so no separate bold face is
        // used.
        QCOMPARE(QFontInfo(bold).styleName(), QStringLiteral("Regular"));
        // Pixel-identical images show that the provider's bold font and the regular face made bold
        // draw exactly alike.
        QVERIFY(draw(bold) == draw(regular));
    }
};

// QTEST_MAIN creates the application object, which the widgets and grab() above require.
QTEST_MAIN(TestFontRendering)
#include "tst_font_rendering.moc"

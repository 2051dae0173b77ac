#include "common/pixels.h"
#include "ui/core/app_theme.h"
#include "ui/core/scheme_watch.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {
// A widget that, like the screens, recolours itself from the scheme when told its
// palette changed, for the colours the palette has no role for.
class SchemeReader final : public QWidget
{
public:
    using QWidget::QWidget;
    QRgb seen = 0;
    int recoloured = 0;

protected:
    void changeEvent(QEvent *event) override
    {
        QWidget::changeEvent(event);
        if (_scheme.changedBy(event)) {
            seen = AppTheme::current().primaryContainer;
            ++recoloured;
            // As a screen does: a palette of its own, which is a palette change too.
            QPalette own = palette();
            own.setColor(QPalette::Base, QColor::fromRgba(AppTheme::current().surfaceVariant));
            setPalette(own);
        }
    }

private:
    SchemeWatch _scheme;
};

} // namespace

class TestAppTheme : public QObject
{
    Q_OBJECT

private slots:
    void schemesHoldTheirColours_data();
    void schemesHoldTheirColours();
    void widgetsFollowTheAppliedScheme();
    void widgetsRecolouringOnTheChangeReadTheNewScheme();
    void themeModesPickTheirScheme();
    void disabledControlsAreDimmed_data();
    void disabledControlsAreDimmed();
    void passwordsAreMaskedWithBullets();
    void checkBoxesAreOutlined_data();
    void checkBoxesAreOutlined();
};

void TestAppTheme::schemesHoldTheirColours_data()
{
    QTest::addColumn<QRgb>("light");
    QTest::addColumn<QRgb>("dark");
    QTest::addColumn<QRgb>("expectedLight");
    QTest::addColumn<QRgb>("expectedDark");
    const auto &l = AppTheme::lightColorScheme();
    const auto &d = AppTheme::darkColorScheme();
    QTest::newRow("primary") << l.primary << d.primary << QRgb(0xFFA23E1E) << QRgb(0xFFFFB59F);
    QTest::newRow("onPrimaryContainer") << l.onPrimaryContainer << d.onPrimaryContainer << QRgb(0xFF3A0A00)
                                        << QRgb(0xFFFFDBD0);
    // Not a tone of the light one.
    QTest::newRow("secondaryContainer") << l.secondaryContainer << d.secondaryContainer << QRgb(0xFFFFDBD0)
                                        << QRgb(0xFF5D4037);
    QTest::newRow("tertiaryContainer") << l.tertiaryContainer << d.tertiaryContainer << QRgb(0xFFF5E2A7)
                                       << QRgb(0xFF524619);
    QTest::newRow("errorContainer") << l.errorContainer << d.errorContainer << QRgb(0xFFFFDAD6) << QRgb(0xFF93000A);
    QTest::newRow("surfaceVariant") << l.surfaceVariant << d.surfaceVariant << QRgb(0xFFF5DED7) << QRgb(0xFF53433F);
    QTest::newRow("outlineVariant") << l.outlineVariant << d.outlineVariant << QRgb(0xFFD8C2BC) << QRgb(0xFF53433F);
    QTest::newRow("inverseSurface") << l.inverseSurface << d.inverseSurface << QRgb(0xFF362F2D) << QRgb(0xFFEDE0DC);
    QTest::newRow("onInverseSurface") << l.onInverseSurface << d.onInverseSurface << QRgb(0xFFFBEEEA)
                                      << QRgb(0xFF201A18);
    QTest::newRow("inversePrimary") << l.inversePrimary << d.inversePrimary << QRgb(0xFFFFB59F) << QRgb(0xFFA23E1E);
    QTest::newRow("surfaceTint") << l.surfaceTint << d.surfaceTint << QRgb(0xFFA23E1E) << QRgb(0xFFFFB59F);
    QTest::newRow("background") << l.background << d.background << QRgb(0xFFFFFBFF) << QRgb(0xFF201A18);
    QTest::newRow("onBackground") << l.onBackground << d.onBackground << QRgb(0xFF201A18) << QRgb(0xFFEDE0DC);
}

void TestAppTheme::schemesHoldTheirColours()
{
    QFETCH(QRgb, light);
    QFETCH(QRgb, dark);
    QFETCH(QRgb, expectedLight);
    QFETCH(QRgb, expectedDark);
    QCOMPARE(light, expectedLight);
    QCOMPARE(dark, expectedDark);
    QVERIFY(AppTheme::lightColorScheme().brightness == AppTheme::Brightness::light);
    QVERIFY(AppTheme::darkColorScheme().brightness == AppTheme::Brightness::dark);
}

void TestAppTheme::widgetsFollowTheAppliedScheme()
{
    // A screen built before the switch, with children, as the root view's are.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *label = new QLabel(u"Vellumark"_qs);
    auto *button = new QPushButton(u"OK"_qs);
    layout->addWidget(label);
    layout->addWidget(button);
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    for (const AppTheme::ColorScheme *scheme : {&AppTheme::darkColorScheme(), &AppTheme::lightColorScheme(),
                                                &AppTheme::darkColorScheme()}) {
        AppTheme::apply(*scheme);
        QCOMPARE(&AppTheme::current(), scheme);
        auto *style = qobject_cast<QProxyStyle *>(QApplication::style());
        QVERIFY(style);
        QCOMPARE(style->baseStyle()->name().toLower(), u"fusion"_qs);
        QCOMPARE(window.palette().color(QPalette::Window).rgba(), scheme->background);
        QCOMPARE(label->palette().color(QPalette::WindowText).rgba(), scheme->onBackground);
        QCOMPARE(button->palette().color(QPalette::Button).rgba(), scheme->secondaryContainer);
        QCOMPARE(button->palette().color(QPalette::Highlight).rgba(), scheme->primary);

        // What is drawn follows too: a pixel of the window's own background.
        const QImage image = window.grab().toImage();
        QCOMPARE(image.pixelColor(image.width() - 2, image.height() - 2).rgba(), scheme->background);
    }

    // A widget made after the switch starts in the scheme in force.
    QLabel late;
    QCOMPARE(late.palette().color(QPalette::Window).rgba(), AppTheme::darkColorScheme().background);
}

void TestAppTheme::themeModesPickTheirScheme()
{
    using Mode = PreferenceController::ThemeMode;
    QVERIFY(AppTheme::brightnessFor(Mode::light) == AppTheme::Brightness::light);
    QVERIFY(AppTheme::brightnessFor(Mode::dark) == AppTheme::Brightness::dark);
    // "system" follows the desktop, not whichever scheme was applied last.
    AppTheme::apply(Mode::dark);
    const bool systemDark = AppTheme::systemPrefersDark();
    AppTheme::apply(Mode::light);
    QCOMPARE(AppTheme::systemPrefersDark(), systemDark);
    QVERIFY(AppTheme::brightnessFor(Mode::system)
            == (systemDark ? AppTheme::Brightness::dark : AppTheme::Brightness::light));

    AppTheme::apply(Mode::dark);
    QCOMPARE(QApplication::palette().color(QPalette::Window).rgba(), AppTheme::darkColorScheme().background);
    AppTheme::apply(Mode::light);
    QCOMPARE(QApplication::palette().color(QPalette::Window).rgba(), AppTheme::lightColorScheme().background);
}

void TestAppTheme::widgetsRecolouringOnTheChangeReadTheNewScheme()
{
    // Every widget hears of a new scheme by its palette change before apply()
    // returns: inside a window, as every screen is (Qt tells the window, the window
    // its children), hidden inside a shown window, inside a window never shown, and
    // on its own, never shown. Each recolours once per new scheme.
    QWidget window;
    QWidget hiddenWindow;
    QList<SchemeReader *> readers{new SchemeReader(new QWidget(&window)), new SchemeReader(&window),
                                  new SchemeReader(&hiddenWindow)};
    readers[1]->hide();
    auto alone = std::make_unique<SchemeReader>();
    readers << alone.get();
    window.show();
    AppTheme::apply(AppTheme::darkColorScheme());
    for (SchemeReader *reader : std::as_const(readers))
        reader->recoloured = 0;
    int switches = 0;
    for (const AppTheme::ColorScheme *scheme : {&AppTheme::lightColorScheme(), &AppTheme::darkColorScheme(),
                                                &AppTheme::lightColorScheme()}) {
        AppTheme::apply(*scheme);
        ++switches;
        for (SchemeReader *reader : std::as_const(readers)) {
            QCOMPARE(reader->seen, scheme->primaryContainer);
            QCOMPARE(reader->recoloured, switches);
        }
    }
}

void TestAppTheme::disabledControlsAreDimmed_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestAppTheme::disabledControlsAreDimmed()
{
    QFETCH(bool, dark);
    const AppTheme::ColorScheme &scheme = dark ? AppTheme::darkColorScheme() : AppTheme::lightColorScheme();
    AppTheme::apply(scheme);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *button = new QPushButton(u"Download All Books"_qs);
    button->setEnabled(false);
    layout->addWidget(button);
    window.resize(320, 80);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // What is drawn: the fill stays close to the surface (a light fill in the light
    // theme, a dark one in the dark theme), not a block of the foreground colour,
    // and the label shows on it in a colour between the two.
    const QImage image = button->grab().toImage();
    const QColor surface = QColor::fromRgb(scheme.surface);
    const QColor onSurface = QColor::fromRgb(scheme.onSurface);
    const QColor fill = image.pixelColor(6, image.height() / 2);
    QVERIFY2(std::abs(fill.lightness() - surface.lightness()) < 50,
             qPrintable(u"fill %1 on surface %2"_qs.arg(fill.name(), surface.name())));
    int label = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = image.width() / 4; x < 3 * image.width() / 4; ++x) {
            // Text pixels: clearly away from the fill.
            if (std::abs(image.pixelColor(x, y).lightness() - fill.lightness()) > 40)
                ++label;
        }
    QVERIFY2(label > 20, qPrintable(QString::number(label)));
    // Dimmed, not the enabled look: no pixel of the label in the full foreground.
    QCOMPARE(pixelsNear(image, onSurface, 6), 0);

    const QPalette p = AppTheme::palette(scheme);
    QCOMPARE(p.color(QPalette::Disabled, QPalette::Button).alpha(), 255);
    QCOMPARE(p.color(QPalette::Disabled, QPalette::ButtonText).alpha(), 255);
    QCOMPARE(p.color(QPalette::Active, QPalette::ButtonText).rgba(), scheme.onSecondaryContainer);
}

void TestAppTheme::passwordsAreMaskedWithBullets()
{
    AppTheme::apply(AppTheme::lightColorScheme());
    QLineEdit edit;
    edit.setEchoMode(QLineEdit::Password);
    edit.setText(u"Abc!1234"_qs);
    QCOMPARE(edit.displayText(), QString(8, QChar(0x2022)));
}

QTEST_MAIN(TestAppTheme)
#include "tst_app_theme.moc"

void TestAppTheme::checkBoxesAreOutlined_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// An unchecked box is only its frame: it is drawn in the scheme's outline colour,
// which stands out from the window in either scheme.
void TestAppTheme::checkBoxesAreOutlined()
{
    QFETCH(bool, dark);
    const AppTheme::ColorScheme &scheme = dark ? AppTheme::darkColorScheme() : AppTheme::lightColorScheme();
    AppTheme::apply(scheme);
    QCheckBox box;
    box.resize(box.sizeHint());
    const QImage image = box.grab().toImage();
    const int frame = pixelsNear(image, QColor::fromRgba(scheme.outline), 24);
    QVERIFY2(frame > 20, qPrintable(QString::number(frame)));
    AppTheme::apply(AppTheme::lightColorScheme());
}

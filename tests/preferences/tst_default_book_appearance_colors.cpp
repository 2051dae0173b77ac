/*
 * Tests the two built-in colour sets, dark and light, that map each book role to a colour. The
 * tests check the key order of each set, the colour of every role in both sets, the roles that
 * have no colour, and that each accessor hands back one shared map. The maps are read with keys(),
 * which gives their order, with value(), which returns a std::optional, and with contains().
 */
#include "controllers/default_book_appearance_colors.h"

#include <QTest>

class TestDefaultBookAppearanceColors : public QObject
{
    Q_OBJECT

private slots:
    void keyOrders();
    void colours_data();
    void colours();
    void rolesWithoutColour();
    void sharedInstances();
};

// keys() gives the insertion order that the tests expect, so this test fixes the key order of both
// sets.
void TestDefaultBookAppearanceColors::keyOrders()
{
    // The dark set's order is the order of the stored keys and the settings rows;
    // the light set swaps priestInaudible and bishop.
    const QList<Role> dark{Role::comment, Role::congregationNorth, Role::congregationSouth, Role::deacon,
                           Role::priest, Role::priestInaudible, Role::bishop, Role::sectionTitle,
                           Role::role, Role::divider, Role::background};
    QList<Role> light = dark;
    // Indexes 5 and 6 of the dark list are priestInaudible and bishop; swapping them gives the
    // light order.
    light.swapItemsAt(5, 6);
    QCOMPARE(defaultBookAppearanceColorsDark().keys(), dark);
    QCOMPARE(defaultBookAppearanceColorsLight().keys(), light);
}

void TestDefaultBookAppearanceColors::colours_data()
{
    QTest::addColumn<Role>("role");
    QTest::addColumn<QRgb>("light");
    QTest::addColumn<QRgb>("dark");
    // Each row gives one role's expected colour in the light set, then in the dark set, as
    // full-alpha QRgb values.
    QTest::newRow("comment") << Role::comment << QRgb(0xFF9E9E9E) << QRgb(0xFF9E9E9E);
    QTest::newRow("congregationNorth") << Role::congregationNorth << QRgb(0xFF000000) << QRgb(0xFFFFFFFF);
    QTest::newRow("congregationSouth") << Role::congregationSouth << QRgb(0xFF0D47A1) << QRgb(0xFFB3E5FC);
    QTest::newRow("deacon") << Role::deacon << QRgb(0xFF1B5E20) << QRgb(0xFFC5E1A5);
    QTest::newRow("priest") << Role::priest << QRgb(0xFFB71C1C) << QRgb(0xFFFFF9C4);
    QTest::newRow("priestInaudible") << Role::priestInaudible << QRgb(0xFFFF6F00) << QRgb(0xFFFFF9C4);
    QTest::newRow("bishop") << Role::bishop << QRgb(0xFF4A148C) << QRgb(0xFFCE93D8);
    QTest::newRow("sectionTitle") << Role::sectionTitle << QRgb(0xFF000000) << QRgb(0xFFFFFFFF);
    QTest::newRow("role") << Role::role << QRgb(0xFFE65100) << QRgb(0xFFFFA726);
    QTest::newRow("divider") << Role::divider << QRgb(0xFFBDBDBD) << QRgb(0xFF616161);
    QTest::newRow("background") << Role::background << QRgb(0xFFFFFFFF) << QRgb(0xFF000000);
}

void TestDefaultBookAppearanceColors::colours()
{
    QFETCH(Role, role);
    QFETCH(QRgb, light);
    QFETCH(QRgb, dark);
    // value() returns a std::optional, so each comparison checks both that the role has a colour
    // and what that colour is.
    QCOMPARE(defaultBookAppearanceColorsLight().value(role), std::optional<QRgb>(light));
    QCOMPARE(defaultBookAppearanceColorsDark().value(role), std::optional<QRgb>(dark));
}

void TestDefaultBookAppearanceColors::rolesWithoutColour()
{
    // These four roles are left out of both sets, so lookups of them find nothing.
    for (Role role : {Role::undefined, Role::sectionEnd, Role::refrain, Role::bible}) {
        QVERIFY(!defaultBookAppearanceColorsLight().contains(role));
        QVERIFY(!defaultBookAppearanceColorsDark().contains(role));
    }
}

void TestDefaultBookAppearanceColors::sharedInstances()
{
    // The same address on two calls shows that the accessor returns a reference to one shared map,
    // not a new map each time.
    QCOMPARE(&defaultBookAppearanceColorsDark(), &defaultBookAppearanceColorsDark());
    // A copy is the caller's own: editing it leaves the shared set alone.
    RoleColorMap copy = defaultBookAppearanceColorsDark();
    // insert replaces the priest entry already in the copy, so the copy keeps the shared set's key
    // order, as the last comparison checks.
    copy.insert(Role::priest, 0xFFFF0000);
    QCOMPARE(defaultBookAppearanceColorsDark().value(Role::priest), std::optional<QRgb>(0xFFFFF9C4));
    QCOMPARE(copy.keys(), defaultBookAppearanceColorsDark().keys());
}

QTEST_APPLESS_MAIN(TestDefaultBookAppearanceColors)
#include "tst_default_book_appearance_colors.moc"

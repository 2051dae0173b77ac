/*
 * Checks CopticNumeral::format, which turns an optional 64-bit count into Coptic numeral text.
 * Each decimal place becomes one letter followed by a mark: the overline for ones, tens and
 * hundreds, the double overline for thousands and above, and a different mark for 6 and 300.
 * Values past 999999 repeat the sign of 900000, and a minus sign leads negatives. An absent value
 * and zero give empty text, values beyond limit() throw RangeError, and every accepted text must
 * fit in maxTextLength.
 */
#include "tools/coptic_numeral.h"

#include "common/coro_test.h"
#include "enums/errors.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

// Registers std::optional<qint64> as a metatype so that addColumn and QFETCH can carry it as a
// column type.
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestCopticNumeral : public QObject
{
    Q_OBJECT

private slots:
    void format_data();
    void format();
    void everySign_data();
    void everySign();
    void writesLargeValuesInFull_data();
    void writesLargeValuesInFull();
    void rejectsTextsTooLongToHold_data();
    void rejectsTextsTooLongToHold();
};

void TestCopticNumeral::format_data()
{
    QTest::addColumn<std::optional<qint64>>("value");
    QTest::addColumn<QString>("expected");

    // An absent value and zero both give empty text, since no sign stands for zero.
    QTest::newRow("absent") << std::optional<qint64>() << QString();
    QTest::newRow("zero") << std::optional<qint64>(0) << QString();
    QTest::newRow("6 carries the macron") << std::optional<qint64>(6) << u"\u2C8B\uFE26"_s;
    QTest::newRow("16 is 10 then 6") << std::optional<qint64>(16) << u"\u2C93\u0305\u2C8B\uFE26"_s;
    QTest::newRow("300 carries the macron") << std::optional<qint64>(300) << u"\u2CA7\uFE26"_s;
    // Places are written largest first, each as its own letter and mark. Only the thousands sign
    // takes the double overline; the rest take the single one.
    QTest::newRow("1995 is 1000, 900, 90, 5")
        << std::optional<qint64>(1995) << u"\u2C81\u033F\u03E3\u0305\u03E5\u0305\u2C89\u0305"_s;
    QTest::newRow("6000 carries both marks") << std::optional<qint64>(6000) << u"\u2C8B\u0305\u033F"_s;
    QTest::newRow("999999 uses every largest sign")
        << std::optional<qint64>(999999)
        << u"\u03E3\u033F\u03E5\u033F\u2C91\u033F\u03E3\u0305\u03E5\u0305\u2C91\u0305"_s;
    // Past 999999 the value is taken apart in steps of 900000. 1800000 is 2 × 900000 with nothing
    // left over, and 1000000 is 900000 + 100000.
    QTest::newRow("1800000 repeats 900000") << std::optional<qint64>(1800000) << u"\u03E3\u033F\u03E3\u033F"_s;
    QTest::newRow("1000000 is 900000 then 100000")
        << std::optional<qint64>(1000000) << u"\u03E3\u033F\u2CA3\u033F"_s;
    // A negative value is written as its magnitude after a hyphen-minus: -12 gives '-', then the
    // sign of 10, then the sign of 2.
    QTest::newRow("negative") << std::optional<qint64>(-12) << u"-\u2C93\u0305\u2C83\u0305"_s;
}

void TestCopticNumeral::format()
{
    QFETCH(std::optional<qint64>, value);
    QFETCH(QString, expected);
    QCOMPARE(CopticNumeral::format(value), expected);
}

// The 54 signs are the 27 numeral letters twice over: plain (overline, the
// macron for 6 and 300) for the ones, tens and hundreds, and with the double
// overline for the thousands and up (6000 keeps its overline under it).
void TestCopticNumeral::everySign_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("expected");

    // Holds 27 letters in place order, nine for the ones, nine for the tens and nine for the
    // hundreds. Places 3 to 5 reuse the same nine-letter groups.
    const char16_t letters[27] = {0x2C81, 0x2C83, 0x2C85, 0x2C87, 0x2C89, 0x2C8B, 0x2C8D, 0x2C8F, 0x2C91,
                                  0x2C93, 0x2C95, 0x2C97, 0x2C99, 0x2C9B, 0x2C9D, 0x2C9F, 0x2CA1, 0x03E5,
                                  0x2CA3, 0x2CA5, 0x2CA7, 0x2CA9, 0x2CAB, 0x2CAD, 0x2CAF, 0x2CB1, 0x03E3};
    qint64 scale = 1;
    // Six places with digits 1 to 9 cover every single-sign value from 1 to 900000, giving 54
    // rows.
    for (int place = 0; place < 6; ++place, scale *= 10) {
        for (int digit = 1; digit <= 9; ++digit) {
            const qint64 value = digit * scale;
            // For example, 4000 is place 3, so the index is (3 % 3) × 9 + 4 − 1 = 3. That is the
            // same letter as 4, but it later gets the double overline.
            QString expected(QChar(letters[(place % 3) * 9 + digit - 1]));
            if (value == 6 || value == 300)
                expected += QChar(0xFE26);
            else if (value == 6000)
                expected += u"\u0305\u033F"_s;
            else
                expected += QChar(place < 3 ? 0x0305 : 0x033F);
            // Each row is named by its value, so a failure names the number at fault.
            QTest::addRow("%lld", value) << value << expected;
        }
    }
}

void TestCopticNumeral::everySign()
{
    QFETCH(qint64, value);
    QFETCH(QString, expected);
    QCOMPARE(CopticNumeral::format(value), expected);
}

void TestCopticNumeral::writesLargeValuesInFull_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("largestSigns");
    QTest::addColumn<QString>("rest");

    // Beyond a billion the sign of 900000 simply repeats; a chapter stored as
    // ten billion is written out, not refused.
    QTest::newRow("a billion") << qint64(1'000'000'000) << 1111 << u"\u2CA3\u033F"_s; // + 100000
    // 11111 × 900000 = 9999900000, leaving the same rest of 100000. The negative row differs only
    // by the leading minus.
    QTest::newRow("ten billion") << qint64(10'000'000'000) << 11111 << u"\u2CA3\u033F"_s;
    QTest::newRow("minus ten billion") << qint64(-10'000'000'000) << 11111 << u"\u2CA3\u033F"_s;
    // limit() itself is still written out, as 32761 signs of 900000 followed by a rest below
    // 900000.
    QTest::newRow("the limit") << CopticNumeral::limit() << 32761
                               << u"\u2CB1\u033F\u03E5\u033F\u2C91\u033F\u03E3\u0305\u03E5\u0305\u2C91\u0305"_s;
    // The longest rest (6000 and 6 are the long signs) under the most signs of
    // 900000, with a minus sign: the longest text there is.
    QTest::newRow("the longest text") << -(qint64(32761) * 900000 + 896996) << 32761
                                      << u"\u2CB1\u033F\u03E5\u033F\u2C8B\u0305\u033F\u03E3\u0305\u03E5\u0305\u2C8B\uFE26"_s;
}

void TestCopticNumeral::writesLargeValuesInFull()
{
    QFETCH(qint64, value);
    QFETCH(int, largestSigns);
    QFETCH(QString, rest);
    const QString text = CopticNumeral::format(value);
    const QString sign = value < 0 ? u"-"_s : QString();
    // The expected text is assembled from the minus sign, the repeated 900000 sign and the rest,
    // so each row only needs to list the repeat count and the rest.
    QCOMPARE(text, sign + u"\u03E3\u033F"_s.repeated(largestSigns) + rest);
    QVERIFY(text.size() <= CopticNumeral::maxTextLength);
}

void TestCopticNumeral::rejectsTextsTooLongToHold_data()
{
    QTest::addColumn<qint64>("value");

    QTest::newRow("just past the limit") << CopticNumeral::limit() + 1;
    QTest::newRow("its negative") << -(CopticNumeral::limit() + 1);
    // 32769 × 900000 needs no rest, yet it lies past limit() and is refused.
    QTest::newRow("once the largest sign more") << qint64(32769) * 900000;
    QTest::newRow("largest") << std::numeric_limits<qint64>::max();
    // The magnitude of this value does not fit in qint64, and the call must still throw RangeError
    // like the other rows.
    QTest::newRow("smallest, which has no positive counterpart") << std::numeric_limits<qint64>::min();
}

void TestCopticNumeral::rejectsTextsTooLongToHold()
{
    QFETCH(qint64, value);
    VMK_EXPECT_THROW(CopticNumeral::format(value), RangeError);
}

// QTEST_GUILESS_MAIN runs the tests with a QCoreApplication only, since nothing here needs
// widgets.
QTEST_GUILESS_MAIN(TestCopticNumeral)
#include "tst_coptic_numeral.moc"

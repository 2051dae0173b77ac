#include "coptic_numeral.h"

#include "enums/errors.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

struct NumeralSign
{
    qint64 value;
    const char16_t *text;
};

// From the largest value down, as the greedy composition needs them. Ones,
// tens and hundreds carry the overline U+0305 (6 and 300 the conjoining
// macron U+FE26); thousands and up the double overline U+033F.
constexpr NumeralSign kSigns[] = {
    {900000, u"\u03E3\u033F"}, {800000, u"\u2CB1\u033F"}, {700000, u"\u2CAF\u033F"},
    {600000, u"\u2CAD\u033F"}, {500000, u"\u2CAB\u033F"}, {400000, u"\u2CA9\u033F"},
    {300000, u"\u2CA7\u033F"}, {200000, u"\u2CA5\u033F"}, {100000, u"\u2CA3\u033F"},
    {90000, u"\u03E5\u033F"},  {80000, u"\u2CA1\u033F"},  {70000, u"\u2C9F\u033F"},
    {60000, u"\u2C9D\u033F"},  {50000, u"\u2C9B\u033F"},  {40000, u"\u2C99\u033F"},
    {30000, u"\u2C97\u033F"},  {20000, u"\u2C95\u033F"},  {10000, u"\u2C93\u033F"},
    {9000, u"\u2C91\u033F"},   {8000, u"\u2C8F\u033F"},   {7000, u"\u2C8D\u033F"},
    {6000, u"\u2C8B\u0305\u033F"},
    {5000, u"\u2C89\u033F"},   {4000, u"\u2C87\u033F"},   {3000, u"\u2C85\u033F"},
    {2000, u"\u2C83\u033F"},   {1000, u"\u2C81\u033F"},
    {900, u"\u03E3\u0305"},    {800, u"\u2CB1\u0305"},    {700, u"\u2CAF\u0305"},
    {600, u"\u2CAD\u0305"},    {500, u"\u2CAB\u0305"},    {400, u"\u2CA9\u0305"},
    {300, u"\u2CA7\uFE26"},    {200, u"\u2CA5\u0305"},    {100, u"\u2CA3\u0305"},
    {90, u"\u03E5\u0305"},     {80, u"\u2CA1\u0305"},     {70, u"\u2C9F\u0305"},
    {60, u"\u2C9D\u0305"},     {50, u"\u2C9B\u0305"},     {40, u"\u2C99\u0305"},
    {30, u"\u2C97\u0305"},     {20, u"\u2C95\u0305"},     {10, u"\u2C93\u0305"},
    {9, u"\u2C91\u0305"},      {8, u"\u2C8F\u0305"},      {7, u"\u2C8D\u0305"},
    {6, u"\u2C8B\uFE26"},      {5, u"\u2C89\u0305"},      {4, u"\u2C87\u0305"},
    {3, u"\u2C85\u0305"},      {2, u"\u2C83\u0305"},      {1, u"\u2C81\u0305"},
};

static_assert(std::size(kSigns) == 54);

constexpr qsizetype signLength(const NumeralSign &sign)
{
    return qsizetype(std::char_traits<char16_t>::length(sign.text));
}

// The longest text of a value below the largest sign: one sign at most of each
// power of ten, so the longest sign of each.
constexpr qsizetype longestRest()
{
    qsizetype total = 0;
    qint64 power = 0;
    qsizetype longest = 0;
    for (std::size_t i = 1; i < std::size(kSigns); ++i) {
        qint64 p = 1;
        while (p * 10 <= kSigns[i].value)
            p *= 10;
        if (p != power) {
            total += longest;
            power = p;
            longest = 0;
        }
        longest = std::max(longest, signLength(kSigns[i]));
    }
    return total + longest;
}

// How often the largest sign may repeat so that every value up to the limit,
// with its minus sign and the longest rest, stays within maxTextLength.
constexpr quint64 mostLargestSigns = quint64((CopticNumeral::maxTextLength - 1 - longestRest()) / signLength(kSigns[0]));
static_assert(longestRest() == 13);

} // namespace

qint64 CopticNumeral::limit()
{
    return qint64(mostLargestSigns + 1) * kSigns[0].value - 1;
}

QString CopticNumeral::format(std::optional<qint64> value)
{
    if (!value)
        return {};
    // Unsigned, so that the magnitude of the smallest qint64 exists too.
    quint64 rest = *value < 0 ? 0 - quint64(*value) : quint64(*value);
    // The sign of 900000 in one go: the loop below then meets each smaller sign
    // at most a few times.
    const NumeralSign &largest = kSigns[0];
    if (rest > quint64(limit()))
        throw RangeError::value(*value, -limit(), limit(), QStringLiteral("value"));
    const quint64 largestCount = rest / quint64(largest.value);
    const qsizetype largestLength = signLength(largest);
    rest -= largestCount * quint64(largest.value);

    QString text;
    text.reserve(qsizetype(largestCount) * largestLength + 16);
    if (*value < 0)
        text += u'-';
    text += QString::fromUtf16(largest.text).repeated(qsizetype(largestCount));
    for (const NumeralSign &sign : kSigns) {
        while (rest >= quint64(sign.value)) {
            text += QString::fromUtf16(sign.text);
            rest -= quint64(sign.value);
        }
    }
    return text;
}

#pragma once

#include <QString>

#include <optional>

// Whole numbers in Coptic numerals (letters with an overline), as the Coptic
// column writes chapter and verse numbers.
class CopticNumeral final
{
public:
    // The longest text written out, in UTF-16 code units. Coptic numerals are
    // purely additive, so a large value repeats the sign of 900000 as often as it
    // fits: 10^10 is about 22,000 characters, but the largest stored integer would
    // take terabytes.
    static constexpr qsizetype maxTextLength = 65'536;
    // The largest magnitude written out (29,485,799,999): every value up to it,
    // negative ones with their minus sign, fits in maxTextLength.
    static qint64 limit();

    // Greedy and additive from 900000 down to 1; "-" in front of a negative
    // value; empty for an absent value and for 0. Throws RangeError for a value
    // beyond the limit.
    static QString format(std::optional<qint64> value);
};

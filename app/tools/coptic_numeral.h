#pragma once

#include <QString>

#include <optional>

// Whole numbers in Coptic numerals (letters with an overline), as the Coptic
// column writes chapter and verse numbers.
class CopticNumeral final
{
public:
    // The largest magnitude written out. Coptic numerals are purely additive,
    // so larger values only repeat the sign of 900000; far beyond any chapter
    // or verse, a corrupt number would otherwise make a text of gigabytes.
    static constexpr qint64 maxMagnitude = 999'999'999;

    // Greedy and additive from 900000 down to 1; "-" in front of a negative
    // value; empty for an absent value and for 0. Throws RangeError when
    // |value| exceeds maxMagnitude.
    static QString format(std::optional<qint64> value);
};

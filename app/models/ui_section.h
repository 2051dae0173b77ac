#pragma once

#include "database/row_records.g.h"
#include "models/language.h"

#include <QString>

#include <functional>
#include <optional>

// A section row as the open book shows it: the row itself and the line that
// starts the section's run in this book. Lines of one run compare equal once the
// reader has given them the run's first line; the section row alone does not
// decide it, because a section can recur in several runs of one book.
class UISection final : public SectionData
{
public:
    UISection() = default;
    UISection(SectionData::Fields fields) : SectionData(std::move(fields)) {}
    explicit UISection(const SectionData &section) : SectionData(section) {}

    const std::optional<qint64> &firstLineId() const { return _firstLineId; }
    // Set only while the reader groups the book's lines into runs.
    void setFirstLineId(std::optional<qint64> lineId) { _firstLineId = lineId; }

    // The name in the given language, by default in the main language of the
    // registered preferences.
    QString getSectionName(const std::optional<Language> &language = std::nullopt) const;
    // The name in a language that has its own column; English for every other
    // language (Coptic and the transliterations included) and whenever that
    // column is absent; the empty text when English is absent too.
    QString _getSectionForLanguage(const Language &language) const;

    friend bool operator==(const UISection &a, const UISection &b)
    {
        return a.id() == b.id() && a._firstLineId == b._firstLineId;
    }
    // A bare section row is never equal to a section of a book; refuse the
    // comparison instead of silently comparing the row's fields.
    friend bool operator==(const UISection &, const SectionData &) = delete;

private:
    std::optional<qint64> _firstLineId;
};

// By id alone, so the sections of one id meet in one bucket whatever their run.
size_t qHash(const UISection &section, size_t seed = 0) noexcept;

template<>
struct std::hash<UISection>
{
    size_t operator()(const UISection &section) const noexcept { return qHash(section); }
};

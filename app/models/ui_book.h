#pragma once

#include "database/row_records.g.h"

#include <QString>

class Language;

// A catalogue row as the lists and the reader show it, named in the user's main
// language.
class UIBook final : public BookData
{
public:
    UIBook() = default;
    UIBook(BookData::Fields fields) : BookData(std::move(fields)) {}

    // Every field of the row, unchanged.
    static UIBook fromBook(const BookData &book);

    // The title in the main language of the registered preferences.
    QString getBookName() const;
    // The title in a language that has its own column; English for every other
    // language and whenever that column is absent; the empty text when English
    // is absent too. An empty title is a title: it is not replaced.
    QString _getBookForLanguage(const Language &language) const;
};

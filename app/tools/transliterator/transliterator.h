#pragma once

#include "transliterated_language.h"

#include <qcorotask.h>
#include <QList>

// The reader's set of transliterated language columns.
class Transliterator final
{
public:
    explicit Transliterator(QList<TransliteratedLanguage> languages = {});

    const QList<TransliteratedLanguage> &languages() const { return _languages; }

    // Kept asynchronous so that callers need not change if the tables ever
    // come from storage; today they are built into the program and nothing
    // is left to prepare.
    [[nodiscard]] QCoro::Task<> init();

private:
    QList<TransliteratedLanguage> _languages;
};

/*
 * Holds the language list; init() completes at once with nothing prepared.
 */
#include "transliterator.h"

Transliterator::Transliterator(QList<TransliteratedLanguage> languages)
    : _languages(std::move(languages))
{
}

QCoro::Task<> Transliterator::init()
{
    co_return;
}

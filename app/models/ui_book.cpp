/*
 * Gives a catalogue row's title in a chosen language: titleFor maps a language key to the row's
 * own column, and _getBookForLanguage falls back to the English column when there is none.
 */
#include "models/ui_book.h"

#include "controllers/preference_controller.h"
#include "models/language.h"
#include "platform/dependency_container.h"

namespace {


const std::optional<QString> *titleFor(const BookData &book, const QString &key)
{
    if (key == QLatin1String("arabic"))
        return &book.arabic();
    if (key == QLatin1String("french"))
        return &book.french();
    if (key == QLatin1String("german"))
        return &book.german();
    if (key == QLatin1String("dutch"))
        return &book.dutch();
    if (key == QLatin1String("spanish"))
        return &book.spanish();
    if (key == QLatin1String("indonesian"))
        return &book.indonesian();
    if (key == QLatin1String("italian"))
        return &book.italian();
    if (key == QLatin1String("portuguese"))
        return &book.portuguese();
    if (key == QLatin1String("thai"))
        return &book.thai();
    if (key == QLatin1String("turkish"))
        return &book.turkish();
    if (key == QLatin1String("urdu"))
        return &book.urdu();
    if (key == QLatin1String("simplifiedChinese"))
        return &book.simplifiedChinese();
    if (key == QLatin1String("traditionalChinese"))
        return &book.traditionalChinese();
    // Any key not listed above ends here, and the caller then uses the English column.
    return nullptr;
}

}

UIBook UIBook::fromBook(const BookData &book)
{
    return UIBook(book.fields());
}

QString UIBook::getBookName() const
{
    return _getBookForLanguage(currentMainLanguage());
}

QString UIBook::_getBookForLanguage(const Language &language) const
{
    // For "french", a French column holding text, even empty text, is returned; an absent one
    // falls through to english(), and an absent English gives the empty text.
    if (const std::optional<QString> *own = titleFor(*this, language.langKey()); own && own->has_value())
        return **own;
    return english().value_or(QString());
}

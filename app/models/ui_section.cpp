/*
 * Names a section row in a language and hashes it: columnFor maps a language key to the row's own
 * column, _getSectionForLanguage falls back to English, and getSectionName picks the given
 * language or else the main one.
 */
#include "models/ui_section.h"

#include "controllers/preference_controller.h"
#include "models/language.h"
#include "platform/dependency_container.h"

namespace {


const std::optional<QString> *columnFor(const SectionData &section, const QString &key)
{
    if (key == QLatin1String("arabic"))
        return &section.arabic();
    if (key == QLatin1String("dutch"))
        return &section.dutch();
    if (key == QLatin1String("french"))
        return &section.french();
    if (key == QLatin1String("german"))
        return &section.german();
    if (key == QLatin1String("indonesian"))
        return &section.indonesian();
    if (key == QLatin1String("italian"))
        return &section.italian();
    if (key == QLatin1String("portuguese"))
        return &section.portuguese();
    if (key == QLatin1String("spanish"))
        return &section.spanish();
    if (key == QLatin1String("thai"))
        return &section.thai();
    if (key == QLatin1String("turkish"))
        return &section.turkish();
    if (key == QLatin1String("urdu"))
        return &section.urdu();
    if (key == QLatin1String("simplifiedChinese"))
        return &section.simplifiedChinese();
    if (key == QLatin1String("traditionalChinese"))
        return &section.traditionalChinese();
    // Keys not listed above end here; the caller then uses the English column.
    return nullptr;
}

}

QString UISection::getSectionName(const std::optional<Language> &language) const
{
    // An explicit language wins; only an empty optional asks for the main language.
    return _getSectionForLanguage(language ? *language : currentMainLanguage());
}

QString UISection::_getSectionForLanguage(const Language &language) const
{
    if (const std::optional<QString> *own = columnFor(*this, language.langKey()); own && own->has_value())
        return **own;
    return english().value_or(QString());
}

size_t qHash(const UISection &section, size_t seed) noexcept
{
    // Sections that compare equal have equal ids, so hashing the id alone keeps the hash
    // consistent with operator==; a row without an id hashes as 0.
    return section.id() ? qHash(*section.id(), seed) : qHash(0, seed);
}

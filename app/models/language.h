#pragma once

#include "enums/languages.h"

#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

#include <functional>

class QJsonValue;
class QVariant;

// One of the seventeen content languages: the key that picks a line's text, the iso
// code by which settings store and compare it, its labels and the family its texts are
// drawn in. Two languages are the same language exactly when their iso codes are equal.
class Language final
{
public:
    // English, the language every unreadable value falls back to.
    Language();

    static Language defined(LANGUAGES value);

    QString langKey() const { return _langKey; }
    QString iso() const { return _iso; }
    QString langName() const { return _langName; }
    QString langNameShort() const { return _langNameShort; }
    QString langNameVeryShort() const { return _langNameVeryShort; }
    QString langNameNative() const { return _langNameNative; }
    bool isLocalized() const { return _isLocalized; }
    QString fontFamily() const { return _fontFamily; }

    Qt::LayoutDirection textDirection() const;

    // langKey, iso, langName, langNameShort, langNameVeryShort, fontFamily.
    QJsonObject toJson() const;

    // Never fails: an iso code as text, a map with an "iso" text (what toJson writes) or
    // a Language held in a QVariant give that language; anything else gives English.
    static Language fromJson(const QVariant &value);
    static Language fromJson(const QJsonValue &value);
    static Language fromJson(const QJsonObject &value);
    static Language fromJson(const QString &value);
    static Language fromJson(const char *value);
    static Language fromJson(const Language &value);

    // The locale whose number format a language key's chapter and verse numbers use.
    static QString toLocale(const QString &key);

    // Every language whose iso is not among the selected ones, by native name.
    static QList<Language> getAvailableLanguages(const QList<Language> &selected);
    // The languages the user interface has texts in, by native name.
    static QList<Language> getLocalizedLanguages();

    bool operator==(const Language &other) const { return _iso == other._iso; }
    size_t hashCode() const { return qHash(_iso); }

private:
    struct Blank
    {
    };
    explicit Language(Blank) {}

    QString _langKey;
    QString _iso;
    QString _langName;
    QString _langNameShort;
    QString _langNameVeryShort;
    QString _langNameNative;
    bool _isLocalized = false;
    QString _fontFamily;
};

inline size_t qHash(const Language &language, size_t seed = 0)
{
    return qHash(language.iso(), seed);
}

template<>
struct std::hash<Language>
{
    size_t operator()(const Language &language) const noexcept { return language.hashCode(); }
};

Q_DECLARE_METATYPE(Language)

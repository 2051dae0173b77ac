/*
 * Holds the reader's per-visit view state. Each setter stores a value only when it differs from
 * the current one, then emits that field's own signal followed by updated(), so views listening to
 * either signal read the new value. onInit appends the two built-in transliteration languages to
 * whatever list is already set, publishes the result through setTransliteratedLanguages, and then
 * rebuilds the transliterator from that list.
 */
#include "controllers/book_reader_controller.h"

#include "tools/transliterator/arabic_transliteration_rules.h"
#include "tools/transliterator/coptic_transliteration_rules.h"

#include <algorithm>
#include <cmath>

BookReaderController::BookReaderController(QObject *parent)
    : QObject(parent)
{
}

BookReaderController::~BookReaderController() = default;

// Looks up first, so lines that call this many times share one instance. Only when none is
// registered does it hand a new one to the container, which then owns it.
BookReaderController *BookReaderController::registered()
{
    auto &container = DependencyContainer::instance();
    if (container.isRegistered<BookReaderController>())
        return container.find<BookReaderController>();
    return container.put(std::make_unique<BookReaderController>());
}

void BookReaderController::onInit()
{
    // Copies the current list so that any languages set before onInit stay first, with the two
    // built-in ones after them.
    QList<TransliteratedLanguage> languages = _transliteratedLanguages;
    languages.append(TransliteratedLanguage(QStringLiteral("arabic-t"), ArabicTransliterationRules::arabicToEnglishRules()));
    languages.append(TransliteratedLanguage(QStringLiteral("coptic-t"), CopticTransliterationRules::unicodeToEnglishRules()));
    setTransliteratedLanguages(std::move(languages));
    // Built after the setter so that the transliterator sees the full list, including the two
    // languages just added.
    _transliterator = Transliterator(_transliteratedLanguages);
    // The tables are built into the program, so this finishes before it returns.
    auto ready = _transliterator.init();
    Q_UNUSED(ready);
}

void BookReaderController::setQuickSettingsOpen(bool open)
{
    if (_quickSettingsOpen == open)
        return;
    _quickSettingsOpen = open;
    Q_EMIT quickSettingsOpenChanged(open);
    Q_EMIT updated();
}

void BookReaderController::setMenuShown(bool shown)
{
    if (_menuShown == shown)
        return;
    _menuShown = shown;
    Q_EMIT menuShownChanged(shown);
    Q_EMIT updated();
}

void BookReaderController::setCurrentBookId(qint64 id)
{
    if (_currentBookId == id)
        return;
    _currentBookId = id;
    Q_EMIT currentBookIdChanged(id);
    Q_EMIT updated();
}

void BookReaderController::setReadingProgress(double progress)
{
    // A view measured before its first layout can report NaN.
    const double bounded = std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
    // Compared after bounding: 1.4 and 1.7 both become 1.0, so the second call emits nothing.
    if (_readingProgress == bounded)
        return;
    _readingProgress = bounded;
    Q_EMIT readingProgressChanged(bounded);
    Q_EMIT updated();
}

void BookReaderController::setTransliteratedLanguages(QList<TransliteratedLanguage> languages)
{
    _transliteratedLanguages = std::move(languages);
    Q_EMIT transliteratedLanguagesChanged();
    Q_EMIT updated();
}

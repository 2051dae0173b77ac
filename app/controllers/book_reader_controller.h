#pragma once

// QCoro first: moc cannot read <coroutine> when it meets it before QCoro's own guard.
#include <qcorotask.h>

#include "platform/dependency_container.h"
#include "tools/transliterator/transliterated_language.h"
#include "tools/transliterator/transliterator.h"

#include <QList>
#include <QObject>

// The small state that one visit of the reader shares between its views, its
// overlays and every book line: whether the top bar and the quick-settings panel
// are shown, which book is open, how far the reader has read, and the
// transliterated language columns.
//
// One instance per visit: it is registered while the reader's route is current,
// so the dependency container drops it with that route, and the next visit starts
// again with the top bar shown and the panel closed.
class BookReaderController final : public QObject, public Lifecycle
{
    Q_OBJECT
    Q_PROPERTY(bool quickSettingsOpen READ quickSettingsOpen WRITE setQuickSettingsOpen NOTIFY quickSettingsOpenChanged)
    Q_PROPERTY(bool menuShown READ menuShown WRITE setMenuShown NOTIFY menuShownChanged)
    Q_PROPERTY(qint64 currentBookId READ currentBookId WRITE setCurrentBookId NOTIFY currentBookIdChanged)
    Q_PROPERTY(double readingProgress READ readingProgress WRITE setReadingProgress NOTIFY readingProgressChanged)
    Q_PROPERTY(QList<TransliteratedLanguage> transliteratedLanguages READ transliteratedLanguages NOTIFY transliteratedLanguagesChanged)

public:
    explicit BookReaderController(QObject *parent = nullptr);
    ~BookReaderController() override;

    // The instance registered in the dependency container; a new one is
    // registered (and initialised) when there is none, so lines built outside
    // the reader still reach the transliteration rules.
    static BookReaderController *registered();

    // Fills the transliterated languages: "arabic-t" first, then "coptic-t".
    void onInit() override;

    bool quickSettingsOpen() const { return _quickSettingsOpen; }
    void setQuickSettingsOpen(bool open);
    bool menuShown() const { return _menuShown; }
    void setMenuShown(bool shown);
    qint64 currentBookId() const { return _currentBookId; }
    void setCurrentBookId(qint64 id);
    // 0 to 1; values outside are clamped, so the progress strip never overflows.
    double readingProgress() const { return _readingProgress; }
    void setReadingProgress(double progress);
    const QList<TransliteratedLanguage> &transliteratedLanguages() const { return _transliteratedLanguages; }
    void setTransliteratedLanguages(QList<TransliteratedLanguage> languages);

    const Transliterator &transliterator() const { return _transliterator; }

Q_SIGNALS:
    void quickSettingsOpenChanged(bool open);
    void menuShownChanged(bool shown);
    void currentBookIdChanged(qint64 id);
    void readingProgressChanged(double progress);
    void transliteratedLanguagesChanged();
    // After any of the changes above, for views that rebuild on every change.
    void updated();

private:
    bool _quickSettingsOpen = false;
    bool _menuShown = true;
    qint64 _currentBookId = 0;
    double _readingProgress = 0;
    QList<TransliteratedLanguage> _transliteratedLanguages;
    Transliterator _transliterator;
};

#pragma once

#include <QLocale>
#include <QObject>
#include <QString>

#include <map>
#include <memory>

class AppLocalizations;

// The process-wide UI locale and the text variant in force for it: what the
// root view sets when the main language changes and every screen reads
// through AppLocalizations::of(). Lives on the UI thread.
class LocalizationScope final : public QObject
{
    Q_OBJECT

public:
    static LocalizationScope *instance();
    ~LocalizationScope() override;

    QLocale locale() const { return _locale; }
    // The name the locale was set by ("zh", "zh_Hans", "en_GB"); it, not the
    // QLocale, chooses the variant.
    QString localeName() const { return _localeName; }
    const AppLocalizations &localizations() const { return *_current; }

    // A locale without UI texts is resolved to English, the default main
    // language, rather than to some unrelated first entry of the list.
    void setLocale(QStringView localeName);
    // Read by its language and territory: its script is whatever Qt filled in.
    void setLocale(const QLocale &locale);

signals:
    void localeChanged(const QLocale &locale);

private:
    LocalizationScope();

    QString _localeName;
    QLocale _locale;
    const AppLocalizations *_current = nullptr;
    // Variants are stateless, so each one is loaded once and kept: a screen that
    // still holds the previous variant during a rebuild never dangles.
    std::map<QString, std::unique_ptr<AppLocalizations>> _loaded;
};

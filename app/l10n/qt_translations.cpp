/*
 * Replaces the qtbase translator installed by the previous call with one for the given locale, and
 * makes that locale Qt's default; a static guarded pointer remembers the current translator.
 */
#include "l10n/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

bool installQtTranslations(const QLocale &locale)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;

    // QPointer becomes null if the translator is destroyed elsewhere, for example together with
    // the application, so the next call never removes a dangling object.
    static QPointer<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    // The default locale changes even when no translation loads below, so month and day names
    // still follow it.
    QLocale::setDefault(locale);

    auto *translator = new QTranslator(app);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

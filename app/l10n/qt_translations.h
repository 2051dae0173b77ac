#pragma once

class QLocale;

// Makes the controls that Qt draws itself (standard dialog buttons, the
// calendar of the date picker, context menus of text fields) follow the UI
// locale: loads Qt's own qtbase translation for the locale in place of the one
// loaded before, and makes the locale Qt's default so that month and day names
// follow too. Returns false when Qt ships no translation for the language (Qt's
// texts then stay English) or when no application object exists yet.
bool installQtTranslations(const QLocale &locale);

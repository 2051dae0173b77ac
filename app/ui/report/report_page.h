#pragma once

// QCoro first: moc cannot read <coroutine> when it meets it before QCoro's own guard.
#include <qcorotask.h>

#include "models/book_line.h"
#include "models/language.h"
#include "ui/core/scheme_watch.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>

class CircularProgressIndicator;
class PreferenceController;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QHBoxLayout;
class QScrollArea;

// Lets the user report a problem with one line of a book: a description and the
// languages it concerns become a mail draft to the content project, addressed to the
// report address and carrying the line's identifiers so the content team can find it.
// Nothing is sent from here; the system's mail program gets the draft as a mail link.
// The page lies over the screen it was opened from and closes itself once the mail
// program has taken the draft.
class ReportPage final : public QWidget
{
    Q_OBJECT
public:
    // line supplies every identifier (for a section header, the line behind it);
    // bookTable is the table the open book's lines are stored under.
    ReportPage(BookLine line, QString bookTable, QWidget *parent = nullptr);
    ~ReportPage() override;

    const BookLine &line() const { return _line; }
    QString bookTable() const { return _bookTable; }
    QList<Language> selectedLanguages() const { return _selectedLanguages; }

    // Validates both fields and, when both are valid, opens the mail link.
    void _handleSubmit();
    // The mail link of the report as it stands (valid fields assumed).
    QUrl composeMailLink() const;
    // The subject and the body before encoding.
    QString composeSubject() const;
    QString composeBody() const;

    // The description up to its first line break or full stop, trimmed.
    static QString _getFirstLine(const QString &description);
    QString _getLanguagesList() const;
    static QString getPlatformAndOSVersion();
    // The version text the settings screen shows: version, ".", build number.
    static QString getAppVersion();
    // Absent when valid, else the message to show under the field.
    std::optional<QString> _validateTextArea(const std::optional<QString> &text) const;
    std::optional<QString> _validateSelectedLanguages(const QList<Language> &languages) const;
    // Percent-encoding of a mail link's subject and body: everything but letters,
    // digits and - _ . ! ~ * ' ( ) is encoded as UTF-8 bytes.
    static QByteArray encodeComponent(const QString &text);
    // The whole report as text (address, subject and body), for sending by hand.
    QString reportText() const;
    // Shown when no mail program took the draft: says so and offers the copy.
    QWidget *noMailNotice() const { return _noMailNotice; }
    // The mail program is being started with the draft: until it answers, Submit
    // starts no second one and the ring beside it turns.
    bool isLaunching() const { return _launching; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void build();
    void buildChips();
    void onChipToggled();
    void followTextDirection();
    bool validateLanguages();
    [[nodiscard]] QCoro::Task<void> _openMailLink(QUrl link);
    void showNoMailProgram();
    void setLaunching(bool launching);
    // Sizes the chip row, the description field and the ring by the fonts that
    // draw them.
    void fitToFont();
    void fitDescriptionHeight();
    void copyReport();
    void closePage();

    BookLine _line;
    QString _bookTable;
    QString _reportAddress;
    PreferenceController *_preferenceController = nullptr;
    QList<Language> _selectedLanguages;

    QLabel *_title = nullptr;
    QPushButton *_backButton = nullptr;
    QPlainTextEdit *_descriptionController = nullptr;
    QLabel *_descriptionError = nullptr;
    QLabel *_languagesHeading = nullptr;
    QScrollArea *_chipScroll = nullptr;
    QWidget *_chipRow = nullptr;
    QHBoxLayout *_chipLayout = nullptr;
    QList<QPair<Language, QPushButton *>> _chips;
    QLabel *_languagesError = nullptr;
    QPushButton *_submit = nullptr;
    CircularProgressIndicator *_launchRing = nullptr;
    bool _launching = false;
    QWidget *_noMailNotice = nullptr;
    QLabel *_noMailText = nullptr;
    QPushButton *_copyReport = nullptr;
    SchemeWatch _scheme;
};

// Opens the report page over parent (the reader) for one line of the open book.
ReportPage *openReportPage(QWidget *parent, const BookLine &line, const QString &bookTable);

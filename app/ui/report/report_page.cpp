#include "ui/report/report_page.h"

#include "ui/core/back_arrow.h"

#include "controllers/preference_controller.h"
#include "i18n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "platform/build_settings.h"
#include "platform/dependency_container.h"
#include "platform/detached_task.h"
#include "platform/diagnostics.h"
#include "platform/navigation.h"
#include "ui/core/app_theme.h"
#include "ui/core/button_text.h"
#include "ui/core/circular_progress_indicator.h"
#include "ui/core/raised_button.h"
#include "ui/core/text_ink.h"
#include "ui/core/text_theme.h"
#include "ui/report/language_chip.h"
#include "ui/report/url_launcher.h"

#include <QClipboard>
#include <QDate>
#include <QEvent>
#include <QFontMetricsF>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSysInfo>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString kNull = QStringLiteral("null");

QString idText(const std::optional<qint64> &id)
{
    return id ? QString::number(*id) : kNull;
}

// The platform this report comes from: the program is built for several, and a
// report naming the wrong one would send the content team looking in vain.
QString platformName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macOS");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("Linux");
#else
    return QSysInfo::kernelType();
#endif
}

// The description's field, which draws its own hint: the toolkit's keeps the
// document's margin only at the left and top, so right to left the hint's first
// letter stood on the frame.
class DescriptionField final : public QPlainTextEdit
{
public:
    using QPlainTextEdit::QPlainTextEdit;

    QString hint() const { return _hint; }
    void setHint(const QString &hint)
    {
        _hint = hint;
        setAccessibleDescription(hint);
        viewport()->update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPlainTextEdit::paintEvent(event);
        if (_hint.isEmpty() || !document()->isEmpty())
            return;
        QPainter painter(viewport());
        painter.setPen(palette().color(QPalette::PlaceholderText));
        const qreal margin = document()->documentMargin();
        QRectF room = QRectF(viewport()->rect()).adjusted(margin, margin, -margin, -margin);
        // The caret stands at the margin, where the hint's first letter starts:
        // Nastaliq's reaches past its advance, over the caret, so the hint gives
        // way by that much and a little more.
        const QFontMetricsF metrics(font());
        const QRectF ink = textInk(font(), _hint);
        const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
        const qreal reach = rightToLeft ? ink.right() - metrics.horizontalAdvance(_hint) : -ink.left();
        const qreal inset = std::max(0.0, reach + caretGap);
        if (rightToLeft)
            room.setRight(room.right() - inset);
        else
            room.setLeft(room.left() + inset);
        painter.drawText(room, Qt::AlignTop | Qt::AlignLeading | Qt::TextWordWrap, _hint);
    }

private:
    // The least room between the caret and the hint's ink.
    static constexpr qreal caretGap = 3;

    QString _hint;
};

constexpr int descriptionMaxLines = 15;
// The text document's own margin, which a font whose letters stay within their
// advances keeps.
constexpr int descriptionMargin = 4;

} // namespace

ReportPage::ReportPage(BookLine line, QString bookTable, QWidget *parent)
    : QWidget(parent)
    , _line(std::move(line))
    , _bookTable(std::move(bookTable))
    , _reportAddress(BuildSettings::reportAddress())
{
    setObjectName(QStringLiteral("ReportPage"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    auto &container = DependencyContainer::instance();
    if (container.isRegistered<PreferenceController>())
        _preferenceController = container.find<PreferenceController>();

    // App bar: back and the title.
    auto *appBar = new QWidget(this);
    auto *bar = new QHBoxLayout(appBar);
    bar->setContentsMargins(8, 6, 16, 6);
    _backButton = new QPushButton(appBar);
    _backButton->setObjectName(QStringLiteral("reportBackButton"));
    _backButton->setFlat(true);
    _backButton->setFixedSize(40, 40);
    _backButton->setCursor(Qt::PointingHandCursor);
    _backButton->setText(backArrow(layoutDirection()));
    connect(_backButton, &QPushButton::clicked, this, &ReportPage::closePage);
    _title = new QLabel(appBar);
    _title->setObjectName(QStringLiteral("reportTitle"));
    bar->addWidget(_backButton);
    bar->addWidget(_title, 1);
    auto *edge = new QFrame(this);
    edge->setFrameShape(QFrame::HLine);
    edge->setFixedHeight(1);

    auto *form = new QWidget(this);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);

    _descriptionController = new DescriptionField(form);
    _descriptionController->setObjectName(QStringLiteral("reportDescription"));
    _descriptionController->setTabChangesFocus(true);
    // Grows with its text from one line to fifteen, then scrolls.
    connect(_descriptionController->document(), &QTextDocument::contentsChanged, this,
            &ReportPage::fitDescriptionHeight);
    connect(_descriptionController->document(), &QTextDocument::contentsChanged, this,
            &ReportPage::followTextDirection);
    _descriptionError = new QLabel(form);
    _descriptionError->setObjectName(QStringLiteral("reportDescriptionError"));
    _descriptionError->hide();

    _languagesHeading = new QLabel(form);
    _languagesHeading->setObjectName(QStringLiteral("reportLanguagesHeading"));
    _chipScroll = new QScrollArea(form);
    _chipScroll->setFrameShape(QFrame::NoFrame);
    _chipScroll->setWidgetResizable(true);
    _chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _chipRow = new QWidget(_chipScroll);
    _chipLayout = new QHBoxLayout(_chipRow);
    _chipLayout->setContentsMargins(0, 4, 0, 4);
    _chipLayout->setSpacing(8);
    _chipScroll->setWidget(_chipRow);
    _languagesError = new QLabel(form);
    _languagesError->setObjectName(QStringLiteral("reportLanguagesError"));
    _languagesError->hide();

    _submit = new RaisedButton(form);
    _submit->setObjectName(QStringLiteral("reportSubmit"));
    _submit->setCursor(Qt::PointingHandCursor);
    connect(_submit, &QPushButton::clicked, this, &ReportPage::_handleSubmit);
    _launchRing = new CircularProgressIndicator(form);
    _launchRing->setObjectName(QStringLiteral("reportLaunching"));
    _launchRing->hide();
    auto *submitRow = new QHBoxLayout;
    submitRow->setSpacing(12);
    submitRow->addWidget(_submit);
    submitRow->addWidget(_launchRing);
    submitRow->addStretch();

    _noMailNotice = new QFrame(form);
    _noMailNotice->setObjectName(QStringLiteral("reportNoMailNotice"));
    auto *notice = new QVBoxLayout(_noMailNotice);
    notice->setContentsMargins(0, 8, 0, 0);
    _noMailText = new QLabel(_noMailNotice);
    _noMailText->setObjectName(QStringLiteral("reportNoMailText"));
    _noMailText->setWordWrap(true);
    _noMailText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _copyReport = new RaisedButton(_noMailNotice);
    _copyReport->setObjectName(QStringLiteral("reportCopy"));
    _copyReport->setCursor(Qt::PointingHandCursor);
    connect(_copyReport, &QPushButton::clicked, this, &ReportPage::copyReport);
    notice->addWidget(_noMailText);
    notice->addWidget(_copyReport, 0, Qt::AlignLeading);
    _noMailNotice->hide();

    column->addWidget(_descriptionController);
    column->addWidget(_descriptionError);
    column->addWidget(_languagesHeading);
    column->addWidget(_chipScroll);
    column->addWidget(_languagesError);
    column->addLayout(submitRow);
    column->addWidget(_noMailNotice);
    column->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar);
    layout->addWidget(edge);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(form);
    layout->addWidget(scroll, 1);

    buildChips();
    followTextDirection();
    connect(LocalizationScope::instance(), &LocalizationScope::localeChanged, this, &ReportPage::build);
    build();

    if (parent) {
        // Covers the screen it was opened over, also as that screen is resized.
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
}

ReportPage::~ReportPage() = default;

void ReportPage::build()
{
    const AppLocalizations &texts = AppLocalizations::of(this);
    const TextTheme theme = textTheme(window());
    const AppTheme::ColorScheme &scheme = AppTheme::current();
    _title->setText(texts.reportTitle());
    _title->setFont(theme.titleLarge().font);
    static_cast<DescriptionField *>(_descriptionController)->setHint(texts.reportTextfield());
    _languagesHeading->setText(texts.reportLanguages());
    _languagesHeading->setFont(theme.titleMedium().font);
    _submit->setText(buttonText(texts.reportSubmit()));
    _noMailText->setText(texts.reportNoMailProgram(_reportAddress));
    _copyReport->setText(buttonText(texts.reportCopy()));
    for (QLabel *error : {_descriptionError, _languagesError}) {
        QPalette palette = error->palette();
        palette.setColor(QPalette::WindowText, QColor::fromRgba(scheme.error));
        error->setPalette(palette);
        if (!error->isHidden())
            error->setText(texts.validationRequired());
    }
    for (const auto &[language, chip] : std::as_const(_chips))
        chip->setText(buttonText(texts.language(language.iso())));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(scheme.surface));
    setPalette(palette);
    _launchRing->setValueColor(QColor::fromRgba(scheme.primary));
    fitToFont();
}

void ReportPage::fitToFont()
{
    // The row is as tall as its chips: Nastaliq's lines are twice a Latin
    // serif's, and a row of fixed height cut the Urdu chips off at the bottom.
    // Below them stays room for the scroll bar that shows when they do not fit
    // across.
    _chipScroll->setFixedHeight(_chipRow->sizeHint().height() + _chipScroll->horizontalScrollBar()->sizeHint().height());

    // The hint and the text keep clear of the frame: Nastaliq's first letter
    // reaches past its own advance, onto the border.
    const QString hint = static_cast<DescriptionField *>(_descriptionController)->hint();
    const QFontMetricsF metrics(_descriptionController->font());
    const QRectF ink = textInk(_descriptionController->font(), hint);
    const qreal overhang = std::max({0.0, -ink.left(), ink.right() - metrics.horizontalAdvance(hint)});
    _descriptionController->document()->setDocumentMargin(descriptionMargin + std::ceil(overhang));
    fitDescriptionHeight();

    // The ring beside Submit keeps within the button's height.
    const int ring = _submit->sizeHint().height() - RaisedButton::inkPadding;
    _launchRing->setFixedSize(ring, ring);
}

void ReportPage::fitDescriptionHeight()
{
    const QFontMetrics metrics(_descriptionController->font());
    int lines = 0;
    for (QTextBlock block = _descriptionController->document()->begin(); block.isValid(); block = block.next())
        lines += block.layout() && block.layout()->lineCount() > 0 ? block.layout()->lineCount() : 1;
    lines = std::clamp(lines, 1, descriptionMaxLines);
    const int frame = 2 * _descriptionController->frameWidth()
        + int(std::ceil(_descriptionController->document()->documentMargin() * 2)) + 4;
    _descriptionController->setVerticalScrollBarPolicy(lines >= descriptionMaxLines ? Qt::ScrollBarAsNeeded
                                                                                   : Qt::ScrollBarAlwaysOff);
    _descriptionController->setFixedHeight(lines * metrics.lineSpacing() + frame);
}

void ReportPage::buildChips()
{
    const QList<Language> languages = _preferenceController ? _preferenceController->languages() : QList<Language>();
    for (const Language &language : languages) {
        auto *chip = new LanguageChip(_chipRow);
        chip->setObjectName(QStringLiteral("languageChip_") + language.iso());
        connect(chip, &QPushButton::toggled, this, &ReportPage::onChipToggled);
        _chipLayout->addWidget(chip);
        _chips.append({language, chip});
    }
    _chipLayout->addStretch();
}

void ReportPage::onChipToggled()
{
    _selectedLanguages.clear();
    for (const auto &[language, chip] : std::as_const(_chips)) {
        if (chip->isChecked())
            _selectedLanguages.append(language);
    }
    validateLanguages();
}

bool ReportPage::validateLanguages()
{
    const std::optional<QString> message = _validateSelectedLanguages(_selectedLanguages);
    _languagesError->setText(message.value_or(QString()));
    _languagesError->setVisible(message.has_value());
    return !message;
}

std::optional<QString> ReportPage::_validateTextArea(const std::optional<QString> &text) const
{
    if (!text || text->isEmpty())
        return AppLocalizations::of(this).validationRequired();
    return std::nullopt;
}

std::optional<QString> ReportPage::_validateSelectedLanguages(const QList<Language> &languages) const
{
    if (languages.isEmpty())
        return AppLocalizations::of(this).validationRequired();
    return std::nullopt;
}

void ReportPage::_handleSubmit()
{
    // The desktop's opener can wait for the mail program it starts: a press in the
    // meantime would hand that program a second draft of the same report.
    if (_launching)
        return;
    const std::optional<QString> descriptionMessage = _validateTextArea(_descriptionController->toPlainText());
    _descriptionError->setText(descriptionMessage.value_or(QString()));
    _descriptionError->setVisible(descriptionMessage.has_value());
    const bool languagesValid = validateLanguages();
    if (descriptionMessage || !languagesValid)
        return;
    setLaunching(true);
    startDetached(_openMailLink(composeMailLink()), vmkReport(), QStringLiteral("Error opening the mail link: "));
}

void ReportPage::setLaunching(bool launching)
{
    _launching = launching;
    _launchRing->setVisible(launching);
}

QString ReportPage::_getFirstLine(const QString &description)
{
    qsizetype end = description.size();
    for (const QChar stop : {QChar(u'\n'), QChar(u'.')}) {
        const qsizetype at = description.indexOf(stop);
        if (at >= 0)
            end = std::min(end, at);
    }
    return description.left(end).trimmed();
}

QString ReportPage::_getLanguagesList() const
{
    QStringList names;
    for (const Language &language : _selectedLanguages)
        names << language.langNameShort();
    return names.join(QStringLiteral(", "));
}

QString ReportPage::getPlatformAndOSVersion()
{
    // The product name comes from the system's own records; an empty answer is
    // reported as it is rather than stopping the report.
    return QStringLiteral("Platform: ") + platformName() + QStringLiteral("\n\nOS Version: ")
        + QSysInfo::prettyProductName() + QStringLiteral("\n");
}

QString ReportPage::getAppVersion()
{
    return BuildSettings::appVersion() + QStringLiteral(".") + BuildSettings::buildNumber();
}

QString ReportPage::composeSubject() const
{
    return QStringLiteral("[VMK Content] ") + _getFirstLine(_descriptionController->toPlainText());
}

QString ReportPage::composeBody() const
{
    const AppLocalizations &texts = AppLocalizations::of(this);
    const std::optional<Response> &response = _line.response;
    const std::optional<UISection> &section = _line.section;
    QString body;
    body += QStringLiteral("## ") + texts.description() + QStringLiteral("\n\n") + _descriptionController->toPlainText()
        + QStringLiteral("\n\n\n## ") + texts.internalData();
    body += QStringLiteral("\n\nDate: ") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    body += QStringLiteral("\n\nLanguages: ") + _getLanguagesList();
    body += QStringLiteral("\n\nBook_ID: ") + _bookTable;
    body += QStringLiteral("\n\nLine_ID: ") + idText(_line.lineId);
    body += QStringLiteral("\n\nResponse_ID: ") + idText(response ? response->responseId() : std::nullopt);
    body += QStringLiteral("\n\nSection_ID: ") + idText(section ? section->id() : std::nullopt);
    body += QStringLiteral("\n\nSection_Name: ")
        + (section && section->english() ? *section->english() : kNull);
    body += QStringLiteral("\n\nBib_Reference: ")
        + (response && response->bibleReference() ? *response->bibleReference() : kNull);
    body += QStringLiteral("\n\nVersion Number: ") + getAppVersion();
    body += QStringLiteral("\n\n### Device Info ###\n\n") + getPlatformAndOSVersion();
    body += QStringLiteral("\n");
    return body;
}

QByteArray ReportPage::encodeComponent(const QString &text)
{
    // QUrl leaves A-Z a-z 0-9 - . _ ~ alone already; the rest of the mark characters
    // stay readable too.
    return QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()"));
}

QUrl ReportPage::composeMailLink() const
{
    // The address is a setting that can come from the environment: encoded, so that
    // a stray "?" or "&" in it cannot add header fields of its own.
    const QByteArray address = QUrl::toPercentEncoding(_reportAddress, QByteArrayLiteral("@!*'()+"));
    const QByteArray link = QByteArrayLiteral("mailto:") + address + QByteArrayLiteral("?subject=")
        + encodeComponent(composeSubject()) + QByteArrayLiteral("&body=") + encodeComponent(composeBody());
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

QCoro::Task<void> ReportPage::_openMailLink(QUrl link)
{
    QPointer<ReportPage> self(this);
    // Also when the hand-over fails: Submit must not stay without effect.
    const auto answered = qScopeGuard([self] {
        if (self)
            self->setLaunching(false);
    });
    // What the user typed stays on the page when no mail program takes the draft.
    const bool opened = co_await UrlLauncher::open(link);
    if (!self)
        co_return;
    if (opened)
        self->closePage();
    else
        self->showNoMailProgram();
}

void ReportPage::showNoMailProgram()
{
    // Nothing took the draft: without this the button would seem to do nothing.
    _noMailNotice->show();
    _copyReport->setFocus();
}

QString ReportPage::reportText() const
{
    return QStringLiteral("To: ") + _reportAddress + QStringLiteral("\nSubject: ") + composeSubject()
        + QStringLiteral("\n\n") + composeBody();
}

void ReportPage::copyReport()
{
    QGuiApplication::clipboard()->setText(reportText());
    const AppLocalizations &texts = AppLocalizations::of(this);
    if (Navigation *navigation = Navigation::current())
        navigation->showSnackbar(texts.success(), texts.reportCopied());
}

void ReportPage::closePage()
{
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    close();
}

bool ReportPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void ReportPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        closePage();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ReportPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange) {
        _backButton->setText(backArrow(layoutDirection()));
        followTextDirection();
    }
    // The interface's font follows the main language (built by then: the page
    // hears of no font while it is being made).
    if (event->type() == QEvent::FontChange && _launchRing)
        fitToFont();
    QWidget::changeEvent(event);
    // A new scheme: the surface and error colours are read again.
    if (_scheme.changedBy(event))
        build();
}

void ReportPage::followTextDirection()
{
    // An empty field takes its direction from the keyboard, not from the page, and
    // a plain text field puts every paragraph at the left: in a right-to-left
    // interface the caret stood at the left with the hint at the right. Empty, the
    // field starts where the hint is; once there is text, its first letters decide
    // its direction and its side, so an English description still reads left to
    // right.
    QTextDocument *document = _descriptionController->document();
    Qt::LayoutDirection direction = layoutDirection();
    if (!document->isEmpty())
        direction = document->toPlainText().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    QTextOption option = document->defaultTextOption();
    if (option.textDirection() == direction)
        return;
    option.setTextDirection(direction);
    option.setAlignment((direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
    document->setDefaultTextOption(option);
    // The lines already laid out keep the option they were made with.
    document->markContentsDirty(0, document->characterCount());
}

ReportPage *openReportPage(QWidget *parent, const BookLine &line, const QString &bookTable)
{
    auto *page = new ReportPage(line, bookTable, parent);
    page->show();
    page->raise();
    page->findChild<QPlainTextEdit *>(QStringLiteral("reportDescription"))->setFocus();
    return page;
}

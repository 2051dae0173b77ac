/*
 * Builds the settings screen: a fixed bar with a back button and title above a scrolling column of
 * reader, interface, data and version sections. Each section opens with a header made of a
 * SectionIcon and a label. The constructor creates every widget once. build then sets every
 * translatable text, the title and header fonts and the icon sizes, and runs again on each locale
 * signal and on language or layout-direction changes. The version row starts as a busy bar, which
 * a detached coroutine swaps for a label once the version has been read.
 */
#include "ui/settings/settings_page.h"

#include "ui/core/back_arrow.h"

#include "controllers/firebase_controller.h"
#include "controllers/preference_controller.h"
#include "i18n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "platform/build_settings.h"
#include "platform/dependency_container.h"
#include "platform/detached_task.h"
#include "platform/diagnostics.h"
#include "platform/navigation.h"
#include "ui/core/navigator.h"
#include "ui/core/text_theme.h"
#include "ui/settings/appearance_picker_dialog.h"
#include "ui/settings/collapse_columns_widget.h"
#include "ui/settings/contrast_widget.h"
#include "ui/settings/download_all_widget.h"
#include "ui/settings/font_size_widget.h"
#include "ui/settings/language_dropdown_widget.h"
#include "ui/settings/main_language_widget.h"
#include "ui/settings/presentation_mode_widget.h"
#include "ui/settings/quick_settings_widget.h"
#include "ui/settings/reader_preview_widget.h"
#include "ui/settings/reset_application_widget.h"
#include "ui/settings/settings_icons.h"
#include "ui/settings/show_divider_widget.h"
#include "ui/settings/symbol_button.h"
#include "ui/settings/theme_widget.h"
#include "ui/core/button_text.h"

#include <QEvent>
#include <QFontInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Every reader gets the quick-settings panel once this screen is part of the program.
const bool quickSettingsInstalled = [] {
    // The install runs while static objects are initialised, before any page is made; Q_UNUSED in
    // the constructor only references the flag.
    QuickSettingsWidget::install();
    return true;
}();

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

QWidget *halves(QWidget *left, QWidget *right, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(left, 1);
    layout->addWidget(right, 1);
    return row;
}
}

SettingsPage::SettingsPage(QWidget *parent)
    : QWidget(parent)
    , _firebaseController(DependencyContainer::instance().put(std::make_unique<FirebaseController>()))
    , _title(new QLabel(this))
{
    Q_UNUSED(quickSettingsInstalled);
    PreferenceController *preferences = preferenceController();

    auto *back = new SymbolButton(this);
    _back = back;
    back->setObjectName(QStringLiteral("back"));
    connect(back, &QToolButton::clicked, this, [] {
        if (Navigation *navigation = Navigation::current())
            navigation->back();
    });
    auto *appBar = new QWidget(this);
    auto *barLayout = new QHBoxLayout(appBar);
    barLayout->addWidget(back);
    barLayout->addWidget(_title, 1);

    // content, the headers and the halves rows are made without a parent. Adding them to a layout,
    // and setting content on the scroll area, reparents them.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setSpacing(4);
    // sectionHeader stores the title label through the pointer it is given, so every header must
    // exist before build runs at the end of the constructor.
    column->addWidget(sectionHeader(SettingsIcons::eye, &_readerHeader));
    column->addWidget(new ReaderPreviewWidget(content));
    column->addWidget(new FontSizeWidget(content));
    column->addWidget(halves(new ContrastWidget, new PresentationModeWidget, content));
    _appearanceButton = new QPushButton(content);
    _appearanceButton->setObjectName(QStringLiteral("appearance"));
    connect(_appearanceButton, &QPushButton::clicked, this, [this, preferences] {
        auto *dialog = new AppearancePickerDialog(preferences, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
    column->addWidget(_appearanceButton);
    column->addWidget(halves(new ShowDividerWidget, new CollapseColumnsWidget, content));
    column->addWidget(new LanguageDropdownWidget(preferences, content));
    column->addWidget(divider(content));
    column->addWidget(sectionHeader(SettingsIcons::globe, &_interfaceHeader));
    column->addWidget(new MainLanguageWidget(Qt::AlignLeading, content));
    column->addWidget(new ThemeWidget(content));
    column->addWidget(divider(content));
    column->addWidget(sectionHeader(SettingsIcons::deleteBin, &_dataHeader));
    column->addWidget(new ResetApplicationWidget(content));
    column->addWidget(new DownloadAllWidget(content));
    column->addWidget(sectionHeader(SettingsIcons::puzzlePiece, &_versionHeader));
    _versionProgress = new QProgressBar(content);
    // A range of 0 to 0 makes the bar a busy indicator with no percentage, shown until showVersion
    // replaces it.
    _versionProgress->setRange(0, 0);
    _versionProgress->setMaximumWidth(48);
    _version = new QLabel(content);
    _version->setObjectName(QStringLiteral("version"));
    _version->setContentsMargins(8, 0, 8, 8);
    _version->hide();
    // The layout puts them at the start of the row: the right in a right-to-left
    // interface, which a label of digits and points would not do by itself.
    column->addWidget(_versionProgress, 0, Qt::AlignLeading);
    column->addWidget(_version, 0, Qt::AlignLeading);
    column->addStretch();

    auto *scroll = new QScrollArea(this);
    // The content is resized to the viewport's width, so rows fill the screen and only the height
    // scrolls.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar);
    layout->addWidget(divider(this));
    layout->addWidget(scroll, 1);

    connect(LocalizationScope::instance(), &LocalizationScope::localeChanged, this, &SettingsPage::build);
    build();
    // The page does not wait for the version; startDetached is given a prefix for reporting errors
    // from the task.
    startDetached(showVersion(), vmkSettings(), QStringLiteral("Error reading the app version: "));
}

QCoro::Task<QString> SettingsPage::getAppVersion()
{
    co_return BuildSettings::appVersion() + QLatin1Char('.') + BuildSettings::buildNumber();
}

QString SettingsPage::versionText() const
{
    // The label is shown only after showVersion succeeds, so a hidden label means the version is
    // still pending or could not be read.
    return _version->isHidden() ? QString() : _version->text();
}

QCoro::Task<void> SettingsPage::showVersion()
{
    // The page can be closed while the version is awaited. The guard then turns null, and the
    // coroutine stops without touching deleted widgets.
    QPointer<SettingsPage> self(this);
    QString version;
    try {
        version = co_await getAppVersion();
    } catch (...) {
        // The row keeps its progress indicator.
        co_return;
    }
    if (!self)
        co_return;
    self->_version->setText(version);
    self->_versionProgress->hide();
    self->_version->show();
}

QWidget *SettingsPage::sectionHeader(SectionIcon::Drawing drawing, QLabel **title)
{
    // The row puts the icon before the title and gives the title the stretch. The icon is kept in
    // _sectionIcons so that build can resize it.
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(8, 12, 8, 4);
    auto *icon = new SectionIcon(drawing, header);
    _sectionIcons.append(icon);
    *title = new QLabel(header);
    row->addWidget(icon);
    row->addWidget(*title, 1);
    return header;
}

void SettingsPage::build()
{
    const AppLocalizations &texts = AppLocalizations::of(this);
    // No account control: nobody is ever signed in on this platform.
    _firebaseController->getAuth();
    // Back points the way the interface reads.
    _back->setText(backArrow(layoutDirection()));
    _title->setText(texts.settingsTitle());
    _title->setFont(textTheme(window()).titleLarge().font);
    const QFont headline = textTheme(window()).headlineSmall().font;
    // Each header label is paired with its text so that all four get the same headline font in one
    // loop.
    const std::pair<QLabel *, QString> headers[] = {{_readerHeader, texts.settingsReader()},
                                                    {_interfaceHeader, texts.settingsInterface()},
                                                    {_dataHeader, texts.settingsData()},
                                                    {_versionHeader, texts.settingsVersion()}};
    for (const auto &[label, text] : headers) {
        label->setText(text);
        label->setFont(headline);
    }
    for (SectionIcon *icon : std::as_const(_sectionIcons))
        icon->setSide(QFontInfo(headline).pixelSize());
    _appearanceButton->setText(buttonText(texts.settingsAppearance()));
}

void SettingsPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // LayoutDirectionChange is handled too, because the back arrow depends on the direction.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange)
        build();
}

QWidget *createSettingsPage(const RouteState &)
{
    // The route's state is not read; every route opens a fresh page without a parent.
    return new SettingsPage;
}

/*
 * Builds the reader's quick panel: the font size above a wrapping row that holds the contrast
 * control and a button that opens the settings route. The background takes the theme's surface
 * color, reapplied when the scheme watch reports a change. install registers a factory that gives
 * each reader a new panel.
 */
#include "ui/settings/quick_settings_widget.h"

#include "i18n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "platform/navigation.h"
#include "ui/book_viewer/book_reader.h"
#include "ui/core/app_theme.h"
#include "ui/core/raised_button.h"
#include "ui/settings/contrast_widget.h"
#include "ui/settings/flow_layout.h"
#include "ui/settings/font_size_widget.h"
#include "ui/core/button_text.h"

#include <QPushButton>
#include <QVBoxLayout>

QuickSettingsWidget::QuickSettingsWidget(QWidget *parent)
    : QWidget(parent)
    , _fontSize(new FontSizeWidget(this))
    , _contrast(new ContrastWidget(this))
    , _more(new RaisedButton(this))
{
    // Without this the palette's Window color would not paint the panel's background.
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(_fontSize);
    auto *rest = new QWidget(this);
    // The flow row lets the button drop below the contrast control when the panel is narrow.
    auto *flow = new FlowLayout(rest, 8);
    flow->addWidget(_contrast);
    flow->addWidget(_more);
    layout->addWidget(rest);
    _more->setText(buttonText(AppLocalizations::of(this).settingsMore()));
    connect(_more, &QPushButton::clicked, this, [] {
        // With no current navigation the click does nothing.
        if (Navigation *navigation = Navigation::current())
            navigation->pushNamed(QStringLiteral("/settings"));
    });
    connect(LocalizationScope::instance(), &LocalizationScope::localeChanged, this,
            [this] { _more->setText(buttonText(AppLocalizations::of(this).settingsMore())); });
    applyColors();
}

void QuickSettingsWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (_scheme.changedBy(event))
        applyColors();
}

void QuickSettingsWidget::install()
{
    BookReader::setQuickSettingsFactory([](QWidget *parent) -> QWidget * { return new QuickSettingsWidget(parent); });
}

void QuickSettingsWidget::applyColors()
{
    QPalette surface = palette();
    surface.setColor(QPalette::Window, QColor::fromRgba(AppTheme::current().surface));
    setPalette(surface);
}

/*
 * Builds the frame shared by the account screens: an app bar with a back button and a title, a
 * hairline, and a scroll area whose centred column a subclass fills. The back button and Escape
 * both call goBack, which does nothing when no Navigation is current. A subclass adds its widgets
 * to column() and then calls finishSetup(), which runs build() at once and again on every locale
 * change. changeEvent flips the arrow when the layout direction changes, and restyles the filled
 * buttons and reruns build() when the scheme changes.
 */
#include "ui/authentication/account_screen.h"

#include "ui/core/back_arrow.h"

#include "l10n/localization_scope.h"
#include "platform/navigation.h"
#include "ui/core/app_theme.h"
#include "ui/core/text_theme.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// An opaque ARGB colour, turned into a colour name for the link markup in setLinkText.
constexpr int linkBlue = 0xff1e88e5;

void goBack()
{
    if (Navigation *navigation = Navigation::current())
        navigation->back();
}
}

AccountScreen::AccountScreen(const QString &objectName, QWidget *parent)
    : QWidget(parent)
    , _back(new QToolButton(this))
    , _title(new QLabel(this))
{
    setObjectName(objectName);
    setAutoFillBackground(true);
    auto *appBar = new QWidget(this);
    auto *bar = new QHBoxLayout(appBar);
    bar->setContentsMargins(8, 10, 16, 10);
    // The back control the other screens have: the screens are pushed over the
    // one they were opened from and would otherwise have no way back.
    _back->setObjectName(QStringLiteral("back"));
    _back->setAutoRaise(true);
    _back->setFixedSize(40, 40);
    _back->setCursor(Qt::PointingHandCursor);
    QFont arrow = _back->font();
    arrow.setPixelSize(22);
    _back->setFont(arrow);
    connect(_back, &QToolButton::clicked, this, &goBack);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // With this context Escape fires only while focus is inside this screen, so a screen hidden
    // under another one does not also go back.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &goBack);
    // Sets the arrow for the starting direction; changeEvent repeats this whenever the direction
    // changes.
    applyDirection();
    _title->setObjectName(QStringLiteral("accountTitle"));
    bar->addWidget(_back);
    bar->addWidget(_title, 1);
    // The app bar's slight elevation, as a hairline under it.
    auto *edge = new QFrame(this);
    edge->setFrameShape(QFrame::HLine);
    edge->setFixedHeight(1);

    // Left without a parent because setWidget hands ownership of body to the scroll area.
    auto *body = new QWidget;
    auto *outer = new QVBoxLayout(body);
    outer->setContentsMargins(16, 16, 16, 16);
    // The stretches above and below the column centre it vertically when the body is taller than
    // its content.
    outer->addStretch(1);
    _column = new QVBoxLayout;
    _column->setSpacing(0);
    outer->addLayout(_column);
    outer->addStretch(1);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Resizable, so body always fills the viewport; without this the stretches would have no spare
    // height to share.
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar);
    layout->addWidget(edge);
    layout->addWidget(scroll, 1);
}

void AccountScreen::finishSetup()
{
    // Connected before the first build so every later locale change rebuilds the texts. Because
    // build() touches the subclass's widgets, finishSetup must come after they are created.
    connect(LocalizationScope::instance(), &LocalizationScope::localeChanged, this, [this] { build(); });
    build();
}

QString AccountScreen::title() const
{
    return _title->text();
}

void AccountScreen::setTitle(const QString &title)
{
    _title->setText(title);
    // The font and the surface colour are read again on each call, so a rebuild after a scheme
    // change picks up the new theme.
    _title->setFont(textTheme(window()).titleLarge().font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(AppTheme::current().surface));
    setPalette(palette);
}

QLabel *AccountScreen::makeLink(const QString &objectName, std::function<void()> action)
{
    auto *link = new QLabel(this);
    link->setObjectName(objectName);
    link->setTextFormat(Qt::RichText);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link->setCursor(Qt::PointingHandCursor);
    // Whatever the href, activating any link in the label runs the same action.
    connect(link, &QLabel::linkActivated, this, [action = std::move(action)] { action(); });
    return link;
}

void AccountScreen::setLinkText(QLabel *link, const QString &text)
{
    // The text is HTML-escaped, so a translation holding "<" or "&" shows literally; the "#" href
    // is never read.
    link->setText(QStringLiteral("<a href=\"#\" style=\"color:%1; font-weight:600; text-decoration:none;\">%2</a>")
                      .arg(QColor::fromRgba(linkBlue).name(), text.toHtmlEscaped()));
}

QWidget *AccountScreen::makeSeparator(QLabel **text)
{
    auto *row = new QWidget(this);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    // Each call makes a fresh divider, one for each side of the text.
    auto divider = [row] {
        auto *d = new QFrame(row);
        d->setFrameShape(QFrame::HLine);
        d->setFrameShadow(QFrame::Plain);
        QPalette palette = d->palette();
        palette.setColor(QPalette::WindowText, Qt::gray);
        d->setPalette(palette);
        return d;
    };
    *text = new QLabel(row);
    (*text)->setObjectName(QStringLiteral("orSeparator"));
    QFont font = (*text)->font();
    font.setPointSize(18);
    (*text)->setFont(font);
    QPalette palette = (*text)->palette();
    palette.setColor(QPalette::WindowText, Qt::gray);
    (*text)->setPalette(palette);
    // Both dividers stretch equally, which keeps the text centred between them.
    line->addWidget(divider(), 1);
    line->addWidget(*text);
    line->addWidget(divider(), 1);
    return row;
}

QPushButton *AccountScreen::makeFilledButton(const QString &objectName)
{
    auto *button = new QPushButton(this);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    QFont font = button->font();
    font.setPointSize(24);
    button->setFont(font);
    styleFilledButton(button);
    // Recorded so changeEvent can restyle the button when the scheme changes.
    _filledButtons.append(button);
    return button;
}

void AccountScreen::styleFilledButton(QPushButton *button)
{
    const AppTheme::ColorScheme &scheme = AppTheme::current();
    const QString sheet = QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 20px; "
                                         "padding: 8px 24px; }")
                              .arg(QColor::fromRgba(scheme.secondaryContainer).name(),
                                   QColor::fromRgba(scheme.onPrimaryContainer).name());
    // Setting a sheet repolishes, which changes the palette again: only a new one.
    if (button->styleSheet() != sheet)
        button->setStyleSheet(sheet);
}

void AccountScreen::applyDirection()
{
    // The arrow points the way back, which right to left is to the right.
    _back->setText(backArrow(layoutDirection()));
}

void AccountScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        applyDirection();
    QWidget::changeEvent(event);
    // A new scheme: the surface and the buttons' colours are read again (a button's
    // style sheet keeps it from hearing of the change itself).
    if (_scheme.changedBy(event)) {
        for (QPushButton *button : std::as_const(_filledButtons))
            styleFilledButton(button);
        // build() calls setTitle, which puts the new surface colour back on this screen's palette.
        build();
    }
}

void AccountScreen::showSnackbar(const QString &text)
{
    // The message is dropped when no Navigation is current.
    if (Navigation *navigation = Navigation::current())
        navigation->showSnackbar(QString(), text);
}

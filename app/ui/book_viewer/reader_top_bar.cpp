/*
 * Builds the reader's top bar: back, title, quick-settings and drawer controls in a row over a
 * thin progress strip, with each button's click re-emitted as the bar's own signal. setShown moves
 * the widget vertically to topFor's position, through a position animation when it is visible. A
 * press outside the buttons becomes tapped(), and the bar paints its own window-coloured
 * background.
 */
#include "ui/book_viewer/reader_top_bar.h"

#include "ui/core/back_arrow.h"
#include "ui/core/button_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int progressHeight = 6;

QToolButton *barButton(QWidget *parent, const QString &name, const QString &glyph, const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(buttonText(glyph));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    // Pointer only: with the focus, the space bar would press the button instead
    // of turning the page.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(44, 44);
    QFont font = button->font();
    font.setPixelSize(22);
    button->setFont(font);
    return button;
}
} // namespace

ReaderTopBar::ReaderTopBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("readerTopBar"));
    // Fixed at barHeight so topFor's offset holds: hidden, the top sits at -(56 - 4) = -52,
    // leaving the lowest 4 px in view.
    setFixedHeight(barHeight);
    setAutoFillBackground(false);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout();
    row->setContentsMargins(4, 0, 4, 0);
    // The arrow's glyph depends on the layout direction; changeEvent sets it again when the
    // direction changes.
    _back = barButton(this, QStringLiteral("backButton"), backArrow(layoutDirection()), QStringLiteral("Back"));
    _title = new QLabel(this);
    _title->setObjectName(QStringLiteral("sectionTitle"));
    _title->setTextFormat(Qt::PlainText);
    alignTitle();
    _quickSettings = barButton(this, QStringLiteral("quickSettingsButton"), QStringLiteral("\U0001F441"),
                               QStringLiteral("Quick settings"));
    _drawer = barButton(this, QStringLiteral("drawerButton"), QStringLiteral("\u2630"), QStringLiteral("Sections"));
    row->addWidget(_back);
    row->addWidget(_title, 1);
    row->addWidget(_quickSettings);
    row->addWidget(_drawer);
    column->addLayout(row, 1);
    _progress = new QProgressBar(this);
    _progress->setObjectName(QStringLiteral("readingProgress"));
    // Steps of 1/1000: setProgress scales by 1000 and progress() divides back.
    _progress->setRange(0, 1000);
    _progress->setValue(0);
    _progress->setTextVisible(false);
    _progress->setFixedHeight(progressHeight);
    column->addWidget(_progress);

    connect(_back, &QToolButton::clicked, this, &ReaderTopBar::backRequested);
    connect(_quickSettings, &QToolButton::clicked, this, &ReaderTopBar::quickSettingsToggleRequested);
    connect(_drawer, &QToolButton::clicked, this, &ReaderTopBar::drawerRequested);

    // Animates the widget's "pos" property; parented to the bar, it goes with it.
    _slide = new QPropertyAnimation(this, "pos", this);
    _slide->setDuration(slideMs);
}

void ReaderTopBar::setTitle(const QString &title)
{
    _title->setText(title);
}

QString ReaderTopBar::title() const
{
    return _title->text();
}

void ReaderTopBar::setProgress(double progress)
{
    // Clamped first: 1.3 gives 1000, -0.2 gives 0, and 0.4567 gives 457.
    _progress->setValue(qRound(qBound(0.0, progress, 1.0) * 1000));
}

double ReaderTopBar::progress() const
{
    // A value set as 0.4567 reads back as 0.457.
    return _progress->value() / 1000.0;
}

void ReaderTopBar::setShown(bool shown, bool animated)
{
    // Recorded before any move, so isShown() reports the target even mid-slide.
    _shown = shown;
    const QPoint target(x(), topFor(shown));
    // A running slide is stopped first, so it cannot carry the bar on to the previous target after
    // this move.
    _slide->stop();
    // A bar that is not visible jumps straight to its place.
    if (!animated || !isVisible()) {
        move(target);
        return;
    }
    // Starting from the current position lets a reversal mid-slide turn back from where the bar
    // is.
    _slide->setStartValue(pos());
    _slide->setEndValue(target);
    _slide->start();
}

void ReaderTopBar::mousePressEvent(QMouseEvent *event)
{
    // Accepted so the press does not propagate to the parent widget.
    event->accept();
    Q_EMIT tapped();
}

void ReaderTopBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        _back->setText(backArrow(layoutDirection()));
        alignTitle();
    }
}

void ReaderTopBar::alignTitle()
{
    // Beside the back control, whatever script the section's title is in: a label
    // of plain text otherwise takes its side from the text, and an English title
    // would sit against the buttons of a right-to-left bar.
    _title->setAlignment((isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
}

void ReaderTopBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Background fill is done here, since auto-fill is turned off in the constructor.
    painter.fillRect(rect(), palette().window());
}

/*
 * Lays the tour's pages side by side in a viewport and moves them by a fractional _position, so
 * page i sits (i - position) widths from the start. The buttons, dots, arrow keys and drags on the
 * viewport all set _currentPage through animateToPage. animateToPage slides _position with an
 * ease-in animation, which snaps to the page when it finishes. build sets the texts, fonts and
 * colours, and runs again on locale, scheme and size changes. Leaving the tour stores that the
 * first launch is over, registers the sync controller and pushes the main route.
 */
#include "ui/introduction/introduction_screens.h"

#include "controllers/preference_controller.h"
#include "controllers/sync_controller.h"
#include "i18n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "platform/dependency_container.h"
#include "platform/key_value_store.h"
#include "platform/navigation.h"
#include "ui/core/app_theme.h"
#include "ui/core/button_text.h"
#include "ui/core/navigator.h"
#include "ui/core/text_theme.h"
#include "ui/introduction/fitted_image.h"
#include "ui/introduction/page_dots.h"
#include "ui/introduction/tour_button.h"
#include "ui/settings/main_language_widget.h"
#include "ui/introduction/web_app_text.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {

// The curve of the toolkit's ease-in: cubic-bezier(0.42, 0, 1, 1).
QEasingCurve easeIn()
{
    // The spline's two control points are (0.42, 0) and (1, 1), and it ends at (1, 1).
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(1, 1), QPointF(1, 1));
    return curve;
}

// A drag over more than this share of the width turns the page.
constexpr qreal swipeShare = 0.2;

} // namespace

IntroductionScreens::IntroductionScreens(QWidget *parent)
    : QWidget(parent)
    , _viewport(new QWidget(this))
    , _dots(new PageDots(pageCount, this))
    , _skip(new TourButton(this))
    , _next(new TourButton(this))
    , _done(new TourButton(this))
    , _slide(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("IntroductionScreens"));
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    _viewport->setObjectName(QStringLiteral("introductionPager"));
    // The viewport's resizes and mouse drags are handled in eventFilter.
    _viewport->installEventFilter(this);
    _skip->setObjectName(QStringLiteral("skipButton"));
    _next->setObjectName(QStringLiteral("nextButton"));
    _done->setObjectName(QStringLiteral("doneButton"));

    auto *picker = new QWidget;
    auto *pickerColumn = new QVBoxLayout(picker);
    pickerColumn->setContentsMargins(0, 0, 0, 0);
    pickerColumn->addWidget(new MainLanguageWidget(Qt::AlignHCenter, picker), 0, Qt::AlignHCenter);
    addPage(picker, QStringLiteral("Choose_Language.png"));
    // These five pages get the default title and body labels. With the first and last page the
    // tour has seven pages, and pageCount must match that number.
    for (const char *image : {"Cross_Platform.png", "Cloud_Sync.png", "Multilingual_Support.png", "Transliteration.png",
                              "Report_Issue.png"})
        addPage(nullptr, QString::fromLatin1(image));
    addPage(new WebAppText, QStringLiteral("Web_App.png"));

    auto *controls = new QHBoxLayout;
    controls->setContentsMargins(16, 8, 16, 16);
    // Skip and next/done take equal stretch on either side of the dots.
    controls->addWidget(_skip, 1);
    controls->addWidget(_dots, 0, Qt::AlignCenter);
    controls->addWidget(_next, 1);
    controls->addWidget(_done, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_viewport, 1);
    layout->addLayout(controls);

    _slide->setDuration(slideMs);
    _slide->setEasingCurve(easeIn());
    connect(_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) { setPosition(value.toReal()); });
    // At the end the position snaps to the page exactly, dropping the rounding of the animated
    // values.
    connect(_slide, &QVariantAnimation::finished, this, [this] { setPosition(_currentPage); });
    connect(_dots, &PageDots::dotTapped, this, &IntroductionScreens::animateToPage);
    connect(_skip, &TourButton::clicked, this, &IntroductionScreens::navigateToMainAppScreen);
    connect(_next, &TourButton::clicked, this, &IntroductionScreens::next);
    connect(_done, &TourButton::clicked, this, &IntroductionScreens::done);
    // The texts follow the interface's language, which the first page can change.
    connect(LocalizationScope::instance(), &LocalizationScope::localeChanged, this, &IntroductionScreens::build);
    build();
    showControls();
}

void IntroductionScreens::addPage(QWidget *body, const QString &imageName)
{
    Page page;
    page.widget = new QWidget(_viewport);
    page.widget->setObjectName(QStringLiteral("introductionPage%1").arg(_pages.size() + 1));
    auto *column = new QVBoxLayout(page.widget);
    column->setContentsMargins(24, 24, 24, 8);
    column->setSpacing(16);
    page.image = new FittedImage(page.widget);
    page.image->setObjectName(QStringLiteral("pageImage"));
    page.image->setAlignment(Qt::AlignCenter);
    page.image->setPixmap(QPixmap(QStringLiteral(":/assets/images/features/") + imageName));
    // The Ignored policy lets the picture take what the column leaves instead of pushing the page
    // taller, but never less than 80 pixels.
    page.image->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    page.image->setMinimumHeight(80);
    page.title = new QLabel(page.widget);
    page.title->setObjectName(QStringLiteral("pageTitle"));
    page.title->setAlignment(Qt::AlignCenter);
    page.title->setWordWrap(true);
    // Only the default body label is stored as page.body, so build leaves the text of a custom
    // body to that widget.
    if (!body) {
        page.body = new QLabel(page.widget);
        page.body->setObjectName(QStringLiteral("pageBody"));
        page.body->setAlignment(Qt::AlignCenter);
        page.body->setWordWrap(true);
        page.body->setMaximumWidth(1080);
        body = page.body;
    }
    body->setParent(page.widget);
    // The picture's stretch of 3 against the trailing stretch of 1 gives it most of the spare
    // height.
    column->addWidget(page.image, 3);
    column->addWidget(page.title);
    // Centred and at most 1080 wide; given the row's width so that wrapped text
    // gets the height it needs.
    auto *bodyRow = new QHBoxLayout;
    bodyRow->addStretch(1);
    bodyRow->addWidget(body, 100);
    bodyRow->addStretch(1);
    column->addLayout(bodyRow);
    column->addStretch(1);
    _pages.append(page);
}

void IntroductionScreens::build()
{
    const AppLocalizations &texts = AppLocalizations::of(this);
    const QString family = currentMainLanguage().fontFamily();
    const TextTheme theme = textTheme(window(), family);
    // One title and body per page, in the order of the addPage calls. The list is indexed by page,
    // so it must be as long as _pages.
    const QList<QPair<QString, QString>> pageTexts = {
        {texts.languageSelect(), QString()},
        {texts.crossPlatform(), texts.crossPlatformBody()},
        {texts.cloudSync(), texts.cloudSyncBody()},
        {texts.multilingualSupport(), texts.multilingualSupportBody()},
        {texts.transliteration(), texts.transliterationBody()},
        {texts.reportAnIssue(), texts.reportAnIssueBody()},
        {texts.webApplication(), QString()},
    };
    for (int i = 0; i < _pages.size(); ++i) {
        _pages[i].title->setText(pageTexts[i].first);
        _pages[i].title->setFont(theme.titleLarge().font);
        if (_pages[i].body) {
            _pages[i].body->setText(pageTexts[i].second);
            _pages[i].body->setFont(theme.bodyLarge().font);
        }
    }
    // The web app page builds its own texts.
    if (auto *web = findChild<WebAppText *>())
        web->build();
    _skip->setText(buttonText(texts.skip()));
    _next->setText(buttonText(texts.next()));
    _done->setText(buttonText(texts.done()));

    // With auto-fill on, the Window colour is the tour's background.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(AppTheme::current().surface));
    setPalette(palette);
    _dots->updateGeometry();
    _dots->update();
}

bool IntroductionScreens::isMoving() const
{
    return _dragging || _slide->state() == QAbstractAnimation::Running;
}

void IntroductionScreens::animateToPage(int page)
{
    page = std::clamp(page, 0, pageCount - 1);
    _slide->stop();
    // The current page is set before the slide runs, so the buttons and dots change at once.
    _currentPage = page;
    showControls();
    // qFuzzyCompare fails near zero, so both sides are shifted by 1. Already being on the page
    // starts no slide.
    if (qFuzzyCompare(_position + 1, qreal(page) + 1))
        return;
    _slide->setStartValue(_position);
    _slide->setEndValue(qreal(page));
    _slide->start();
}

void IntroductionScreens::next()
{
    // Presses during a drag or slide are ignored.
    if (isMoving())
        return;
    animateToPage(_currentPage + 1);
}

void IntroductionScreens::done()
{
    if (isMoving())
        return;
    navigateToMainAppScreen();
}

void IntroductionScreens::navigateToMainAppScreen()
{
    // Not awaited: should the write fail, the next start simply shows the tour again.
    KeyValueStore::instance(QStringLiteral("appData"))->write(QStringLiteral("isFirstLaunch"), false);
    // A no-op while the controller is registered.
    DependencyContainer::instance().lazyPut<SyncController>([] { return new SyncController; });
    // There may be no current navigation, and then nothing is pushed.
    if (Navigation *navigation = Navigation::current())
        navigation->pushNamed(QStringLiteral("/"));
}

void IntroductionScreens::showControls()
{
    const bool last = _currentPage == pageCount - 1;
    _skip->setVisible(true);
    // Hidden but keeping its place, so the dots stay centred.
    QSizePolicy keep = _skip->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    _skip->setSizePolicy(keep);
    _skip->setVisible(!last);
    _next->setVisible(!last);
    _done->setVisible(last);
    _dots->setCurrent(_currentPage);
    _dots->updateGeometry();
}

void IntroductionScreens::setPosition(qreal position)
{
    _position = position;
    layoutPages();
}

void IntroductionScreens::layoutPages()
{
    const int width = _viewport->width();
    const int height = _viewport->height();
    // In a right-to-left interface the next page comes in from the left.
    const int direction = layoutDirection() == Qt::RightToLeft ? -1 : 1;
    for (int i = 0; i < _pages.size(); ++i) {
        // With a width of 400 and a position of 1.5, page 1 sits at -200 and page 2 at 200. Right
        // to left flips the signs.
        const qreal offset = (i - _position) * width * direction;
        QWidget *page = _pages[i].widget;
        page->setGeometry(int(std::lround(offset)), 0, width, height);
        // Only pages less than one width away are shown. At 1.5 those are pages 1 and 2, while a
        // whole position shows just that page.
        page->setVisible(std::abs(i - _position) < 1);
    }
}

void IntroductionScreens::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The type and the dots follow the window width.
    build();
    layoutPages();
}

bool IntroductionScreens::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != _viewport)
        return QWidget::eventFilter(watched, event);
    const int direction = layoutDirection() == Qt::RightToLeft ? -1 : 1;
    switch (event->type()) {
    case QEvent::Resize:
        layoutPages();
        break;
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        // A press stops any slide and records where the drag started.
        _slide->stop();
        _dragging = true;
        _pressX = mouse->position().x();
        _pressPosition = _position;
        return true;
    }
    case QEvent::MouseMove: {
        if (!_dragging)
            break;
        const qreal dx = static_cast<QMouseEvent *>(event)->position().x() - _pressX;
        // Dragging left by 100 in a width of 400 raises the position by 0.25, left to right. The
        // max with 1 avoids dividing by zero.
        const qreal position = _pressPosition - direction * dx / std::max(1, _viewport->width());
        setPosition(std::clamp(position, 0.0, qreal(pageCount - 1)));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!_dragging)
            break;
        _dragging = false;
        const qreal moved = _position - _pressPosition;
        // Falls back to the page nearest the press, which may be fractional if the press caught a
        // slide, such as 1.6 giving 2.
        int target = int(std::lround(_pressPosition));
        // A move of 0.25 from 1 passes the share of 0.2 and goes to ceil(1.25) = 2. A move of 0.1
        // stays at 1.
        if (moved > swipeShare)
            target = int(std::ceil(_position));
        else if (moved < -swipeShare)
            target = int(std::floor(_position));
        animateToPage(target);
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void IntroductionScreens::keyPressEvent(QKeyEvent *event)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Left) {
        // Right means forward unless the layout runs right to left.
        const bool forward = (event->key() == Qt::Key_Right) != rtl;
        // Arrow keys do nothing while moving but are still consumed.
        if (!isMoving())
            animateToPage(_currentPage + (forward ? 1 : -1));
        return;
    }
    QWidget::keyPressEvent(event);
}

void IntroductionScreens::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A new scheme: the surface and accent colours are read again.
    if (_scheme.changedBy(event))
        build();
    // The dots and the slide follow the reading direction.
    if (event->type() == QEvent::LayoutDirectionChange) {
        _dots->update();
        layoutPages();
    }
}

QWidget *createIntroductionScreens(const RouteState &)
{
    // Route factory: the route's state is not used.
    return new IntroductionScreens;
}

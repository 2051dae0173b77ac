/*
 * Shows one box per language column of the preference controller, plus an add box while there are
 * fewer than five, and wraps them with a flow layout. Every button copies the controller's list,
 * changes the copy and writes it back with setLanguages. The languagesChanged signal then rebuilds
 * all the boxes, so no box updates itself. Rebuilds also follow locale changes, layout-direction
 * changes and window resizes across the wide threshold, which swaps the arrows.
 */
#include "ui/settings/language_dropdown_widget.h"

#include "controllers/preference_controller.h"
#include "i18n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "models/language.h"
#include "ui/settings/flow_layout.h"
#include "ui/settings/language_combo_box.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QToolButton *toolButton(const QString &symbol, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(symbol);
    button->setObjectName(name);
    button->setAccessibleName(name);
    return button;
}
}

LanguageDropdownWidget::LanguageDropdownWidget(PreferenceController *controller, QWidget *parent)
    : QWidget(parent)
    , _controller(controller)
    , _title(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(_title);
    auto *area = new QWidget(this);
    // The flow layout belongs to the inner area widget and wraps the boxes to that widget's width.
    _flow = new FlowLayout(area, 12);
    layout->addWidget(area);
    connect(controller, &PreferenceController::languagesChanged, this, &LanguageDropdownWidget::build);
    connect(LocalizationScope::instance(), &LocalizationScope::localeChanged, this, &LanguageDropdownWidget::build);
    build();
}

void LanguageDropdownWidget::build()
{
    _title->setText(AppLocalizations::of(this).settingsLanguageColumns());
    // The boxes go later: the change usually comes from a signal of one of their
    // own buttons, which must not be deleted while it is still sending it.
    for (QWidget *row : std::as_const(_rows)) {
        // Taken out of the layout first so the layout keeps no item for a widget about to be
        // deleted, and hidden so it disappears before the deletion runs.
        _flow->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    _rows = buildLanguageRows();
    for (QWidget *row : std::as_const(_rows))
        _flow->addWidget(row);
}

bool LanguageDropdownWidget::isWide() const
{
    // Measures the top-level window, not this widget: a width of 600 or more counts as wide.
    return window()->width() >= wideWindowWidth;
}

// The arrows follow the window: a resize across the threshold builds the boxes again.
void LanguageDropdownWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window changes when the widget is reparented, so the filter moves to the new window.
    if (_watchedWindow != window()) {
        if (_watchedWindow)
            _watchedWindow->removeEventFilter(this);
        _watchedWindow = window();
        // When this widget is its own window, resizeEvent watches the width instead of a filter.
        if (_watchedWindow != this)
            _watchedWindow->installEventFilter(this);
    }
    // Builds again only when the width crossed the threshold since the last build.
    if (isWide() != _wide)
        build();
}

void LanguageDropdownWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (window() == this && isWide() != _wide)
        build();
}

void LanguageDropdownWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A direction change swaps which side arrow means earlier.
    if (event->type() == QEvent::LayoutDirectionChange)
        build();
}

bool LanguageDropdownWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _watchedWindow && event->type() == QEvent::Resize && isWide() != _wide)
        build();
    return QWidget::eventFilter(watched, event);
}

QList<QWidget *> LanguageDropdownWidget::buildLanguageRows()
{
    const bool wide = isWide();
    // Remembered so the resize checks compare against the width class the arrows were built for.
    _wide = wide;
    QList<QWidget *> rows;
    const qsizetype count = _controller->languages().size();
    for (int i = 0; i < count; ++i)
        rows << columnBox(i, wide);
    if (count < maxColumns)
        rows << addBox();
    return rows;
}

QWidget *LanguageDropdownWidget::columnBox(int index, bool wide)
{
    PreferenceController *controller = _controller;
    // This copy fixes the box's enabled buttons and its choices at build time; the click handlers
    // read the controller again, since the list can change before a click.
    const QList<Language> languages = controller->languages();
    const int count = int(languages.size());

    auto *box = new QFrame(this);
    box->setFrameShape(QFrame::StyledPanel);
    box->setObjectName(QStringLiteral("column%1").arg(index));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(4, 4, 4, 4);

    // Side by side, earlier is the way the interface reads from.
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const QString before = rightToLeft ? QStringLiteral("\u2192") : QStringLiteral("\u2190");
    const QString after = rightToLeft ? QStringLiteral("\u2190") : QStringLiteral("\u2192");
    QToolButton *earlier = toolButton(wide ? before : QStringLiteral("\u2191"), QStringLiteral("moveEarlier"), box);
    QToolButton *later = toolButton(wide ? after : QStringLiteral("\u2193"), QStringLiteral("moveLater"), box);
    QToolButton *remove = toolButton(QStringLiteral("\u2715"), QStringLiteral("remove"), box);
    // The first column cannot move earlier, the last cannot move later, and a single column cannot
    // be removed.
    earlier->setEnabled(index > 0);
    later->setEnabled(index < count - 1);
    remove->setEnabled(count >= 2);

    auto *dropdown = new LanguageComboBox(box);
    dropdown->setObjectName(QStringLiteral("language"));
    QList<Language> others = languages;
    // This column's own language is left out of the list handed over, so only the other columns
    // are passed.
    others.removeAt(index);
    for (const Language &language : Language::getAvailableLanguages(others))
        dropdown->addLanguage(language);
    // If the language is not among the items, findData gives -1 and the box shows no choice.
    dropdown->setCurrentIndex(dropdown->findData(languages[index].iso()));

    connect(earlier, &QToolButton::clicked, this, [controller, index] {
        QList<Language> next = controller->languages();
        // Checked again because the list may have changed since the box was built.
        if (index < 1 || index >= next.size())
            return;
        // Moving index 2 in [a, b, c] gives [a, c, b].
        next.move(index, index - 1);
        controller->setLanguages(next);
    });
    connect(later, &QToolButton::clicked, this, [controller, index] {
        QList<Language> next = controller->languages();
        if (index + 1 >= next.size())
            return;
        next.move(index, index + 1);
        controller->setLanguages(next);
    });
    connect(remove, &QToolButton::clicked, this, [controller, index] {
        QList<Language> next = controller->languages();
        if (next.size() < 2 || index >= next.size())
            return;
        next.removeAt(index);
        controller->setLanguages(next);
    });
    // activated comes only from the user, so the setCurrentIndex above triggers nothing.
    connect(dropdown, &QComboBox::activated, this, [controller, dropdown, index](int item) {
        const QString iso = dropdown->itemData(item).toString();
        QList<Language> next = controller->languages();
        if (iso.isEmpty() || index >= next.size())
            return;
        // The chosen code becomes a Language through fromJson and replaces this column's entry.
        next[index] = Language::fromJson(iso);
        controller->setLanguages(next);
    });

    row->addWidget(earlier);
    row->addWidget(later);
    row->addWidget(dropdown);
    row->addWidget(remove);
    return box;
}

QWidget *LanguageDropdownWidget::addBox()
{
    PreferenceController *controller = _controller;
    auto *box = new QFrame(this);
    box->setFrameShape(QFrame::StyledPanel);
    box->setObjectName(QStringLiteral("addColumn"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(4, 4, 4, 4);
    QToolButton *add = toolButton(QStringLiteral("+"), QStringLiteral("add"), box);
    connect(add, &QToolButton::clicked, this, [controller] {
        QList<Language> next = controller->languages();
        // The limit is checked again at click time. The new column takes the first language the
        // call returns, and nothing is added when it returns none.
        if (next.size() >= maxColumns)
            return;
        const QList<Language> available = Language::getAvailableLanguages(next);
        if (available.isEmpty())
            return;
        next << available.first();
        controller->setLanguages(next);
    });
    row->addWidget(add);
    return box;
}

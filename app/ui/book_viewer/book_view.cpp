/*
 * Hosts the reader's single BookListView together with the two controllers that drive it, and
 * switches between them by presentation mode. The constructor wires the press tracking before the
 * views exist. setPresentationMode activates exactly one of the two and tells the list its mode.
 * The line menu captures a copy of its row, so its actions act on that row even if the list
 * changes meanwhile. copyLink and report close the menu and then act through linkFor and the
 * clipboard, or through reportRequested.
 */
#include "ui/book_viewer/book_view.h"

#include "controllers/preference_controller.h"
#include "i18n/app_localizations.h"
#include "platform/diagnostics.h"
#include "platform/navigation.h"
#include "services/deep_linking_service.h"
#include "ui/book_viewer/book_list_view.h"
#include "ui/book_viewer/book_reader_state.h"
#include "ui/book_viewer/book_view_horizontal.h"
#include "ui/book_viewer/book_view_vertical.h"
#include "ui/core/button_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QVBoxLayout>

BookView::BookView(BookReaderState *state, QWidget *parent)
    : QWidget(parent)
    , _state(state)
    , _list(new BookListView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_list);
    // Connected before the two views, so that they see the flag of the press at hand.
    connect(_list, &BookListView::rowPressed, this, [this] { _pressOpenedDrawer = false; });
    connect(_list, &BookListView::leftSwipe, this, [this] { _pressOpenedDrawer = true; });
    _vertical = new BookViewVertical(this);
    _horizontal = new BookViewHorizontal(this);
    // Starts in scrolling mode: vertical active, horizontal inactive.
    setPresentationMode(false);
}

BookView::~BookView()
{
    // The two views watch the list (its events, the application's focus) and
    // call back into this view: they go while it is still whole, not with the
    // rest of its children after it has stopped being a BookView.
    delete _horizontal;
    _horizontal = nullptr;
    delete _vertical;
    _vertical = nullptr;
}

void BookView::setPresentationMode(bool presentation)
{
    _presentationMode = presentation;
    _list->setPresentationMode(presentation);
    _vertical->setActive(!presentation);
    _horizontal->setActive(presentation);
}

void BookView::_toggleMenu()
{
    _state->_toggleMenu();
}

void BookView::toggleSection(std::optional<qint64> sectionId)
{
    if (!sectionId || !_state->book)
        return;
    // A book without an id uses 0; both ids are narrowed to int for the preference store.
    _state->preferenceController()->toggleSectionCollapse(int(_state->book->id().value_or(0)), int(*sectionId));
}

void BookView::_showDropDownMenu(int index, const QPoint &globalPosition)
{
    // An index outside the list is ignored, so no menu opens.
    if (index < 0 || index >= _list->count())
        return;
    // A copy taken now, captured by value in both actions.
    const PageLine row = _list->rows().at(index);
    // Only one menu is open at a time; `_menu` is a QPointer, so it reads null once a closed menu
    // has been deleted.
    if (_menu)
        _menu->close();
    const AppLocalizations &texts = AppLocalizations::of(this);
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("lineMenu"));
    QAction *reportAction = menu->addAction(buttonText(texts.bookReaderDropdownReport()));
    reportAction->setObjectName(QStringLiteral("reportAction"));
    QAction *copyAction = menu->addAction(buttonText(texts.bookReaderDropdownCopyLink()));
    copyAction->setObjectName(QStringLiteral("copyLinkAction"));
    connect(reportAction, &QAction::triggered, this, [this, row] { report(row); });
    connect(copyAction, &QAction::triggered, this, [this, row] { copyLink(row); });
    _menu = menu;
    menu->popup(globalPosition);
}

QString BookView::linkFor(const PageLine &row) const
{
    if (!_state->book)
        return {};
    const UIBook &book = *_state->book;
    std::optional<qint64> sectionId;
    std::optional<QString> sectionName;
    // The section enters the link only when it has an id, and then together with its name.
    if (row.line.section && row.line.section->id()) {
        sectionId = row.line.section->id();
        sectionName = row.line.section->getSectionName();
    }
    // A header links to its section, not to a line.
    const std::optional<qint64> lineId = row.isHeader ? std::nullopt : row.line.lineId;
    // A failure to build the link is logged and gives an empty string, which copyLink treats as
    // nothing to copy.
    try {
        const QString path =
            deepLinkingService()._generateUrl(book.id(), book.getBookName(), sectionId, sectionName, lineId);
        return deepLinkingService().getFullUrl(path);
    } catch (const std::exception &error) {
        diagnostic(vmkReader(), QStringLiteral("Can't build the link of a line: ") + QString::fromUtf8(error.what()));
        return {};
    }
}

void BookView::copyLink(const PageLine &row)
{
    const QString link = linkFor(row);
    if (_menu)
        _menu->close();
    // Without a link (linkFor wrote why) nothing was copied, and no snack bar
    // claims otherwise.
    if (link.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(link);
    const AppLocalizations &texts = AppLocalizations::of(this);
    // The snack bar is shown only when a navigation is current.
    if (Navigation *navigation = Navigation::current())
        navigation->showSnackbar(texts.success(), texts.bookReaderDropdownCopyLinkSuccess());
}

void BookView::report(const PageLine &row)
{
    if (_menu)
        _menu->close();
    // A book without a table, or no book, sends an empty table name.
    const QString table = _state->book ? _state->book->table().value_or(QString()) : QString();
    Q_EMIT reportRequested(row, table);
}

#include "ui/settings/language_combo_box.h"

#include "models/language.h"

#include <QStyledItemDelegate>
#include <QWheelEvent>

namespace {
// The style's menu-like delegate of a drop-down draws every item at its own
// height and at the same side; this one keeps the height and the side that each
// item asks for.
class LanguageItemDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(LanguageComboBox::itemHeight);
        return size;
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Leading and trailing resolve against the list's own direction, so the
        // start is the right-hand side in a right-to-left interface.
        const QVariant alignment = index.data(Qt::TextAlignmentRole);
        if (alignment.isValid())
            option->displayAlignment = Qt::Alignment(alignment.toInt());
    }
};
}

LanguageComboBox::LanguageComboBox(QWidget *parent)
    : QComboBox(parent)
{
    // The wheel must not be what gives the box its focus.
    setFocusPolicy(Qt::StrongFocus);
    setItemDelegate(new LanguageItemDelegate(this));
}

void LanguageComboBox::addLanguage(const Language &language)
{
    addItem(language.langNameNative(), language.iso());
    const int index = count() - 1;
    QFont itemFont = font();
    itemFont.setFamilies({language.fontFamily()});
    setItemData(index, itemFont, Qt::FontRole);
    const Qt::Alignment side = language.textDirection() == Qt::LeftToRight ? Qt::AlignLeading : Qt::AlignTrailing;
    setItemData(index, QVariant::fromValue(int(side | Qt::AlignVCenter)), Qt::TextAlignmentRole);
    setItemData(index, QSize(0, itemHeight), Qt::SizeHintRole);
}

void LanguageComboBox::wheelEvent(QWheelEvent *event)
{
    // Left to the scrolling page around the box.
    event->ignore();
}

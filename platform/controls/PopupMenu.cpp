/*
 * Gives menu items icons looked up by index in the image list of their menu, which an item finds
 * as its QObject parent. Setting another list, or a Changed signal from the current one, looks up
 * the icons of all items again.
 */
#include "platform/controls/PopupMenu.h"

TMenuItem::TMenuItem(const QString &caption, QObject *parent) : QAction(caption, parent) {}

void TMenuItem::SetImageIndex(int index)
{
    if (index == m_imageIndex)
        return;
    m_imageIndex = index;
    UpdateIcon();
}

TPopupMenu *TMenuItem::Menu() const
{
    return qobject_cast<TPopupMenu *>(parent());
}

void TMenuItem::UpdateIcon()
{
    TPopupMenu *menu = Menu();
    TImageList *images = menu ? menu->Images() : nullptr;
    setIcon(images ? images->Icon(m_imageIndex) : QIcon());
}

TPopupMenu::TPopupMenu(QWidget *parent) : QMenu(parent) {}

void TPopupMenu::SetImages(TImageList *images)
{
    if (images == m_images)
        return;
    // Without this the former list would go on triggering updates of this menu.
    disconnect(m_imagesChanged);
    m_images = images;
    if (images)
        m_imagesChanged = connect(images, &TImageList::Changed, this, &TPopupMenu::updateIcons);
    updateIcons();
}

QList<TMenuItem *> TPopupMenu::Items() const
{
    // Separators and other plain actions are left out, so an index here can differ from the
    // position InsertItem takes.
    QList<TMenuItem *> items;
    for (QAction *action : actions())
        if (auto *item = qobject_cast<TMenuItem *>(action))
            items.append(item);
    return items;
}

TMenuItem *TPopupMenu::AddItem(const QString &caption, int imageIndex)
{
    return InsertItem(int(actions().size()), caption, imageIndex);
}

TMenuItem *TPopupMenu::InsertItem(int position, const QString &caption, int imageIndex)
{
    auto *item = new TMenuItem(caption, this); // the menu owns its items
    const QList<QAction *> present = actions();
    position = qMax(position, 0);
    // A null action makes insertAction append: position 5 among 3 actions adds at the end, and -2
    // becomes 0.
    QAction *before = position < present.size() ? present.at(position) : nullptr;
    insertAction(before, item);
    item->SetImageIndex(imageIndex);
    item->UpdateIcon();
    return item;
}

void TPopupMenu::updateIcons()
{
    for (TMenuItem *item : Items())
        item->UpdateIcon();
}

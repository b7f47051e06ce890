// A popup menu whose items draw their images by index from an image list.
#pragma once

#include <QAction>
#include <QMenu>
#include <QPointer>

#include "platform/controls/ImageList.h"

class TPopupMenu;

// One entry of a popup menu; its image is ImageIndex in the menu's Images (-1 for none).
class TMenuItem : public QAction
{
    Q_OBJECT
public:
    explicit TMenuItem(const QString &caption, QObject *parent = nullptr);

    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    // The popup menu the item is on; none when it is on no TPopupMenu.
    TPopupMenu *Menu() const;
    void UpdateIcon();

private:
    int m_imageIndex = -1;
};

class TPopupMenu : public QMenu
{
    Q_OBJECT
public:
    explicit TPopupMenu(QWidget *parent = nullptr);

    TImageList *Images() const { return m_images; }
    void SetImages(TImageList *images);

    // Items of the top level, in menu order.
    QList<TMenuItem *> Items() const;
    TMenuItem *AddItem(const QString &caption, int imageIndex = -1);
    // Inserts before the top-level action at position (clamped to the menu's ends).
    TMenuItem *InsertItem(int position, const QString &caption, int imageIndex = -1);

private:
    void updateIcons();

    QPointer<TImageList> m_images;
    QMetaObject::Connection m_imagesChanged;
};

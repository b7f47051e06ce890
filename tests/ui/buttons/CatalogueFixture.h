// A small catalogue for the catalogue tests: entries built as the form data of a page would build them.
#pragma once

#include <QList>
#include <initializer_list>

#include "ui/buttons/QelDragDropButtons.h"

namespace cataloguetest
{

struct EntrySpec {
    QString Text;
    TQelElementType Type;
    int ImageIndex = -1;
    QList<TQelElementType> Drops = {};
    TQelElementSubType SubType = pmstNONE;
};

inline TQelDragDropButton *AddEntry(TQelDragDropButtons &buttons, const EntrySpec &spec)
{
    TQelDragDropButton *button = buttons.Add();
    button->SetText(spec.Text);
    button->SetImageIndex(spec.ImageIndex);
    button->DragDropRules().SetElementType(spec.Type);
    button->DragDropRules().SetElementSubType(spec.SubType);
    for (TQelElementType drop : spec.Drops)
        button->DragDropRules().DropItems().Add()->SetElementType(drop);
    return button;
}

inline void Fill(TQelDragDropButtons &buttons, std::initializer_list<EntrySpec> specs)
{
    for (const EntrySpec &spec : specs)
        AddEntry(buttons, spec);
}

// Captions and image indexes of a menu's top-level items, as "caption:index".
inline QStringList MenuLook(const TPopupMenu &menu)
{
    QStringList look;
    for (const TMenuItem *item : menu.Items())
        look << QStringLiteral("%1:%2").arg(item->text()).arg(item->ImageIndex());
    return look;
}

} // namespace cataloguetest

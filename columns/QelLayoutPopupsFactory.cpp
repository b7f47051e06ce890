/*
 * Gives the tree-list base the functions that create its layout-name popups, so the base need not
 * know these classes.
 */
#include "columns/QelLayoutPopupsFactory.h"

#include "columns/typed/QelRTFComboItems.h"
#include "platform/treelistbase/TCustomdxTreeList.h"

void InstallLayoutPopups()
{
    TCustomdxTreeList::TdxLayoutPopups &popups = TCustomdxTreeList::LayoutPopups();
    popups.CreateList = [](TCustomdxTreeList *owner) -> TRzListBox * {
        return new TPopupLayoutListBox(owner);
    };
    popups.CreateEdit = [](TCustomdxTreeList *owner) -> TRzEdit * { return new TPopupLayoutEditBox(owner); };
    popups.SetRightToLeftWidth = [](TRzEdit *edit, int width) {
        if (auto *box = qobject_cast<TPopupLayoutEditBox *>(edit))
            box->RightToLeftWidth = width;
    };
}

namespace
{
// The comma expression runs the installation while this constant is initialised, so no explicit
// call is needed.
[[maybe_unused]] const bool g_installed = (InstallLayoutPopups(), true);
} // namespace

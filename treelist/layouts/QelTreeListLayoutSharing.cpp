// The layout-sharing items of the tree list's header menu.
#include "treelist/QelTreeList.h"

#include "treelist/layouts/TLayoutSharing.h"
#include "treelist/layouts/TTreeListLayoutSource.h"

void TQelTreeList::AddLayoutSharingItems(QMenu *menu)
{
    auto *sharing = findChild<TLayoutSharing *>(QString(), Qt::FindDirectChildrenOnly);
    if (!sharing)
        sharing = new TLayoutSharing(this, new TTreeListLayoutSource(this), lotTreeList);
    sharing->AddMenuItems(menu);
}

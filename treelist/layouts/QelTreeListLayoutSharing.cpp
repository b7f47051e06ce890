// The layout-sharing items of the tree list's header menu.
#include "QelTreeList.h"

#include "layouts/TLayoutSharing.h"
#include "layouts/TTreeListLayoutSource.h"

void TQelTreeList::AddLayoutSharingItems(QMenu *menu)
{
    auto *sharing = findChild<TLayoutSharing *>(QString(), Qt::FindDirectChildrenOnly);
    if (!sharing)
        sharing = new TLayoutSharing(this, new TTreeListLayoutSource(this), lotTreeList);
    sharing->AddMenuItems(menu);
}

/*
 * Shows or hides the header; the flag is kept even before a header exists.
 */
#include "platform/treelistbase/TCustomdxTreeList.h"
#include "platform/treelistbase/TdxTreeListView.h"

#include <QHeaderView>

void TCustomdxTreeList::SetShowHeader(bool value)
{
    if (value == m_showHeader)
        return;
    m_showHeader = value;
    if (m_header)
        m_header->setVisible(value);
}

// The tree list's delete, copy and move calls, carried out by its delete session.
#include "treelist/QelTreeList.h"

#include "treelist/QelTreeListDeleteSession.h"

// m_deleteSession is used unchecked here and in the calls below except ConfirmDelete, so the
// session has to exist before any of them runs.
void TQelTreeList::DeleteSelection()
{
    m_deleteSession->DeleteSelection();
}

void TQelTreeList::MultiSelectDelete()
{
    m_deleteSession->MultiSelectDelete();
}

bool TQelTreeList::DeleteSelectedNode()
{
    return m_deleteSession->DeleteSelectedNode();
}

// parentId is taken by value and moved on, since the session may turn its own copy from an empty
// string into null.
bool TQelTreeList::DeleteElement(const QString &uid, Variant parentId, const QString &deleteFlag)
{
    return m_deleteSession->DeleteElement(uid, std::move(parentId), deleteFlag);
}

bool TQelTreeList::UnAssignElement(const QString &uid, const QString &parentId)
{
    return m_deleteSession->UnAssignElement(uid, parentId);
}

// Calls a static function of the session, so it needs no session object and reads no tree state.
int TQelTreeList::ConfirmDelete(const QString &name, QVNDialogs::TMsgDlgType dialogType,
                                QVNDialogs::TMsgDlgButtons buttons)
{
    return TQelTreeListDeleteSession::ConfirmDelete(name, dialogType, buttons);
}

void TQelTreeList::RemoveDuplicateNodes(const QString &uid)
{
    m_deleteSession->RemoveDuplicateNodes(uid);
}

void TQelTreeList::NotifyAfterDelete(TdxTreeListNode *parentNode)
{
    m_deleteSession->NotifyAfterDelete(parentNode);
}

void TQelTreeList::CopyNodes(const QString &target, TQelNodeDataList *sourceList, int bitflag,
                             QString &result)
{
    m_deleteSession->CopyNodes(target, sourceList, bitflag, result);
}

// result receives the broker's error text, "0" for none, or "-1" when a handler took over or the
// user declined.
void TQelTreeList::MoveNodes(const QString &target, TQelNodeDataList *sourceList, int bitflag, bool confirm,
                             QString &result)
{
    m_deleteSession->MoveNodes(target, sourceList, bitflag, confirm, result);
}

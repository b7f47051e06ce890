// One tree list's delete session: deleting the focused node, or the selected nodes one after another
// after "Yes to All" and "No to All", un-assigning them in assign mode, and copying and moving lists of
// elements under other nodes on the server, with the settings that allow it and the state of the
// deletion under way. Owned by the tree list, which names the settings and the state as references to
// them and forwards its delete, copy and move calls here.
#pragma once

#include <QString>

#include "platform/base/Variant.h"
#include "ui/dialogs/QVNDialogs.h"

class TdxTreeListNode;
class TQelNodeDataList;
class TQelTreeList;

class TQelTreeListDeleteSession
{
public:
    explicit TQelTreeListDeleteSession(TQelTreeList &tree);
    TQelTreeListDeleteSession(const TQelTreeListDeleteSession &) = delete;
    TQelTreeListDeleteSession &operator=(const TQelTreeListDeleteSession &) = delete;

    // What the tree list allows.
    bool CanDeleteNode = true;
    bool AllowMultiSelectDelete = false;
    bool CopyAllowed = false;
    bool QelMultiSelectMove = false;

    // The deletion under way.
    bool Deleting = false;      // one node is being deleted
    bool MultiDeleting = false; // a multi-select deletion is under way
    bool YesToAll = false;      // "Yes to All" answered in the current multi-select deletion
    bool NoToAll = false;       // "No to All" answered, or the multi-select deletion aborted

    // Deletes the focused node, or every selected node when more than one is selected.
    void DeleteSelection();
    // Deletes the selected nodes one after another, each confirmed unless "Yes to All" was answered.
    void MultiSelectDelete();
    // Deletes the focused node after the delete events and the user's confirmation; true when the
    // element was deleted (false also when a page's hook deleted it).
    bool DeleteSelectedNode();
    // The server deletion of one element (an empty parent id is sent as Null), submitted with AutoSubmit.
    bool DeleteElement(const QString &uid, Variant parentId, const QString &deleteFlag);
    // The server un-assignment of one element from its parent in assign mode.
    bool UnAssignElement(const QString &uid, const QString &parentId);
    // The delete question for an element's name; the answer is the dialog's modal result.
    static int ConfirmDelete(const QString &name, QVNDialogs::TMsgDlgType dialogType,
                             QVNDialogs::TMsgDlgButtons buttons);
    // Removes every node showing the element (unless DontCheckForDuplicates).
    void RemoveDuplicateNodes(const QString &uid);
    // Selects the focused node and raises the after-delete events.
    void NotifyAfterDelete(TdxTreeListNode *parentNode);
    // Copies or moves the listed elements under target on the server. result: "0" success, "-1" the
    // move was taken over or declined, anything else the error.
    void CopyNodes(const QString &target, TQelNodeDataList *sourceList, int bitflag, QString &result);
    void MoveNodes(const QString &target, TQelNodeDataList *sourceList, int bitflag, bool confirm,
                   QString &result);

private:
    void raiseChangeNodeAfterDelete();

    TQelTreeList &m_tree;
};

// TEmployeeFilteringTree: the organisation tree of the employee filter with its search bar, shared by
// the employee-filtering page and the project-manager picker. A search by name or serial number
// shows "Search Results"; a refresh shows the whole tree under "The World". The two access-bit
// columns set and clear clearance bits of resources; the repository button edits a resource's
// repository list through the repository picker.
#pragma once

#include <QWidget>

#include "platform/base/Variant.h"
#include "platform/controls/NotifyEvent.h"

class TQelALGRToolbar;
class TQelTreeList;
class TdxTreeListNode;
class TQelComboBox;
class TQelEdit;
class TToolButton;
class QelTreelistColumn;
class QelTreeListButtonColumn;
class QelTreeListBitColumn;

class TEmployeeFilteringTree : public QWidget
{
    Q_OBJECT
public:
    explicit TEmployeeFilteringTree(QWidget *owner = nullptr);
    ~TEmployeeFilteringTree() override;

    TQelALGRToolbar *toolbarLike;
    TQelComboBox *cboSearchType;
    TQelEdit *edtSoundsLike;
    TToolButton *btnLike;
    TToolButton *btnRefresh;
    TQelTreeList *EmployeeFilterTree;
    QelTreelistColumn *colName;
    QelTreelistColumn *colSerialNumber;
    QelTreeListButtonColumn *colQelRepository;
    QelTreeListBitColumn *colCL1;
    QelTreeListBitColumn *colCL6;

    void btnLikeClick();
    void btnRefreshClick();
    void toolbarLikeResize();
    void EmployeeFilterTreeOverrideSelectEx(const Variant &uid, int level, int bits, Variant &treeNode);
    void EmployeeFilterTreeLoadTree(bool &handled, TdxTreeListNode *&parentNode);
    void EmployeeFilterTreeFinishLoadTree();
    void EmployeeFilterTreeOverrideCellEditing(TdxTreeListNode *node, const QString &key, bool &handled,
                                               bool &editable);
    void colQelRepositoryEditButtonClick();
    // Sends a changed cell; clearing the signed-in user's own access bit asks first, and No puts the
    // tick back and sends nothing.
    void EmployeeFilterTreeOverrideUpdateEx(const QString &uid, const QString &key, const Variant &value,
                                            TdxTreeListNode *node, int columnIndex);

    // Runs after the frame's own finish handler (the project-manager picker's step).
    TNotifyEvent OnFinishLoadTree;

    bool IsSearching() const { return Searching; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool Searching = false;
};

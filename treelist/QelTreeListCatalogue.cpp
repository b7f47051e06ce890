// The tree list's use of its element-type catalogue: drop rules, the toolbar's rule, deletability
// and node icons by icon rules.
#include "treelist/QelTreeList.h"

#include "platform/base/SysUtils.h"

// Answers questions about tree nodes from the catalogue in QelDDButtonComponent and from the
// Button entry in a node's data. CanDropType scans the catalogue's drop rules; the toolbar check
// builds on it and then lets an event have its say. SetNodeIcon gives a node the image of its
// entry and lets icon rules replace it, each rule tested through CheckIconCondition against the
// node's level or its server row.
bool TQelTreeList::CanDropType(quint16 destType, quint16 sourceType, int level, int mode,
                               const QString &text1, const QString &text2, quint8 destSubType)
{
    if (mode == 0)
        return false;
    if (destType == pmeCUSTOM)
        destType = 0; // the hidden root node of a tree stands for the root level
    // With MaxLevels 5, a target at level 3 passes this test and one at level 4 is refused.
    if (level >= MaxLevels - 1)
        return false;
    if ((mode != 1 && mode != 2) || !QelDDButtonComponent)
        return false;

    bool result = false;
    const TQelDragDropButtons &entries = QelDDButtonComponent->QelDragDropButtons();
    for (int i = 0; i < entries.Count(); ++i) {
        const TDragDropRules &rules = entries.GetItem(i)->DragDropRules();
        // An entry that allows root creation settles the answer at once, so the mode 2 text
        // comparison below does not apply to it. Other matches only set result, and the scan goes
        // on.
        if (destType == 0 && rules.ElementType() == sourceType && rules.AllowRootCreation())
            return true;
        if (rules.ElementType() == destType && rules.ElementSubType() == destSubType &&
            rules.DropItems().Contains(TQelElementType(sourceType)))
            result = true;
    }
    if (mode == 2 && result)
        result = text1 == text2;
    return result;
}

bool TQelTreeList::CanDropFromToolbar(TdxTreeListNode *node, quint16 destType, quint16 sourceType, int level)
{
    bool result = CanDropType(destType, sourceType, level, 1, QString(), QString(), 0);
    // The event is asked only after the catalogue has agreed. With a handler set, a null node is
    // refused.
    if (OnCanDropFromToolbar && result) {
        if (!node)
            result = false;
        else
            OnCanDropFromToolbar(node, sourceType, result, true);
    }
    return result;
}

bool TQelTreeList::IsNodeDeletable(TdxTreeListNode *node) const
{
    if (!node)
        return false;
    const auto *data = dynamic_cast<const TQelNodeData *>(node->Data());
    if (!data || !data->Button)
        return true;
    return data->Button->IsDeletable();
}

void TQelTreeList::SetNodeIcon(const Variant &row, const TQelDragDropIconRules &iconRules,
                               TdxTreeListNode *&node)
{
    if (!ShowIcons) {
        node->SetImageIndex(-1);
        node->SetSelectedIndex(-1);
        return;
    }
    if (OnOverrideNodeImageIndex) {
        int image = -1, selected = -1;
        OnOverrideNodeImageIndex(this, row, image, selected);
        // The override counts only when both images are set; with either left at -1, the entry
        // image and the rules decide.
        if (image != -1 && selected != -1) {
            node->SetImageIndex(image);
            node->SetSelectedIndex(selected);
            return;
        }
    }
    const auto *data = dynamic_cast<const TQelNodeData *>(node->Data());
    const int entryImage = data && data->Button ? data->Button->ImageIndex() : -1;
    node->SetImageIndex(entryImage);
    node->SetSelectedIndex(entryImage);
    if (iconRules.Count() == 0 || row.isNull())
        return;
    const auto serverRow = row.as<IQelServerRow>();
    // The loop does not stop at a match, so the last matching rule wins: if rules 0 and 2 match,
    // the node ends with the image of rule 2.
    for (int i = 0; i < iconRules.Count(); ++i) {
        const TQelDragDropIconRule *rule = iconRules.GetItem(i);
        if (CheckIconCondition(rule->ConditionType, rule->ConditionKey, node, serverRow.get(),
                               rule->ConditionValue) &&
            CheckIconCondition(rule->ConditionType2, rule->ConditionKey2, node, serverRow.get(),
                               rule->ConditionValue2)) {
            node->SetImageIndex(rule->ImageIndex());
            node->SetSelectedIndex(rule->ImageIndex());
        }
    }
}

bool TQelTreeList::CheckIconCondition(TQelConditions conditionType, const QString &key, TdxTreeListNode *node,
                                      IQelServerRow *row, const QString &value)
{
    // An empty key means no condition, so a rule with one condition can leave its second key
    // empty. This test comes first, so a level condition needs a non-empty key too.
    if (key.isEmpty())
        return true;
    // The level needs no server row, so it is tested before a missing row fails the other
    // conditions.
    if (conditionType == pcLEVEL)
        return node && node->Level() == StrToInt(value);
    if (!row)
        return false;
    switch (conditionType) {
    case pcEqual:
        return row->rowString(key) == value;
    case pcDifferent:
        return row->rowString(key) != value;
    case pcLessEqual:
        return row->rowInt(key) <= StrToInt(value);
    case pcGreaterEqual:
        return row->rowInt(key) >= StrToInt(value);
    case pcLessThan:
        return row->rowInt(key) < StrToInt(value);
    case pcGreaterThan:
        return row->rowInt(key) > StrToInt(value);
    case pcLEVEL:
        break;
    }
    return false;
}

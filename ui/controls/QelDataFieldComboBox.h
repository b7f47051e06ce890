// The keyed combo box that shows the lookup list of one data-field type from the cache, filtered
// by clearance bits; its value is the chosen entry's key.
#pragma once

#include "ui/controls/QelComboBoxes.h"
#include "ui/controls/QelDataFieldLists.h"
#include "ui/controls/QelRichEdit.h"

class TQelDataFieldComboBox : public TQelComboBox
{
    Q_OBJECT
public:
    explicit TQelDataFieldComboBox(QWidget *parent = nullptr);

    TQelDataFieldType QelDataFieldType = pdfNONE;
    // Not 0: only entries whose ConfigFlag shares a bit with it; read at the next LoadItems.
    qint32 ClearanceID = 0;
    // Read by the check-in controller: True keeps the items as they are.
    bool IgnoreController = false;

    // Rebuilds the items from the cache; a type without list leaves the box empty.
    void LoadItems();
    // Selects the first item whose key equals Key exactly; the selection stays without one.
    void SelectByKey(const QString &Key);
    // The key of the selected item; empty when none is selected.
    QString GetSelectedKey() const;
    // The key of item index; empty outside the items.
    QString ItemKey(int index) const;
};

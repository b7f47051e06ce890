// The family's column classes under their names, in the order the program registers them.
#include "QelColumns.h"
#include "QelColumnsDate.h"
#include "QelColumnsHour.h"
#include "QelColumnsMultyType.h"
#include "QelColumnsNumber.h"
#include "QelColumnsPick.h"
#include "treelist/TdxTreeListColumnClasses.h"

namespace
{
// One instantiation per class gives every constructor the same plain function signature, since C++
// cannot take a constructor's address. The column comes back through the base pointer, so T must
// derive from TdxTreeListColumn and accept the owner as its sole argument.
template <class T> TdxTreeListColumn *make(TCustomdxTreeList *owner)
{
    return new T(owner);
}

// Pairs a class name with its factory. The name is read as Latin-1 when registered, so it must
// stay within that character set.
struct ColumnClass {
    const char *name;
    TdxTreeListColumn *(*factory)(TCustomdxTreeList *);
};

// Each row must pair a name with the factory of that same class, because nothing checks that the
// two agree. Registration runs from top to bottom.
const ColumnClass kColumnClasses[] = {
    {"QelTreelistColumn", make<QelTreelistColumn>},
    {"QelTreeListButtonColumn", make<QelTreeListButtonColumn>},
    {"QelTreeListDateTimeColumn", make<QelTreeListDateTimeColumn>},
    {"QelTreeListCalcColumn", make<QelTreeListCalcColumn>},
    {"QelTreeListCheckColumn", make<QelTreeListCheckColumn>},
    {"QelTreeListCurrencyColumn", make<QelTreeListCurrencyColumn>},
    {"QelTreeListDataFieldColumn", make<QelTreeListDataFieldColumn>},
    {"QelTreeListDateColumn", make<QelTreeListDateColumn>},
    {"QelTreeListHyperLinkColumn", make<QelTreeListHyperLinkColumn>},
    {"QelTreeListImageColumn", make<QelTreeListImageColumn>},
    {"QelTreelistMaskColumn", make<QelTreelistMaskColumn>},
    {"QelTreeListMemoColumn", make<QelTreeListMemoColumn>},
    {"QelTreeListPickColumn", make<QelTreeListPickColumn>},
    {"QelTreeListSubsetPickColumn", make<QelTreeListSubsetPickColumn>},
    {"QelTreeListSpinColumn", make<QelTreeListSpinColumn>},
    {"QelHourColumn", make<QelHourColumn>},
    {"QelTreeListTimeColumn", make<QelTreeListTimeColumn>},
    {"QelTreeListTranslatedColumn", make<QelTreeListTranslatedColumn>},
    {"QelTreeListMultyTypeColumn", make<QelTreeListMultyTypeColumn>},
    {"QelTreeListCalculatedColumn", make<QelTreeListCalculatedColumn>},
    {"QelTreeListCalculatedImageColumn", make<QelTreeListCalculatedImageColumn>},
    {"QelTreeListBitColumn", make<QelTreeListBitColumn>},
};
} // namespace

void RegisterQelColumnClasses()
{
    // The loop covers the whole array, so a new row is registered without a change here.
    for (const ColumnClass &c : kColumnClasses)
        RegisterColumnClass(QString::fromLatin1(c.name), c.factory);
}

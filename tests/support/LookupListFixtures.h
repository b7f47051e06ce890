// Fills the program's lookup-list cache of the data fields from definition rows, as log-on does.
#pragma once

#include "ui/controls/QelDataFieldLists.h"

namespace testsupport
{

inline TQelDataFieldFillReport FillLookupLists(const QList<TQelDataFieldRow> &rows)
{
    int next = 0;
    return FillDataFieldLists([&](TQelDataFieldRow &row) {
        if (next >= rows.size())
            return false;
        row = rows[next++];
        return true;
    });
}

} // namespace testsupport

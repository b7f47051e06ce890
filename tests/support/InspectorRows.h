// A typed row added to an inspector under its key, named "Row" + key.
#pragma once

#include "columns/inspector/QelInspector.h"

namespace testsupport
{
template <class T> T *AddInspectorRow(TQelInspector &inspector, const QString &key)
{
    auto *row = inspector.CreateRow<T>();
    row->QelKey = key;
    row->SetName(QStringLiteral("Row") + key);
    return row;
}
} // namespace testsupport

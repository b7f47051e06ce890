// A typed row added to an inspector under its key, named "Row" + key; a row reached by keys.
#pragma once

#include "columns/inspector/QelInspector.h"
#include "platform/inspector/TdxInspectorView.h"

#include <QTest>

namespace testsupport
{
template <class T> T *AddInspectorRow(TQelInspector &inspector, const QString &key)
{
    auto *row = inspector.CreateRow<T>();
    row->QelKey = key;
    row->SetName(QStringLiteral("Row") + key);
    return row;
}

// Home, then Down on the inspector's view until `node` has the focus; false when the keys never reach it.
inline bool keyToRow(TCustomdxInspector &inspector, TdxInspectorNode *node)
{
    QWidget *view = inspector.View();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Home);
    for (int i = 0; i < 1000 && inspector.FocusedNode() != node; ++i) {
        TdxInspectorNode *was = inspector.FocusedNode();
        QTest::keyClick(view, Qt::Key_Down);
        if (inspector.FocusedNode() == was)
            return false;
    }
    return inspector.FocusedNode() == node;
}
} // namespace testsupport

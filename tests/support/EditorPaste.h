// A paste over the whole text of a list's open editor, as the user's keys make it, and the end of the
// edit.
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/treelistbase/TCustomdxTreeList.h"
#include "platform/treelistcolumns/TdxTreeListColumn.h"
#include "tests/support/TestSupport.h"

namespace testsupport
{

// Ctrl+A, then pasted by Ctrl+V (the keys go to the focus). A refused paste beeps once and keeps the
// editor open with before, which Escape then closes; a taken one beeps not and Return posts it.
inline void pasteOverAndEnd(TCustomdxTreeList &list, const QString &pasted, bool refused,
                            const QString &before)
{
    BeepCounter beeps;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QApplication::clipboard()->setText(pasted);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(beeps.count, refused ? 1 : 0);
    if (refused) {
        ASSERT_TRUE(list.Editing()) << "the editor stays open";
        EXPECT_EQ(list.InplaceEditor()->Text(), before) << "with its text";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.Editing(); }));
}

} // namespace testsupport

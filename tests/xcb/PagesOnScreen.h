// The pages on a real X server: the administrator signed in through the real dialog, the page host the
// active window, and two XML messages in the store. The elements a test adds before openPages() show
// on its pages.
#pragma once

#include <QApplication>

#include "platform/treelistbase/TCustomdxTreeList.h"
#include "platform/treelistbase/TdxTreeListNode.h"
#include "tests/app/pages/PageFixture.h"
#include "tests/xcb/RealKeys.h"

class PagesOnScreen : public PageFixture
{
protected:
    void openPages()
    {
        {
            auto store = openStore();
            store->begin();
            store->addXmlMessage({"MSG1", "4", "First", "ACC-1", "N", "Ann", "555", "QELR01", "N", "0", "P1",
                                  "2024-03-01 10:00:00"});
            store->addXmlMessage({"MSG2", "5", "Second", "ACC-2", "E", "Bob", "556", "QELR02", "N", "0", "P2",
                                  "2024-03-02 10:00:00"});
            store->commitTransaction();
        }
        host = signInAdmin();
        ASSERT_NE(host, nullptr);
        ASSERT_TRUE(realkeys::shownActive(host));
    }
    void TearDown() override
    {
        while (QApplication::activePopupWidget())
            QApplication::activePopupWidget()->close();
        PageFixture::TearDown();
    }

    // The first row from the top whose text in column is name.
    static TdxTreeListNode *nodeNamed(TCustomdxTreeList *tree, const QString &name, int column = 0)
    {
        for (TdxTreeListNode *n = tree->TopNode(); n; n = n->GetNext())
            if (n->Strings(column) == name)
                return n;
        return nullptr;
    }

    TtabControlMain *host = nullptr;
};

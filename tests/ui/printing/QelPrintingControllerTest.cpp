/*
 * Checks the list of controls that a printing controller holds for its page report. Each entry
 * pairs a control with a title, and the tests follow entries through naming, ordering, copying and
 * the death of their control. They also raise the event that lets a handler fill the list just
 * before a report is built.
 */
#include <gtest/gtest.h>

#include <QLineEdit>

#include "ui/panels/QelCaptionPanel.h"
#include "ui/printing/QelPrintingController.h"

namespace
{

TEST(PrintingControllerTest, ItemsDisplayTheirControlByNameAndClass)
{
    TQelPrintingController controller;
    QLineEdit named;
    named.setObjectName("edtName");
    TQelCaptionPanel panel;
    panel.setObjectName("QelCaptionPanel");
    QLineEdit unnamed;

    TControlToPrint *a = controller.ControlsToPrint()->Add();
    a->SetControl(&named);
    TControlToPrint *b = controller.ControlsToPrint()->Add();
    b->SetControl(&panel);
    TControlToPrint *c = controller.ControlsToPrint()->Add();
    c->SetControl(&unnamed);
    // Never given a control, so it has to fall back to the entry's own class name, just like the
    // entry whose control has no object name.
    TControlToPrint *d = controller.ControlsToPrint()->Add();

    EXPECT_EQ(a->DisplayName(), "edtName (QLineEdit)");
    EXPECT_EQ(b->DisplayName(), "QelCaptionPanel (TQelCaptionPanel)");
    EXPECT_EQ(c->DisplayName(), "TControlToPrint");
    EXPECT_EQ(d->DisplayName(), "TControlToPrint");
}

TEST(PrintingControllerTest, ListKeepsPrintOrderAndCopiesItems)
{
    TQelPrintingController controller;
    QWidget tree, grid;
    TControlsToPrint *list = controller.ControlsToPrint();
    for (auto [control, title] : {std::pair{&tree, "Tree"}, std::pair{&grid, "Grid"}}) {
        TControlToPrint *item = list->Add();
        item->SetControl(control);
        item->SetTitle(title);
    }
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->GetItem(0)->Control(), &tree);
    EXPECT_EQ(list->GetItem(1)->Title(), "Grid");
    // Two entries make 0 and 1 the valid indexes; one past the end throws instead of returning
    // null.
    EXPECT_THROW(list->GetItem(2), EListError);

    TQelPrintingController copy;
    // The copied entries point at the same widgets; the controls themselves are not duplicated.
    copy.SetControlsToPrint(list);
    ASSERT_EQ(copy.ControlsToPrint()->Count(), 2);
    EXPECT_EQ(copy.ControlsToPrint()->GetItem(0)->Control(), &tree);
    EXPECT_EQ(copy.ControlsToPrint()->GetItem(0)->Title(), "Tree");

    TControlToPrint single;
    single.Assign(list->GetItem(1));
    EXPECT_EQ(single.Control(), &grid);
    EXPECT_EQ(single.Title(), "Grid");
    TCollectionItem other;
    // Only another entry can be assigned. The refusal comes before anything is changed, so the
    // title survives.
    EXPECT_THROW(single.Assign(&other), EConvertError);
    EXPECT_EQ(single.Title(), "Grid");
}

TEST(PrintingControllerTest, ItemForgetsAFreedControl)
{
    TQelPrintingController controller;
    TControlToPrint *item = controller.ControlsToPrint()->Add();
    {
        // Destroyed at the closing brace while the entry still refers to it. The entry must then
        // read as null rather than keep a dangling pointer.
        QWidget gone;
        gone.setObjectName("gone");
        item->SetControl(&gone);
    }
    EXPECT_EQ(item->Control(), nullptr);
    EXPECT_EQ(item->DisplayName(), "TControlToPrint");
}

TEST(PrintingControllerTest, CreateReportLetsAHandlerFillTheList)
{
    TQelPrintingController controller;
    QWidget page;
    // The pointer is compared and never dereferenced, so any distinct address will do and no real
    // link has to be built.
    auto *link = reinterpret_cast<TBasedxReportLink *>(&page); // only passed through
    QObject *sender = nullptr;
    TBasedxReportLink *seen = nullptr;
    controller.OnCreateReport = [&](QObject *s, TBasedxReportLink *l) {
        sender = s;
        seen = l;
        // Fills the list from inside the event, which shows that entries added there are in place
        // once DoCreateReport returns.
        controller.ControlsToPrint()->Add()->SetControl(&page);
    };
    controller.DoCreateReport(link);
    EXPECT_EQ(sender, &controller);
    EXPECT_EQ(seen, link);
    EXPECT_EQ(controller.ControlsToPrint()->Count(), 1);

    TQelPrintingController quiet;
    quiet.DoCreateReport(link); // no handler: nothing happens
    EXPECT_EQ(quiet.ControlsToPrint()->Count(), 0);
}

} // namespace

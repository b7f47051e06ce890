/*
 * Checks how a catalogue button takes its caption and hint from an action. SetAction creates a
 * link that copies the texts over, and later changes of the action flow through that link for as
 * long as the button's own text has not been set apart. Dropping the action, or destroying it,
 * removes the link but leaves the copied texts. Icon rules can hold an action as well, which
 * serves only for their hint.
 */
#include <gtest/gtest.h>

#include "ui/buttons/QelDragDropButtons.h"

namespace
{

class CatalogueAction : public ::testing::Test
{
protected:
    void SetUp() override
    {
        button = catalogue.QelDragDropButtons().Add();
        action.SetCaption("New category");
        action.SetHint("Creates a category");
        // Attached after Add, so the counter starts with the first change a test makes.
        button->OnChange = [this](QObject *) { ++notices; };
    }
    // The flag is shared by the whole application, so it is put back to true for the tests that
    // follow.
    void TearDown() override { ApplicationHintShortCuts() = true; }

    TQelDDButtons catalogue;
    TQelDragDropButton *button = nullptr;
    TCustomAction action;
    int notices = 0;
};

TEST_F(CatalogueAction, ACustomActionGivesCaptionAndHint)
{
    button->SetAction(&action);
    EXPECT_EQ(button->Action(), &action);
    ASSERT_NE(button->ActionLink(), nullptr);
    EXPECT_EQ(button->Text(), "New category");
    EXPECT_EQ(button->ToolTip(), "Creates a category");
    // One SetAction changes two texts, caption and hint, and the handler runs twice.
    EXPECT_EQ(notices, 2);
}

TEST_F(CatalogueAction, CheckDefaultsKeepsTextsAlreadySet)
{
    struct Case {
        const char *name;
        QString text, toolTip;
        QString expectedText, expectedToolTip;
    } cases[] = {
        {"both set", "Folder", "My hint", "Folder", "My hint"},
        {"both empty", "", "", "New category", "Creates a category"},
        {"text equals the caption", "New category", "", "New category", "Creates a category"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Detaching first means that the texts set next belong to the button alone and do not pass
        // through the link of the previous case.
        button->SetAction(nullptr);
        button->SetText(c.text);
        button->SetToolTip(c.toolTip);
        // With the second argument true, the action fills in only texts that are empty. "Folder"
        // therefore stays, while an empty text becomes "New category".
        button->SetAction(&action, true);
        EXPECT_EQ(button->Text(), c.expectedText);
        EXPECT_EQ(button->ToolTip(), c.expectedToolTip);
    }
}

TEST_F(CatalogueAction, LaterActionChangesReachOnlyTextsStillLinked)
{
    button->SetAction(&action);
    action.SetCaption("Category");
    action.SetHint("Makes a category");
    EXPECT_EQ(button->Text(), "Category");
    EXPECT_EQ(button->ToolTip(), "Makes a category");

    // A text of the button's own breaks the link for the caption only; the hint keeps following
    // the action.
    button->SetText("Own caption");
    EXPECT_FALSE(button->ActionLink()->IsCaptionLinked());
    EXPECT_TRUE(button->ActionLink()->IsHintLinked());
    action.SetCaption("Folder");
    action.SetHint("Makes a folder");
    EXPECT_EQ(button->Text(), "Own caption");
    EXPECT_EQ(button->ToolTip(), "Makes a folder");
}

TEST_F(CatalogueAction, ABasicActionSuppliesNothing)
{
    // A basic action still gets a link, but it has no caption or hint to offer, so "Queue" stays
    // and the caption does not count as linked.
    TBasicAction basic;
    button->SetText("Queue");
    button->SetAction(&basic);
    EXPECT_EQ(button->Action(), &basic);
    EXPECT_EQ(button->Text(), "Queue");
    EXPECT_EQ(button->ToolTip(), "");
    EXPECT_FALSE(button->ActionLink()->IsCaptionLinked());
}

TEST_F(CatalogueAction, ClearingOrFreeingTheActionDropsTheLink)
{
    button->SetAction(&action);
    button->SetAction(nullptr);
    EXPECT_EQ(button->ActionLink(), nullptr);
    EXPECT_EQ(button->Action(), nullptr);
    action.SetCaption("After clearing");
    // The caption copied while linked remains, and the change made after clearing no longer
    // arrives.
    EXPECT_EQ(button->Text(), "New category");

    TQelDragDropIconRule *rule = button->QelDragDropIconRules().Add();
    {
        // This action is destroyed at the end of the block while the button and the rule both
        // refer to it. Each has to drop its pointer then, or it would be left dangling.
        TCustomAction shortLived;
        shortLived.SetCaption("Short");
        button->SetAction(&shortLived);
        rule->SetAction(&shortLived);
        EXPECT_EQ(rule->Action(), &shortLived);
    }
    EXPECT_EQ(button->Action(), nullptr);
    EXPECT_EQ(button->ActionLink(), nullptr);
    EXPECT_EQ(rule->Action(), nullptr);
    EXPECT_EQ(button->Text(), "Short");
    // A new action links again.
    button->SetAction(&action);
    // The action's caption was changed while nothing was linked; linking reads its present value.
    EXPECT_EQ(button->Text(), "After clearing");
}

TEST_F(CatalogueAction, HintsShowTheShortcutWhenTheApplicationAsks)
{
    TQelDragDropIconRule *rule = button->QelDragDropIconRules().Add();
    button->SetAction(&action);
    rule->SetAction(&action);
    struct Case {
        const char *name;
        bool showShortCuts;
        QKeySequence shortCut;
        QString expected;
    } cases[] = {
        {"with shortcut", true, QKeySequence(Qt::CTRL | Qt::Key_N), "Creates a category (Ctrl+N)"},
        {"no shortcut", true, QKeySequence(), "Creates a category"},
        {"hints without shortcuts", false, QKeySequence(Qt::CTRL | Qt::Key_N), "Creates a category"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ApplicationHintShortCuts() = c.showShortCuts;
        action.SetShortCut(c.shortCut);
        // The two links are cast to their common base so that one loop can put both through the
        // same check.
        for (const TBasicActionLink *link : {static_cast<TBasicActionLink *>(button->ActionLink()),
                                             static_cast<TBasicActionLink *>(rule->ActionLink())}) {
            // DoShowHint edits the string in place, so each pass begins with a fresh copy of the
            // action's hint; otherwise the shortcut would be appended twice.
            QString hint = action.Hint();
            EXPECT_TRUE(link->DoShowHint(hint));
            EXPECT_EQ(hint, c.expected);
        }
    }
    // An icon rule's action gives it nothing else.
    EXPECT_EQ(rule->ImageIndex(), -1);
}

TEST_F(CatalogueAction, CopiesLeaveTheActionBehind)
{
    button->SetAction(&action);
    TQelDDButtons other;
    other.SetQelDragDropButtons(&catalogue.QelDragDropButtons());
    TQelDragDropButton *copy = other.QelDragDropButtons().GetItem(0);
    EXPECT_EQ(copy->Text(), "New category");
    // The copy has the texts but no link to the action, so the caption change below leaves it
    // alone.
    EXPECT_EQ(copy->Action(), nullptr);
    action.SetCaption("Changed");
    EXPECT_EQ(copy->Text(), "New category");
}

} // namespace

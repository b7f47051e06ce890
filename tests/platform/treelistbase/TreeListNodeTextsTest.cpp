// A node's cell texts, all kept in one block: every edit leaves the other texts as they were, and the
// view hears of a change once.
#include "platform/treelistbase/TdxTreeList.h"
#include "platform/treelistbase/TdxTreeListModel.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <map>

namespace
{

// The texts a node should hold, by column id, beside the node itself.
struct Reference {
    std::map<int, QString> texts;
    QString at(int id) const
    {
        // An id never set and an id set to an empty text both read as empty, which is how the node
        // is expected to answer too.
        const auto found = texts.find(id);
        return found == texts.end() ? QString() : found->second;
    }
};

void expectSame(const TdxTreeListNode *node, const Reference &expected, int upTo, const char *step)
{
    // The range starts at -1 and runs past the ids in use, so negative and unset ids are checked
    // along with the stored ones, through both accessors.
    for (int id = -1; id <= upTo; ++id) {
        EXPECT_EQ(node->ValueById(id), expected.at(id)) << step << ", id " << id;
        EXPECT_EQ(node->TextView(id), expected.at(id)) << step << ", id " << id;
    }
}

} // namespace

TEST(TreeListNodeTexts, EditsKeepTheOtherTextsIntact)
{
    TdxTreeList tree;
    TdxTreeListNode *node = tree.Add();
    Reference expected;
    // The first character needs two UTF-16 units, so this text has 7 characters but a length of 8.
    // Offsets counted in characters would cut the texts behind it.
    const QString surrogates = QString::fromUtf8("\xF0\x9F\x98\x80 smile");
    struct Step {
        const char *name;
        int id;
        QString text;
    };
    // The steps run on one node and each starts from the block the previous one left, so their
    // order matters: id 4 lands between the texts of 0 and 9, and id 1 comes after the block has
    // shrunk.
    const Step steps[] = {
        {"first text at id 0", 0, "alpha"},
        {"sparse id far out", 9, "far"},
        {"an id between", 4, "middle"},
        {"longer text over a short one", 0, QString(300, u'x')},
        {"shorter text over a long one", 0, "a"},
        {"text outside the basic plane", 4, surrogates},
        {"middle text emptied", 4, ""},
        {"last text emptied: the block shrinks", 9, ""},
        {"id 1 after the block shrank", 1, "one"},
        {"a negative id is ignored", -3, "never"},
        {"every text emptied", 0, ""},
        {"the last one emptied", 1, ""},
        {"a text after the block went", 2, "again"},
    };
    for (const Step &step : steps) {
        node->SetValueById(step.id, step.text);
        // A negative id is not recorded, so that step expects every other text to be unchanged.
        if (step.id >= 0)
            expected.texts[step.id] = step.text;
        expectSame(node, expected, 12, step.name);
    }
    // Only the text at id 2 is left here, and it alone keeps the block alive until it is emptied
    // below.
    EXPECT_EQ(node->TextStorage() != nullptr, true);
    node->SetValueById(2, "");
    EXPECT_EQ(node->TextStorage(), nullptr); // no text, no block
}

TEST(TreeListNodeTexts, ManyNodesEditedInTurnKeepTheirOwnTexts)
{
    TdxTreeList tree;
    std::vector<TdxTreeListNode *> nodes;
    std::vector<Reference> expected(40);
    // Every fourth node is a top node and the next three are its children: for i = 6, 6 % 4 is 2,
    // so the parent is node 4. That gives 10 top nodes and 30 children.
    for (int i = 0; i < 40; ++i)
        nodes.push_back(i % 4 ? tree.AddChild(nodes[size_t(i - i % 4)]) : tree.Add());
    // The fixed seed repeats the same edits on each run, so a failure can be reproduced.
    QRandomGenerator random(7);
    for (int round = 0; round < 4000; ++round) {
        const int n = random.bounded(40), id = random.bounded(12);
        // About a quarter of the texts are empty, so blocks shrink as well as grow. The others
        // have 1 to 39 characters, as the upper bound is exclusive.
        const int length = random.bounded(4) == 0 ? 0 : random.bounded(1, 40);
        QString text;
        for (int k = 0; k < length; ++k)
            text += QChar(char16_t(u'a' + random.bounded(26)));
        if (random.bounded(3) == 0) {
            // The second id always differs from the first, for example 9 gives 14 % 12 = 2, so the
            // order within the batch does not affect the result.
            std::vector<std::pair<int, QString>> batch{{id, text}, {(id + 5) % 12, text + u'!'}};
            nodes[size_t(n)]->SetValuesById(batch);
            for (const auto &[batchId, batchText] : batch)
                expected[size_t(n)].texts[batchId] = batchText;
        } else {
            nodes[size_t(n)]->SetValueById(id, text);
            expected[size_t(n)].texts[id] = text;
        }
    }
    // Comparing all nodes after the last round also catches an edit that reached another node's
    // texts.
    for (int n = 0; n < 40; ++n)
        expectSame(nodes[size_t(n)], expected[size_t(n)], 12, "after the edits");
}

TEST(TreeListNodeTexts, SeveralTextsInOneStepAnnounceOneChange)
{
    TdxTreeList tree;
    TdxTreeListColumn *a = tree.CreateColumn();
    TdxTreeListColumn *b = tree.CreateColumn();
    TdxTreeListNode *node = tree.Add();
    // Set before the spy exists, so this change is not counted.
    node->SetValueById(a->Id(), "kept");
    QSignalSpy changed(tree.Model(), &QAbstractItemModel::dataChanged);

    struct Case {
        const char *name;
        std::vector<std::pair<int, QString>> texts;
        int announcements;
        QString textA, textB;
    };
    // The cases share one node and build on each other: "late" from the fifth case is still the
    // expected text of b in the sixth. Moving a case changes what the following ones expect.
    const Case cases[] = {
        {"nothing given", {}, 0, "kept", ""},
        {"the same text again", {{a->Id(), "kept"}}, 0, "kept", ""},
        {"an empty text where none is", {{b->Id(), ""}}, 0, "kept", ""},
        {"two texts", {{a->Id(), "first"}, {b->Id(), "second"}}, 1, "first", "second"},
        {"the later of one id counts", {{b->Id(), "early"}, {b->Id(), "late"}}, 1, "first", "late"},
        {"a negative id beside a change", {{-1, "never"}, {a->Id(), "x"}}, 1, "x", "late"},
        {"only the second one changes", {{a->Id(), "x"}, {b->Id(), "y"}}, 1, "x", "y"},
    };
    for (const Case &c : cases) {
        // The spy collects signals across cases, so it is emptied to count only the next call.
        changed.clear();
        node->SetValuesById(c.texts);
        EXPECT_EQ(changed.count(), c.announcements) << c.name;
        EXPECT_EQ(node->Strings(a->Index()), c.textA) << c.name;
        EXPECT_EQ(node->Strings(b->Index()), c.textB) << c.name;
    }
    changed.clear();
    // The last case left "y" in column b, so this writes the same text again.
    node->SetStrings(b->Index(), "y"); // unchanged: no announcement
    EXPECT_EQ(changed.count(), 0);
    node->SetStrings(b->Index(), "z");
    EXPECT_EQ(changed.count(), 1);
}

TEST(TreeListNodeTexts, ACopiedTextOutlivesTheNodesEdit)
{
    TdxTreeList tree;
    tree.CreateColumn();
    TdxTreeListNode *node = tree.Add();
    node->SetStrings(0, "before");
    const QString copy = node->Strings(0);
    // The reference must be bound to a returned copy, whose life it extends. If ValueById returned
    // a reference into the node's block, it would dangle after the edit below.
    const QString &bound = node->ValueById(0);
    node->SetStrings(0, QString(200, u'q')); // a new block: the old one is gone
    EXPECT_EQ(copy, "before");
    EXPECT_EQ(bound, "before");
    EXPECT_EQ(node->Strings(0), QString(200, u'q'));
}

// The schedule records and their owner: what the records ask of any owner, and a record's change
// reaching the real Gantt column through the owner interface.
#include "columns/gantt/GanttClasses.h"
#include "columns/gantt/GanttColumn.h"
#include "platform/treelistbase/TdxTreeList.h"

#include <gtest/gtest.h>
#include <map>

namespace
{

// An owner that notes every call the records make.
class RecordingOwner : public IGanttRecordOwner
{
public:
    RecordingOwner() : m_index(RegisterGanttColumn(this)) {}
    ~RecordingOwner() override { UnregisterGanttColumn(m_index); }
    int GlobalIndex() const override { return m_index; }
    TGanttDataElement *FindDataElement(TdxTreeListNode *node) const override
    {
        const auto it = Records.find(node);
        return it == Records.end() ? nullptr : it->second;
    }
    IQelScheduleHost *RecordScheduleHost() const override { return nullptr; }
    void RecordDestroyed(TGanttDataElement *record) override { Destroyed.push_back(record); }
    void LinkRemoved(TGanttLink *link) override { Removed.push_back(link); }
    void LinkDetached(TGanttLink *link) override { Detached.push_back(link); }

    std::map<const TdxTreeListNode *, TGanttDataElement *> Records;
    std::vector<TGanttDataElement *> Destroyed;
    std::vector<TGanttLink *> Removed, Detached;

private:
    int m_index;
};

// A dependency between two records, made as the column makes it: incoming and outgoing partners.
TGanttLink *linkRecords(TGanttDataElement *successor, TGanttDataElement *predecessor)
{
    auto in = std::make_unique<TGanttLink>(successor);
    auto out = std::make_unique<TGanttLink>(predecessor);
    in->IsIncoming = true;
    in->TargetNode = predecessor->Node;
    out->TargetNode = successor->Node;
    in->Partner = out.get();
    out->Partner = in.get();
    TGanttLink *result = in.get();
    successor->Links.push_back(std::move(in));
    predecessor->BackLinks.push_back(std::move(out));
    return result;
}

struct ThreeRows {
    TdxTreeList tree;
    TdxTreeListNode *first = tree.Add();
    TdxTreeListNode *middle = tree.Add();
    TdxTreeListNode *last = tree.Add();
};

} // namespace

TEST(GanttRecordOwner, RecordsReportToTheirOwnerAndFindOtherRecordsThroughIt)
{
    ThreeRows rows;
    RecordingOwner owner;
    EXPECT_EQ(GanttColumnAt(owner.GlobalIndex()), &owner);
    auto predecessor = std::make_unique<TGanttDataElement>(&owner, rows.first);
    auto successor = std::make_unique<TGanttDataElement>(&owner, rows.last);
    EXPECT_EQ(successor->OwnerColumn(), &owner);
    TGanttLink *in = linkRecords(successor.get(), predecessor.get());
    TGanttLink *out = in->Partner;

    EXPECT_EQ(in->TargetBar(), nullptr) << "a record the owner does not know has no bar";
    owner.Records[rows.first] = predecessor.get();
    EXPECT_EQ(in->TargetBar(), predecessor->Bar.get());
    EXPECT_EQ(successor->GetProjectId(), "") << "no schedule host: no project";

    // The predecessor goes: the successor's incoming record loses its partner.
    TGanttDataElement *gone = predecessor.get();
    predecessor.reset();
    EXPECT_EQ(owner.Detached, std::vector<TGanttLink *>{in});
    EXPECT_EQ(owner.Destroyed, std::vector<TGanttDataElement *>{gone});
    EXPECT_TRUE(owner.Removed.empty());
    EXPECT_EQ(in->Partner, nullptr);
    EXPECT_EQ(in->TargetNode, nullptr);
    (void)out;

    // The successor clears its links: the incoming record leaves the owner's lists.
    owner.Records.clear();
    successor->ClearLinks();
    EXPECT_EQ(owner.Removed, std::vector<TGanttLink *>{in});
    EXPECT_EQ(successor->GetLinkCount(), 0);
}

TEST(GanttRecordOwner, ARecordOfAGoneOwnerCallsNoOne)
{
    ThreeRows rows;
    auto owner = std::make_unique<RecordingOwner>();
    const int index = owner->GlobalIndex();
    auto a = std::make_unique<TGanttDataElement>(owner.get(), rows.first);
    auto b = std::make_unique<TGanttDataElement>(owner.get(), rows.last);
    linkRecords(b.get(), a.get());
    owner.reset();
    EXPECT_EQ(GanttColumnAt(index), nullptr);
    EXPECT_EQ(b->OwnerColumn(), nullptr);
    a.reset(); // detaches b's record without an owner to tell
    EXPECT_EQ(b->GetLink(0)->Partner, nullptr);
    b.reset();
}

TEST(GanttRecordOwner, ARecordsClearedLinksReachTheColumnsListsIndexAndHover)
{
    ThreeRows rows;
    auto *gantt = new TQelGanttColumn(&rows.tree);
    auto a = std::make_unique<TGanttDataElement>(gantt, rows.first);
    auto c = std::make_unique<TGanttDataElement>(gantt, rows.last);
    TGanttLink *link = gantt->AddLink(c.get(), a.get(), 0);
    ASSERT_NE(link, nullptr);
    std::vector<TGanttLink *> passing;
    gantt->PassingLinks(rows.middle, passing);
    EXPECT_EQ(passing, std::vector<TGanttLink *>{link}) << "the line crosses the middle row";
    gantt->HoveredLink = link;

    c->ClearLinks();
    EXPECT_TRUE(gantt->AllLinks().empty());
    EXPECT_TRUE(gantt->LinkOrder().empty());
    EXPECT_EQ(gantt->HoveredLink, nullptr) << "a removed link is no longer hovered";
    gantt->PassingLinks(rows.middle, passing);
    EXPECT_TRUE(passing.empty()) << "the span index was rebuilt";

    // A link whose predecessor goes moves to the end of the link order and leaves the list of lines.
    auto b = std::make_unique<TGanttDataElement>(gantt, rows.middle);
    TGanttLink *ab = gantt->AddLink(b.get(), a.get(), 0);
    TGanttLink *cb = gantt->AddLink(c.get(), b.get(), 0);
    EXPECT_EQ(gantt->LinkOrder(), (std::vector<TGanttLink *>{ab, cb}));
    gantt->HoveredLink = ab->Partner;
    a.reset();
    EXPECT_EQ(gantt->LinkOrder(), (std::vector<TGanttLink *>{cb, ab}));
    EXPECT_EQ(gantt->AllLinks(), std::vector<TGanttLink *>{cb});
    EXPECT_EQ(gantt->HoveredLink, nullptr) << "the hovered outgoing record went with its record";

    // A destroyed record is no longer hovered through any of its links.
    gantt->HoveredLink = cb;
    c.reset();
    EXPECT_EQ(gantt->HoveredLink, nullptr);
    b.reset();
    delete gantt;
}

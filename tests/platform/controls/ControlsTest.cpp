/*
 * Gives child widgets an alignment and checks the rectangles their parent ends up assigning to
 * them. Geometry is read straight after each call, with no turn of the event loop in between, so
 * the arranging has to happen within the call itself. Hiding, resizing and a change of parent must
 * trigger it as well.
 */
#include <gtest/gtest.h>

#include "platform/controls/Controls.h"

namespace
{

TEST(ControlAlignTest, ParentArrangesTopBottomLeftRightThenClient)
{
    QWidget parent;
    parent.resize(200, 100);
    auto make = [&](TAlign align, int w, int h) {
        auto *c = new QWidget(&parent);
        c->resize(w, h);
        SetAlign(c, align);
        return c;
    };
    // The client is made second but placed last: the order between kinds is fixed, and only
    // controls of the same kind follow the order of creation.
    QWidget *top1 = make(alTop, 10, 20);
    QWidget *client = make(alClient, 1, 1);
    QWidget *top2 = make(alTop, 10, 5);
    QWidget *bottom = make(alBottom, 10, 10);
    QWidget *left = make(alLeft, 30, 1);
    QWidget *right = make(alRight, 15, 1);
    QWidget *free = make(alNone, 7, 7);
    free->move(3, 3);

    // The tops take 20 + 5 and the bottom 10, which leaves 65 of 100 in height for the sides.
    // These take 30 + 15 of the width, so the client gets 155.
    EXPECT_EQ(top1->geometry(), QRect(0, 0, 200, 20));
    EXPECT_EQ(top2->geometry(), QRect(0, 20, 200, 5));
    EXPECT_EQ(bottom->geometry(), QRect(0, 90, 200, 10));
    EXPECT_EQ(left->geometry(), QRect(0, 25, 30, 65));
    EXPECT_EQ(right->geometry(), QRect(185, 25, 15, 65));
    EXPECT_EQ(client->geometry(), QRect(30, 25, 155, 65));
    EXPECT_EQ(free->geometry(), QRect(3, 3, 7, 7));

    // A hidden control gives its room to the others; a resized one takes its new height.
    parent.show();
    top1->hide();
    EXPECT_EQ(top2->geometry(), QRect(0, 0, 200, 5));
    top2->resize(200, 15);
    EXPECT_EQ(client->geometry(), QRect(30, 15, 155, 75));
    parent.resize(300, 100);
    EXPECT_EQ(right->geometry(), QRect(285, 15, 15, 75));
}

TEST(ControlAlignTest, ControlAlignedBeforeItHasAParentIsArrangedWhenItGetsOne)
{
    QWidget parent;
    parent.resize(120, 80);
    QWidget *bar = new QWidget;
    bar->resize(10, 19);
    SetAlign(bar, alTop);
    EXPECT_EQ(GetAlign(bar), alTop);
    bar->setParent(&parent);
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 120, 19));

    // The bar keeps its height of 19 and takes the new parent's width. It is now owned by other,
    // which deletes it.
    QWidget other;
    other.resize(60, 40);
    bar->setParent(&other);
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 60, 19));
}

TEST(ControlAnchorsTest, ControlsStartAnchoredLeftAndTop)
{
    QWidget w;
    EXPECT_EQ(GetAnchors(&w), akLeft | akTop);
    SetAnchors(&w, akRight | akBottom);
    EXPECT_EQ(GetAnchors(&w), akRight | akBottom);
    EXPECT_EQ(GetAlign(&w), alNone);
}

} // namespace

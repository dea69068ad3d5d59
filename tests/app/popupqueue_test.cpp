/*
 * Checks in which order TPopupQueue lets dialogs appear, with no window involved. add returns a
 * number and whether the dialog shows at once, close returns the number to present next or nullopt
 * when none is left, and current points at the shown record. Every test builds its own queue.
 */
#include "app/popupqueue.h"

#include <gtest/gtest.h>

namespace {
TPopupRec rec(const char* l1)
{
    TPopupRec r;
    r.l1 = QString::fromLatin1(l1);
    return r;
}
} // namespace

TEST(PopupQueue, QueuedDialogsShowOneAfterTheOther)
{
    TPopupQueue q;
    const auto a = q.add(rec("a"), false);
    const auto b = q.add(rec("b"), false);
    EXPECT_EQ(a.id, 1);
    EXPECT_EQ(b.id, 2);
    EXPECT_TRUE(a.present);
    EXPECT_FALSE(b.present);
    EXPECT_EQ(q.current()->l1, "a");
    EXPECT_EQ(q.close(a.id), b.id);
    EXPECT_EQ(q.current()->l1, "b");
    EXPECT_EQ(q.close(b.id), std::nullopt);
    EXPECT_FALSE(q.layerVisible());
    EXPECT_EQ(q.current(), nullptr);
}

TEST(PopupQueue, OnTopDialogsAreLastInFirstOut)
{
    TPopupQueue q;
    const auto a = q.add(rec("a"), false);
    const auto b = q.add(rec("b"), true);
    const auto c = q.add(rec("c"), true);
    const auto d = q.add(rec("d"), false);
    EXPECT_TRUE(b.present);
    EXPECT_TRUE(c.present);
    EXPECT_FALSE(d.present);
    EXPECT_EQ(q.current()->l1, "c");
    // With a shown, b and c stacked on it and d waiting, closing runs c, b, a, d: the stack
    // empties before the waiting dialog gets its turn.
    EXPECT_EQ(q.close(c.id), b.id);
    EXPECT_EQ(q.close(b.id), a.id);
    EXPECT_EQ(q.current()->l1, "a");
    EXPECT_EQ(q.close(a.id), d.id);
    EXPECT_EQ(q.close(d.id), std::nullopt);
}

TEST(PopupQueue, ClosingAWaitingDialogRepresentsTheShownOne)
{
    TPopupQueue q;
    const auto a = q.add(rec("a"), false);
    const auto b = q.add(rec("b"), false);
    // b never showed; closing it hides the layer and presents a again.
    EXPECT_EQ(q.close(b.id), a.id);
    EXPECT_TRUE(q.layerVisible());
    EXPECT_EQ(q.size(), 1);
}

TEST(PopupQueue, ClosingAnUnknownNumber)
{
    TPopupQueue q;
    EXPECT_EQ(q.close(42), std::nullopt);
    const auto a = q.add(rec("a"), false);
    // An unknown number removes nothing, yet the answer still names the dialog on show.
    EXPECT_EQ(q.close(42), a.id);
    EXPECT_EQ(q.current()->l1, "a");
}

TEST(PopupQueue, NumbersAreNeverReused)
{
    TPopupQueue q;
    const auto a = q.add(rec("a"), false);
    q.close(a.id);
    const auto b = q.add(rec("b"), false);
    // The queue was empty again here, but numbering goes on from 2.
    EXPECT_EQ(b.id, 2);
    EXPECT_TRUE(b.present);
    EXPECT_FALSE(q.contains(a.id));
}

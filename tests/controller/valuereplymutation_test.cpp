// Damaged value replies to single and gathered reads, reaching the page nodes, cells and photo
// pages that asked: nothing may crash or hang, and a good reply afterwards still lands where it
// belongs.
#include "mivofakes.h"
#include "mutations.h"

#include "model/pagecomponent.h"

#include "support/testutil.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Puts a set of value readers through damaged replies and then checks that one intact reply still
// reaches them. The fixture creates page nodes next to a cell and a photo page, and gatherAll
// bundles all their reads into a single request. Each test answers its requests with damaged text
// first, where getting through is the whole check, then empties what the readers recorded and
// compares values after a good answer. The order of the nodes matters, because the expectations
// address them by index.
class ValueReplyMutation : public MivoFixture {
protected:
    std::vector<std::unique_ptr<TzarvoPageComponent>> nodes;
    FakeCell cell;
    FakePhotoPage photo;

    // The vector holds pointers, so the address returned here stays valid when later nodes make it
    // grow.
    TzarvoPageComponent* node(const char* type, const char* group)
    {
        auto n = std::make_unique<TzarvoPageComponent>();
        n->setComponentType(QString::fromLatin1(type));
        n->setStatusGroup(QString::fromLatin1(group));
        nodes.push_back(std::move(n));
        return nodes.back().get();
    }
    void SetUp() override
    {
        MivoFixture::SetUp();
        for (const auto& [t, g] :
            {std::pair {"switch", "1/1/1"}, {"dimmer", "1/1/2"}, {"time", "4/1/1"}, {"tempc", "3/1/1"},
                {"freevalue", "3/1/2"}, {"flextext", "4/1/2"}, {"tempcontrol", "5/1/1"}, {"rgb", "6/1/1"}})
            node(t, g);
        // A node shown only while id 44 is on.
        TzarvoPageComponent* hidden = node("switch", "7/7/7");
        hidden->setRawOptions(QStringLiteral("vis=2,viscid=44"));
        hidden->initVisEn();
    }
    // One gathered read of every node (tags 0 to 2), the cell and the photo page.
    TzarvoRequest* gatherAll()
    {
        // The reads queued from here on go out together once doMultiRequest is called, so
        // everything that belongs in the gathered request must stand between the two.
        mivo->initMultiRequest();
        for (const auto& n : nodes)
            for (int tag = 0; tag <= 2; ++tag)
                mivo->getValueForNode(n->statusGroup(), n->senderObject(), n->senderId(), tag);
        // The hidden node also asks for its visibility id under a tag of its own, which keeps that
        // answer apart from its ordinary value.
        mivo->getValueForNode(
            QStringLiteral("44"), nodes.back()->senderObject(), nodes.back()->senderId(), kVisibleTag);
        mivo->getValueForGroup(QStringLiteral("1/1/2"), &cell, 0);
        mivo->getValueForGroup(QStringLiteral("4/1/2"), &photo, 0);
        mivo->doMultiRequest();
        return last();
    }
};

const char kReply[]
    = "id: 1/1/1\r\nvalue: 1\r\nid: 1/1/2\r\nvalue: 40\r\nid: 4/1/1\r\nvalue: 1714996800\r\n"
      "id: 3/1/1\r\nvalue: 21.5\r\nid: 3/1/2\r\nvalue: 1234.5\r\nid: 4/1/2\r\nvalue: door open\r\n"
      "id: 5/1/1\r\nvalue: 20\r\nid: 6/1/1\r\nvalue: 255\r\nid: 44\r\nvalue: 1\r\n";

} // namespace

TEST_F(ValueReplyMutation, DamagedGatheredRepliesThenAGoodOne)
{
    for (const Mutation& m : Mutations(QByteArray(kReply), 300, 1217u)) {
        SCOPED_TRACE(m.what.toStdString());
        TzarvoRequest* r = gatherAll();
        ASSERT_NE(r, nullptr);
        answer(r, 200, QString::fromUtf8(m.bytes));
    }
    // These replies are well formed, but their values are not usable numbers: not finite, beyond
    // the range of a double such as 1e999, too long for an integer, a null character, invalid
    // UTF-8 and 50000 digits.
    const QStringList bad {QStringLiteral("nan"), QStringLiteral("inf"), QStringLiteral("-1e308"),
        QStringLiteral("1e999"), QStringLiteral("99999999999999999999"), QString(QChar(0)),
        QString::fromUtf8("\xff\xfe"), QString(50000, u'7')};
    for (const QString& v : bad) {
        QString reply;
        for (const auto& n : nodes)
            reply += QStringLiteral("id: ") + n->statusGroup() + QStringLiteral("\nvalue: ") + v + u'\n';
        answer(gatherAll(), 200, reply);
    }
    // Damaged replies may have delivered something, so the records are emptied to leave just the
    // good reply in them.
    cell.got.clear();
    photo.got.clear();
    answer(gatherAll(), 200, QString::fromLatin1(kReply));
    EXPECT_EQ(nodes[0]->currentIValue(), 1);
    EXPECT_EQ(nodes[1]->currentIValue(), 40);
    EXPECT_EQ(nodes[1]->currentFValue(), 40.0);
    EXPECT_EQ(nodes[3]->currentFValue(), 21.5);
    EXPECT_EQ(nodes[5]->currentSValue(), QStringLiteral("door open"));
    // Index 8 is the hidden node, added after the eight from the list. Its visibility comes from
    // id 44, not from its own group.
    EXPECT_EQ(nodes[8]->visibilityValue(), 1);
    EXPECT_EQ(cell.got, QStringList {QStringLiteral("1/1/2=40/0")});
    EXPECT_EQ(photo.got, QStringList {QStringLiteral("4/1/2=door open/0")});
}

TEST_F(ValueReplyMutation, DamagedSingleRepliesReachOnlyTheirReader)
{
    const QByteArray good("statusgroup:1/1/2\nvalue: 40\n");
    for (const Mutation& m : Mutations(good, 200, 99u)) {
        SCOPED_TRACE(m.what.toStdString());
        // The cell and the photo page ask through the same call, so both get the same damaged
        // bytes before the node does.
        for (QObject* receiver : {static_cast<QObject*>(&cell), static_cast<QObject*>(&photo)}) {
            mivo->getValueForGroup(QStringLiteral("1/1/2"), receiver, 0);
            answer(last(), 200, QString::fromUtf8(m.bytes));
        }
        mivo->getValueForNode(QStringLiteral("1/1/2"), nodes[1]->senderObject(), nodes[1]->senderId(), 0);
        answer(last(), 200, QString::fromUtf8(m.bytes));
    }
    cell.got.clear();
    mivo->getValueForGroup(QStringLiteral("1/1/2"), &cell, 0);
    answer(last(), 200, QString::fromLatin1(good));
    EXPECT_EQ(cell.got, QStringList {QStringLiteral("1/1/2=40/0")});
}

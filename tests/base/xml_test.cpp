#include "base/xml.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Records the walk as "+name" on enter and "-name" on leave (text nodes as "#text").
QStringList walk(pugi::xml_node parent)
{
    QStringList events;
    auto label = [](pugi::xml_node n) {
        return n.type() == pugi::node_element ? XMLNodeName(n) : QStringLiteral("#") + XMLNodeText(n);
    };
    WalkXMLNodes(
        parent, [&](pugi::xml_node n) { events << QStringLiteral("-") + label(n); },
        [&](pugi::xml_node n) { events << QStringLiteral("+") + label(n); });
    return events;
}

TEST(XML, WalkIsDepthFirstWithEnterAndLeave)
{
    ASSERT_TRUE(LoadXMLDocument("<a><b><c/></b><d>x</d></a><e/>"));
    pugi::xml_document& doc = NewXMLDocument();
    const QStringList expected {"+a", "+b", "+c", "-c", "-b", "+d", "+#x", "-#x", "-d", "-a", "+e", "-e"};
    EXPECT_EQ(walk(doc), expected);
}

TEST(XML, EitherCallbackMayBeUnbound)
{
    ASSERT_TRUE(LoadXMLDocument("<r><s/><t/></r>"));
    QStringList entered;
    WalkXMLNodes(NewXMLDocument(), nullptr, [&](pugi::xml_node n) { entered << XMLNodeName(n); });
    EXPECT_EQ(entered, (QStringList {"r", "s", "t"}));
    QStringList left;
    WalkXMLNodes(
        NewXMLDocument(), [&](pugi::xml_node n) { left << XMLNodeName(n); }, nullptr);
    EXPECT_EQ(left, (QStringList {"s", "t", "r"}));
}

TEST(XML, LoadReplacesTheSharedDocument)
{
    pugi::xml_document* first = &NewXMLDocument();
    ASSERT_TRUE(LoadXMLDocument("<old/>"));
    ASSERT_TRUE(LoadXMLDocument(QString::fromUtf8("<new name=\"Küche\">2.5</new>").toUtf8()));
    EXPECT_EQ(&NewXMLDocument(), first);
    pugi::xml_node n = NewXMLDocument().first_child();
    EXPECT_EQ(XMLNodeName(n), QStringLiteral("new"));
    EXPECT_EQ(XMLAttribute(n, "name"), QString::fromUtf8("Küche"));
    EXPECT_EQ(XMLNodeText(n), QStringLiteral("2.5"));
    EXPECT_FALSE(NewXMLDocument().child("old"));
}

TEST(XML, MalformedTextGivesFalseAndAnEmptyDocument)
{
    const QByteArray cases[] = {"<a><b></a>", "<a", "", "\xff\xfe<", "<a x=\"1></a>", "text only"};
    for (const QByteArray& c : cases) {
        ASSERT_TRUE(LoadXMLDocument("<keep/>"));
        QString error;
        EXPECT_FALSE(LoadXMLDocument(c, &error)) << c.toHex().constData();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(NewXMLDocument().first_child()) << c.toHex().constData();
        EXPECT_TRUE(walk(NewXMLDocument()).isEmpty());
    }
}

TEST(XML, DeepNestingDoesNotExhaustTheStack)
{
    const int depth = 200000;
    QByteArray text;
    text.reserve(depth * 7);
    for (int i = 0; i < depth; ++i)
        text += "<n>";
    for (int i = 0; i < depth; ++i)
        text += "</n>";
    if (!LoadXMLDocument(text))
        GTEST_SKIP() << "the parser refuses this depth";
    int entered = 0, left = 0;
    WalkXMLNodes(
        NewXMLDocument(), [&](pugi::xml_node) { ++left; }, [&](pugi::xml_node) { ++entered; });
    EXPECT_EQ(entered, depth);
    EXPECT_EQ(left, depth);
    LoadXMLDocument("<small/>"); // pugixml frees nodes without recursion, but keep it tidy
}

} // namespace

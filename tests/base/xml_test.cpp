/*
 * Checks the helpers over pugixml that load text into a document, read names, attributes and text
 * from nodes, and walk a tree. A load gives a pointer that is null for bad text, with the reason
 * in an optional string, so tests assert on it before using it. The walk calls back on entering
 * and on leaving a node, and a node is left only after its children.
 */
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
    // The leave callback comes first and the enter callback second; swapping them would still
    // compile.
    WalkXMLNodes(
        parent, [&](pugi::xml_node n) { events << QStringLiteral("-") + label(n); },
        [&](pugi::xml_node n) { events << QStringLiteral("+") + label(n); });
    return events;
}

TEST(XML, WalkIsDepthFirstWithEnterAndLeave)
{
    const auto doc = LoadXMLDocument("<a><b><c/></b><d>x</d></a><e/>");
    ASSERT_TRUE(doc);
    // The node the walk starts from is not reported, only what lies below it. Two top-level
    // elements are accepted.
    const QStringList expected {"+a", "+b", "+c", "-c", "-b", "+d", "+#x", "-#x", "-d", "-a", "+e", "-e"};
    EXPECT_EQ(walk(*doc), expected);
}

TEST(XML, EitherCallbackMayBeUnbound)
{
    const auto doc = LoadXMLDocument("<r><s/><t/></r>");
    ASSERT_TRUE(doc);
    QStringList entered;
    WalkXMLNodes(*doc, nullptr, [&](pugi::xml_node n) { entered << XMLNodeName(n); });
    EXPECT_EQ(entered, (QStringList {"r", "s", "t"}));
    QStringList left;
    WalkXMLNodes(
        *doc, [&](pugi::xml_node n) { left << XMLNodeName(n); }, nullptr);
    // The parent comes last on leaving, where it came first on entering.
    EXPECT_EQ(left, (QStringList {"s", "t", "r"}));
}

TEST(XML, EachLoadGivesADocumentOfItsOwn)
{
    const auto old = LoadXMLDocument("<old/>");
    ASSERT_TRUE(old);
    const auto doc = LoadXMLDocument(QString::fromUtf8("<new name=\"Küche\">2.5</new>").toUtf8());
    ASSERT_TRUE(doc);
    ASSERT_NE(doc.get(), old.get());
    pugi::xml_node n = doc->first_child();
    EXPECT_EQ(XMLNodeName(n), QStringLiteral("new"));
    EXPECT_EQ(XMLAttribute(n, "name"), QString::fromUtf8("Küche"));
    EXPECT_EQ(XMLNodeText(n), QStringLiteral("2.5"));
    EXPECT_FALSE(doc->child("old"));
    // A later load leaves what an earlier one gave as it was.
    EXPECT_EQ(walk(*old), (QStringList {"+old", "-old"}));
}

TEST(XML, MalformedTextGivesNoDocumentAndLeavesOthersAlone)
{
    const auto kept = LoadXMLDocument("<keep/>");
    ASSERT_TRUE(kept);
    // Empty input and text without an element count as failures too, not as an empty document.
    const QByteArray cases[] = {"<a><b></a>", "<a", "", "\xff\xfe<", "<a x=\"1></a>", "text only"};
    for (const QByteArray& c : cases) {
        QString error;
        EXPECT_FALSE(LoadXMLDocument(c, &error)) << c.toHex().constData();
        EXPECT_FALSE(error.isEmpty()) << c.toHex().constData();
        EXPECT_FALSE(LoadXMLDocument(c)) << "without asking for the reason: " << c.toHex().constData();
    }
    EXPECT_EQ(walk(*kept), (QStringList {"+keep", "-keep"}));
}

TEST(XML, DeepNestingDoesNotExhaustTheStack)
{
    // A walk that recursed once per level would need 200000 nested calls here.
    const int depth = 200000;
    QByteArray text;
    // Seven bytes per level: three for the opening tag and four for the closing one.
    text.reserve(depth * 7);
    for (int i = 0; i < depth; ++i)
        text += "<n>";
    for (int i = 0; i < depth; ++i)
        text += "</n>";
    const auto doc = LoadXMLDocument(text);
    if (!doc)
        GTEST_SKIP() << "the parser refuses this depth";
    int entered = 0, left = 0;
    WalkXMLNodes(
        *doc, [&](pugi::xml_node) { ++left; }, [&](pugi::xml_node) { ++entered; });
    EXPECT_EQ(entered, depth);
    EXPECT_EQ(left, depth);
}

} // namespace

/*
 * Checks how a page component tree is written to and read from the typed-value cache format, both
 * as plain bytes and as a compressed file. The tests build a tree in memory or load a stored
 * fixture, pass it through SaveToBytes, LoadFromBytes, SaveToFile or LoadFromFile, and compare
 * trees or raw bytes. Damaged input must end in ZarvoReadError from the byte loader, and in false
 * plus a message from the file loader. One helper swaps the global DataFolder and the loaded value
 * store for a temporary one, so that tests can see which stored values a load resets. It puts both
 * back before it returns.
 */
#include "base/folders.h"
#include "base/modulestate.h"
#include "base/typedvalue.h"
#include "base/valuestore.h"
#include "base/zlibstream.h"
#include "model/pagecomponent.h"
#include "support/recordingbinding.h"

#include "support/testutil.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Called with parentheses, so this is a function and not the u8 literal prefix. Its escapes are
// read as UTF-8, while the const char* arguments of texts() go through fromLatin1 and suit plain
// ASCII only.
QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

// The aggregate wants the type before the name, the reverse of the parameter order here. Name and
// extra are QStrings because tests put non-ASCII or very long text in them.
TzarvoNodeTexts texts(const QString& name, const char* type, const char* statusgroup = "",
    const char* sendgroup = "", const char* value = "", const QString& extra = {}, const char* extraraw = "",
    int iex = 0)
{
    return {QString::fromLatin1(type), name, QString::fromLatin1(statusgroup), QString::fromLatin1(sendgroup),
        QString::fromLatin1(value), extra, QString::fromLatin1(extraraw), iex};
}

// Returns the new child so that callers can hang the next level below it. The pointer is borrowed
// and no test deletes it.
TzarvoPageComponent* node(TzarvoPageComponent* parent, const QString& name, const char* type,
    const char* statusgroup = "", const char* sendgroup = "", const char* value = "",
    const QString& extra = {}, const char* extraraw = "", int iex = 0)
{
    return parent->addChild(texts(name, type, statusgroup, sendgroup, value, extra, extraraw, iex));
}

// A root made from texts, as the parser makes it.
std::unique_ptr<TzarvoPageComponent> rootNode(
    const QString& name, const char* type, const char* value, IzarvoNodeBinding* binding = nullptr)
{
    // A root has no parent whose addChild could fill it, so its texts go in through the setters.
    // The binding must outlive the returned tree.
    auto root = std::make_unique<TzarvoPageComponent>(binding);
    root->setComponentType(QString::fromLatin1(type));
    root->setName(name);
    root->setNodeValue(QString::fromLatin1(value));
    return root;
}

// The tree the Free Pascal fixture program writes.
std::unique_ptr<TzarvoPageComponent> fixtureTree()
{
    // Texts, order and numbers must match the golden files byte for byte. Other tests also reach
    // nodes by position, such as cell 2 of the first page's section for the dimmer, so inserting a
    // node here breaks them as well.
    auto root = rootNode(QStringLiteral("base"), "page", "-1");
    TzarvoPageComponent* s = node(root.get(), QString(), "section");
    // The literal is split after \xbc because the following c is a hex digit and would be taken
    // into the escape.
    TzarvoPageComponent* p1 = node(s,
        u8("K\xc3\xbc"
           "che"),
        "page", "", "", "1", QStringLiteral("bgColorR=10,bgColorG=20,indicolor=white"), "en=2,encid=77");
    TzarvoPageComponent* s1 = node(p1, QString(), "section");
    node(s1, QStringLiteral("Licht"), "switch", "1/2/3", "1/2/4", "", QStringLiteral("icon=5"));
    // "note=" and 295 letters make 300 characters, too many for a string form with a one-byte
    // length.
    node(s1, QStringLiteral("Bad"), "subpage", "", "", "2",
        QStringLiteral("note=") + QString(295, QLatin1Char('n')));
    node(s1, u8("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"), "dimmer", "2/0/1", "2/0/2", "", {},
        "vis=3,viscid=12");
    // The one node with a display kind other than 0, so a reader that drops the field is noticed.
    TzarvoPageComponent* p2 = node(s, QStringLiteral("Bad"), "page", "", "", "2", {}, "", 1);
    TzarvoPageComponent* s2 = node(p2, QString(), "section");
    // Split for the same reason as above: the letters aa would otherwise extend the \xac escape.
    node(s2,
        u8("\xe2\x82\xac"
           "aa"),
        "time", "3/0/0", "", "", QStringLiteral("spacer"));
    return root;
}

QByteArray inflatedFixture(const char* name)
{
    QByteArray values;
    // EXPECT and not ASSERT, since a fatal assertion can only stand in a function returning void.
    // After a failed read the caller still gets whatever values holds.
    EXPECT_EQ(ReadTypedValueFile(
                  testutil::fixturePath(QStringLiteral("typedvalue/") + QLatin1String(name)), values),
        TCacheRead::Ok);
    return values;
}

// Texts, iex and child order of two trees, references compared by position.
void expectSameTree(const TzarvoPageComponent* a, const TzarvoPageComponent* b, int depth = 0)
{
    // Bounds the recursion should a broken load produce a far deeper tree. A fatal assertion
    // leaves only this call, so the callers' loops go on with the next child.
    ASSERT_LT(depth, 10);
    EXPECT_EQ(a->name(), b->name());
    EXPECT_EQ(a->componentType(), b->componentType());
    EXPECT_EQ(a->statusGroup(), b->statusGroup());
    EXPECT_EQ(a->sendGroup(), b->sendGroup());
    EXPECT_EQ(a->nodeValue(), b->nodeValue());
    EXPECT_EQ(a->options(), b->options());
    EXPECT_EQ(a->rawOptions(), b->rawOptions());
    EXPECT_EQ(a->iexKind(), b->iexKind());
    // Has to be fatal: the loop below indexes both trees with the count of the first.
    ASSERT_EQ(a->childCount(), b->childCount()) << a->name().toStdString();
    for (qsizetype i = 0; i < a->childCount(); ++i) {
        // A child that is only referenced is checked for its ownership flag and not entered, so a
        // reference back to an ancestor cannot make the walk endless.
        EXPECT_EQ(a->ownsChild(a->child(i)), b->ownsChild(b->child(i)));
        if (a->ownsChild(a->child(i)))
            expectSameTree(a->child(i), b->child(i), depth + 1);
    }
}

class ComponentCache : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so an account number set in one test
    // does not reach the next. As a member it also outlives the trees that test bodies bind to it.
    TRecordingBinding binding;
};

// The value-store file after f ran on a store that held only the lines of start.
QByteArray storeAfter(const QByteArray& start, const std::function<void()>& f)
{
    // The callback must not let an exception out, because the lines that restore DataFolder and
    // the store would then be skipped. That is why the callers catch ZarvoReadError inside their
    // lambdas.
    QTemporaryDir dir;
    const QString saved = DataFolder;
    DataFolder = dir.path() + QStringLiteral("/");
    QFile file(DataFolder + QStringLiteral("status.zlf"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(start);
    // Closing flushes the start lines to disk before the store is loaded from them, and lets the
    // same QFile be opened again for reading.
    file.close();
    LoadStatusCache();
    f();
    SaveStatusCache();
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray lines = file.readAll();
    file.close();
    // Restored while the temporary folder still exists, then the store is loaded again so that
    // later tests do not see the values of this run.
    DataFolder = saved;
    LoadStatusCache();
    return lines;
}

// Shared value keys, keys that differ only in case, an "RSt" key, empty keys and lines already
// in the store; with badPage the second page holds a colour option that is no number.
std::unique_ptr<TzarvoPageComponent> zeroTree(bool badPage, IzarvoNodeBinding* binding)
{
    // The bad option sits on page Two, with value keys on page One before it and on page Three
    // after it. A load that reset values node by node would therefore have touched some before
    // failing.
    auto root = rootNode(QStringLiteral("base"), "page", "-1", binding);
    TzarvoPageComponent* s = node(root.get(), QString(), "section");
    TzarvoPageComponent* p1 = node(s, QStringLiteral("One"), "page", "", "", "1");
    TzarvoPageComponent* s1 = node(p1, QString(), "section");
    node(s1, QStringLiteral("a"), "switch", "1/1/1");
    node(s1, QStringLiteral("b"), "dimmer", "A/b");
    node(s1, QStringLiteral("c"), "switch", "0", "", "", QStringLiteral("RSt=12"));
    node(s1, QStringLiteral("d"), "switch", "1/1/1");
    node(s1, QStringLiteral("e"), "switch", "a/B");
    TzarvoPageComponent* p2 = node(
        s, QStringLiteral("Two"), "page", "", "", "2", badPage ? QStringLiteral("bgColorR=x") : QString());
    TzarvoPageComponent* s2 = node(p2, QString(), "section");
    node(s2, QStringLiteral("f"), "tempc", "0");
    node(s2, QStringLiteral("g"), "switch", "2/2/2");
    node(s, QStringLiteral("Three"), "page", "7/7/7", "", "3");
    return root;
}

} // namespace

TEST_F(ComponentCache, LoadingResetsTheAccountsFirstValuesOnlyWhenItSucceeds)
{
    binding.account = 5;
    // Of these lines a whole load removes 5.1/1/1.F1 (nodes a and d), 5.a/b.I1 (keys A/b and a/B,
    // so case does not count) and 5.12.i1 (through RSt=12). It keeps 5.x.I2, which is no first
    // integer, the line of account 6, and S1, which is neither integer nor float.
    const QByteArray start
        = "5.1/1/1.F1=3.5\r\n5.a/b.I1=7\r\n5.x.I2=4\r\n6.1/1/1.I1=9\r\n5.12.i1=2\r\n5.1/1/1.S1=t\r\n";
    for (bool bad : {false, true}) {
        SCOPED_TRACE(bad ? "failing load" : "whole load");
        // Whole: the first integer and float of every name of the account read 0 again (they are
        // gone), the rest stays in place; failing: the values of the tree on screen stay.
        const QByteArray expected = bad ? start : QByteArray("5.x.I2=4\r\n6.1/1/1.I1=9\r\n5.1/1/1.S1=t\r\n");
        // Saving does not interpret the options, so bgColorR=x is written as it stands and only
        // fails when the bytes are loaded.
        const QByteArray bytes = zeroTree(bad, nullptr)->SaveToBytes();
        const QByteArray read = storeAfter(start, [&] {
            TzarvoPageComponent root {&binding};
            try {
                root.LoadFromBytes(bytes);
                // Reached only without an exception. Together with the check in the handler it
                // fails the test both for a missing error and for an unexpected one.
                EXPECT_FALSE(bad);
            } catch (const ZarvoReadError&) {
                EXPECT_TRUE(bad);
            }
        });
        EXPECT_EQ(read, expected);
        // The same tree built node by node and then initialised has to treat the store exactly as
        // the loader does.
        const QByteArray parsed = storeAfter(start, [&] {
            auto tree = zeroTree(bad, &binding);
            try {
                tree->InitTree();
                EXPECT_FALSE(bad);
            } catch (const ZarvoReadError&) {
                EXPECT_TRUE(bad);
            }
        });
        EXPECT_EQ(parsed, expected);
    }
}

TEST_F(ComponentCache, WriterMatchesFreePascalGolden)
{
    const QByteArray golden = inflatedFixture("components_v2.zcf");
    // Compared as hex so that a mismatch prints readably. The golden file is inflated first, which
    // keeps the test independent of how a zlib build packs the data.
    EXPECT_EQ(fixtureTree()->SaveToBytes().toHex(), golden.toHex());
}

TEST_F(ComponentCache, ReadsFreePascalGoldenOfEveryVersion)
{
    const auto expected = fixtureTree();
    for (const char* name : {"components_v2.zcf", "components_v1.zcf", "components_nover.zcf"}) {
        SCOPED_TRACE(name);
        TzarvoPageComponent root;
        QString error;
        ASSERT_TRUE(root.LoadFromFile(
            testutil::fixturePath(QStringLiteral("typedvalue/") + QLatin1String(name)), &error))
            << error.toStdString();
        // Wrapped in a QByteArray because == on two char pointers would compare addresses.
        if (QByteArray(name) == "components_v2.zcf") {
            expectSameTree(&root, expected.get());
        } else {
            // Older files carry neither the raw options nor the display kind.
            auto old = fixtureTree();
            // Visits each node with an explicit stack and clears the two fields in the expected
            // tree, so everything else is still compared in full.
            std::vector<TzarvoPageComponent*> todo {old.get()};
            while (!todo.empty()) {
                TzarvoPageComponent* n = todo.back();
                todo.pop_back();
                n->setRawOptions({});
                n->setIexKind(0);
                for (TzarvoPageComponent* c : n->children())
                    todo.push_back(c);
            }
            expectSameTree(&root, old.get());
        }
    }
}

TEST_F(ComponentCache, InitDerivesStateAfterReading)
{
    TzarvoPageComponent root;
    ASSERT_TRUE(root.LoadFromFile(testutil::fixturePath(QStringLiteral("typedvalue/components_v2.zcf"))));
    TzarvoPageComponent* kitchen = root.getSection(0)->getCell(0);
    EXPECT_TRUE(kitchen->hasBgColor());
    // From bgColorR=10 and bgColorG=20: alpha FF, red 0A, green 14. Blue is not given in the
    // options and comes out as FF.
    EXPECT_EQ(kitchen->backgroundColor(), 0xFF0A14FFu);
    EXPECT_EQ(kitchen->pageIconColor(), 1);
    // Mode and condition come from the raw options "en=2,encid=77"; the dimmer below gets its
    // visibility from "vis=3,viscid=12" in the same way.
    EXPECT_EQ(kitchen->enableMode(), 2);
    EXPECT_EQ(kitchen->enableConditionId(), 77u);
    TzarvoPageComponent* dimmer = kitchen->getSection(0)->getCell(2);
    EXPECT_EQ(dimmer->visibilityMode(), 3);
    EXPECT_EQ(dimmer->visibilityConditionId(), 12u);
    EXPECT_EQ(root.backgroundImageId(), -1); // the root is a page too
}

TEST_F(ComponentCache, ReferenceRecordsJoinWithoutOwning)
{
    TzarvoPageComponent root;
    ASSERT_TRUE(root.LoadFromFile(testutil::fixturePath(QStringLiteral("typedvalue/components_refs.zcf"))));
    TzarvoPageComponent* kitchenSection = root.getSection(0)->getCell(0)->getSection(0);
    TzarvoPageComponent* bathSection = root.getSection(0)->getCell(1)->getSection(0);
    TzarvoPageComponent* sw = kitchenSection->getCell(0);
    ASSERT_EQ(bathSection->childCount(), 3);
    EXPECT_EQ(bathSection->child(1), sw);
    EXPECT_EQ(bathSection->child(2), &root); // the root again, as a child of a section
    EXPECT_FALSE(bathSection->ownsChild(sw));
    EXPECT_TRUE(kitchenSection->ownsChild(sw));
    // Written again, the references come back as reference records.
    EXPECT_EQ(root.SaveToBytes().toHex(), inflatedFixture("components_refs.zcf").toHex());
    // Walks over the cycle end.
    EXPECT_TRUE(root.findPage(5, 0, 100).isEmpty());
    // No result is checked for these two calls; returning at all is the test.
    root.refreshValuesDept(30);
    root.setGrouping();
}

TEST_F(ComponentCache, EmptyFieldsAndStringTypes)
{
    TzarvoPageComponent n;
    n.setName(u8("T\xc3\xa4r"));
    n.setComponentType(QStringLiteral("switch"));
    n.setOptions(QString(300, QLatin1Char('e')));
    const QByteArray b = n.SaveToBytes();
    // Hex 1b is 27, the length of the version text that follows.
    const QByteArray version = QByteArray::fromHex("061b") + "zarvoComponentFileVersion 2";
    ASSERT_TRUE(b.startsWith(version));
    // A worked record. The name takes 4 bytes, not 3, because ä needs two in UTF-8, and the plain
    // type has a one-byte length of 6. Three empty texts follow, then the options with the length
    // 2c010000, which is 300 in little-endian order, and the empty raw options. The end is the
    // display kind 0 and a child list opened by 01 and closed by 00.
    const QByteArray expected = version + QByteArray::fromHex("1404000000") + "T\xc3\xa4r"
        + QByteArray::fromHex("0606") + "switch"
        + QByteArray::fromHex("1200000000"
                              "1200000000"
                              "1200000000"
                              "0c2c010000")
        + QByteArray(300, 'e')
        + QByteArray::fromHex("1200000000"
                              "0200"
                              "0100");
    EXPECT_EQ(b.toHex(), expected.toHex());
}

TEST_F(ComponentCache, RoundTripThroughAFile)
{
    auto tree = fixtureTree();
    const QString path = AppDataFolder() + QStringLiteral("components.roundtrip.zcf");
    ASSERT_TRUE(tree->SaveToFile(path));
    TzarvoPageComponent back;
    ASSERT_TRUE(back.LoadFromFile(path));
    expectSameTree(&back, tree.get());
    // Removing the file also sets up the next check, which loads from the same path once it is
    // missing.
    QFile::remove(path);
    TzarvoPageComponent none;
    EXPECT_TRUE(none.LoadFromFile(path)); // missing: no error, nothing read
    EXPECT_EQ(none.childCount(), 0);
    EXPECT_TRUE(none.componentType().isEmpty());
}

TEST_F(ComponentCache, EveryTruncationFailsCleanly)
{
    const QByteArray whole = fixtureTree()->SaveToBytes();
    // Runs from empty input to one byte short of the whole, so even a missing final list end must
    // be refused. Empty bytes are an error, unlike a missing file.
    for (qsizetype n = 0; n < whole.size(); ++n) {
        TzarvoPageComponent root;
        EXPECT_THROW(root.LoadFromBytes(whole.left(n)), ZarvoReadError) << n;
    }
}

TEST_F(ComponentCache, CorruptedBytesNeverCrash)
{
    const QByteArray whole = fixtureTree()->SaveToBytes();
    int failures = 0;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // Some of these values equal the byte already there or merely alter a letter, and such
        // input may load. So no single case has to fail; any exception other than ZarvoReadError
        // fails the test.
        for (char v : {char(0x00), char(0x01), char(0x05), char(0x0c), char(0x14), char(0x7f), char(0xff)}) {
            QByteArray bad = whole;
            bad[i] = v;
            TzarvoPageComponent root;
            try {
                root.LoadFromBytes(bad);
            } catch (const ZarvoReadError&) {
                ++failures;
            }
        }
    }
    EXPECT_GT(failures, 0);
}

TEST_F(ComponentCache, MalformedFiles)
{
    auto str = [](const QString& s) {
        QByteArray b;
        TValueWriter(b).WriteString(s);
        return b;
    };
    const QByteArray ver = str(QStringLiteral("zarvoComponentFileVersion 2"));
    // name, type, 5 texts, iex, list
    auto record = [&](const char* type) {
        QByteArray b = str(QStringLiteral("n")) + str(QString::fromLatin1(type));
        for (int i = 0; i < 5; ++i)
            b += str(QString());
        b += QByteArray::fromHex("0200");
        return b;
    };
    // Each entry pairs the bytes with the label printed on failure. A reference is an empty name,
    // the type linkedpage and an index, with no further fields. Indexes count the records read so
    // far from 0, so with only the root read, 1 is too high, and ff is -1 as a signed byte.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"version only", ver},
        {"version not a number",
            str(QStringLiteral("zarvoComponentFileVersion x")) + record("page")
                + QByteArray::fromHex("0100")},
        {"root as reference",
            ver + str(QString()) + str(QStringLiteral("linkedpage")) + QByteArray::fromHex("0200")},
        {"reference beyond the list",
            ver + record("page") + QByteArray::fromHex("01") + str(QString())
                + str(QStringLiteral("linkedpage"))
                + QByteArray::fromHex("0201"
                                      "0000")},
        {"negative reference",
            ver + record("page") + QByteArray::fromHex("01") + str(QString())
                + str(QStringLiteral("linkedpage"))
                + QByteArray::fromHex("02ff"
                                      "0000")},
        {"list never closed", ver + record("page") + QByteArray::fromHex("01")},
        {"unknown type byte", ver + record("page") + QByteArray::fromHex("0107")},
        {"colour option not a number",
            ver + str(QString()) + str(QStringLiteral("page")) + str(QString()) + str(QString())
                + str(QString()) + str(QStringLiteral("bgColorR=x")) + str(QString())
                + QByteArray::fromHex("0200"
                                      "0100")},
    };
    for (const auto& c : cases) {
        TzarvoPageComponent root;
        EXPECT_THROW(root.LoadFromBytes(c.bytes), ZarvoReadError) << c.what;
    }
    // A reference to an earlier sibling: listed twice under one parent, freed once.
    {
        // The root is record 0 and the switch record 1, so the reference index 1 names the switch.
        // The last 00 closes the root's list.
        QByteArray twice = ver + record("page") + QByteArray::fromHex("01") + record("switch")
            + QByteArray::fromHex("0100") + str(QString()) + str(QStringLiteral("linkedpage"))
            + QByteArray::fromHex("0201"
                                  "00");
        TzarvoPageComponent root;
        ASSERT_NO_THROW(root.LoadFromBytes(twice));
        ASSERT_EQ(root.childCount(), 2);
        EXPECT_EQ(root.child(0), root.child(1));
    }
    // Nesting beyond any real tree is refused before the stack runs out.
    QByteArray deep = ver;
    // Each record opens its child list and the next record lies inside it, so 5000 records nest
    // 5000 levels deep.
    for (int i = 0; i < 5000; ++i)
        deep += record("section") + QByteArray::fromHex("01");
    TzarvoPageComponent root;
    EXPECT_THROW(root.LoadFromBytes(deep), ZarvoReadError);
}

TEST_F(ComponentCache, DamagedFileReportsAnError)
{
    const QString path = AppDataFolder() + QStringLiteral("components.damaged.zcf");
    const QByteArray packed = ZlibCompress(fixtureTree()->SaveToBytes());
    // Two kinds of damage: a compressed stream cut in half, and a whole stream whose content ends
    // after the single string "abc".
    for (const QByteArray& bad :
        {packed.left(packed.size() / 2), ZlibCompress(QByteArray::fromHex("0603616263"))}) {
        ASSERT_TRUE(WriteFileAtomic(path, bad));
        TzarvoPageComponent root;
        QString error;
        EXPECT_FALSE(root.LoadFromFile(path, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    QFile::remove(path);
}

TEST_F(ComponentCache, ALargeFileIsReadWhileItInflates)
{
    // Enough varied text that the file is inflated on a thread of its own, piece by piece, with
    // records across the pieces' borders.
    auto tree = rootNode(QStringLiteral("base"), "page", "-1");
    TzarvoPageComponent* s = node(tree.get(), QString(), "section");
    // A fixed seed gives the same text on every run. The unsigned arithmetic wraps at 32 bits by
    // definition, and the letters use the upper bits because the low bits of such a generator
    // repeat quickly.
    quint32 x = 12345;
    auto noise = [&x](int n) {
        QString t;
        for (int i = 0; i < n; ++i) {
            x = x * 1103515245u + 12345u;
            t += QChar(u'a' + (x >> 16) % 26);
        }
        return t;
    };
    for (int p = 0; p < 40; ++p) {
        // The temporary behind constData() lives until the end of this statement, by which time
        // node() has copied the text into a QString.
        TzarvoPageComponent* page = node(s, noise(12), "page", "", "", QByteArray::number(p + 1).constData());
        TzarvoPageComponent* cells = node(page, QString(), "section");
        for (int c = 0; c < 70; ++c)
            node(cells, noise(20) + u8("\xc3\xa4"), "switch", "1/2/3", "", "",
                QStringLiteral("icon=") + noise(30));
    }
    tree->InitTree();
    const QString path = AppDataFolder() + QStringLiteral("components.large.zcf");
    ASSERT_TRUE(tree->SaveToFile(path));
    // 2800 cells with 50 random letters each, at about 4.7 bits a letter, cannot pack below
    // roughly 80 KB. Less varied text could shrink the file until it no longer exercised the
    // piecewise path.
    ASSERT_GT(QFileInfo(path).size(), 64 * 1024);
    {
        TzarvoPageComponent back;
        QString error;
        ASSERT_TRUE(back.LoadFromFile(path, &error)) << error.toStdString();
        EXPECT_EQ(back.SaveToBytes(), tree->SaveToBytes());
    }
    // Records that decode in full before the stream's trailer proves wrong: the load fails as
    // a damaged file and leaves the account's values alone.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray packed = f.readAll();
    f.close();
    // A zlib stream ends with an Adler-32 checksum. Flipping one bit of its last byte leaves the
    // packed data intact, so the error shows only after all of it has been inflated.
    packed[packed.size() - 1] = char(packed[packed.size() - 1] ^ 1);
    ASSERT_TRUE(WriteFileAtomic(path, packed));
    binding.account = 5;
    // Every switch in the tree uses the key 1/2/3, so a reset made before the checksum was
    // verified would remove this line.
    const QByteArray start = "5.1/2/3.I1=7\r\n";
    const QByteArray after = storeAfter(start, [&] {
        TzarvoPageComponent back {&binding};
        QString error;
        EXPECT_FALSE(back.LoadFromFile(path, &error));
        // The message is checked too, so that a failure for some other reason, such as a record
        // that does not decode, does not pass for this one.
        EXPECT_TRUE(error.contains(QLatin1String("not a whole zlib stream"))) << error.toStdString();
    });
    EXPECT_EQ(after, start);
    QFile::remove(path);
}

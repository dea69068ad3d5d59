/*
 * Stores one account's page tree, frame layout and alerts as a set of cache files and checks what
 * is read back. The fixture parses one XML profile before each test; most tests then write the
 * parsed trees under an account number, damage, block or move the files, and compare the result
 * with the parsed originals. The last two tests leave the account files aside and hand shortened
 * or altered bytes straight to the LoadFromBytes methods, where ZarvoReadError is the one
 * exception they accept. The files lie in AppDataFolder, which the tests share, so each test
 * starts by clearing accounts 0 to 3.
 */
#include "mutations.h"

#include "base/folders.h"
#include "base/localimages.h"
#include "base/typedvalue.h"
#include "base/valuestore.h"
#include "controller/accountcaches.h"
#include "controller/profileparser.h"
#include "model/alerts.h"
#include "model/framedata.h"
#include "model/pagecomponent.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "support/recordingbinding.h"
#include "support/testutil.h"

namespace {

// Two pages: the first holds a switch and a subpage cell whose value 2 leads to the second, the
// second a tempc cell. The literal is split between "\xbc" and "che" because a hex escape takes in
// all hex digits that follow, and "c" is one.
const QByteArray kProfile = "<profile>"
                            "<component><page>1</page><order>1</order><type>page</type><desc>Home</"
                            "desc><extra>bgColorR=5</extra></component>"
                            "<component><page>1</page><order>2</order><type>switch</type><desc>Lamp</"
                            "desc><statusgroup>1/1/1</statusgroup>"
                            "<rawextra>vis=2,viscid=8</rawextra></component>"
                            "<component><page>1</page><order>3</order><type>subpage</type><desc>x</"
                            "desc><value>2</value></component>"
                            "<component><page>2</page><order>1</order><type>page</type><desc>K\xc3\xbc"
                            "che</desc><iex>1</iex></component>"
                            "<component><page>2</page><order>2</order><type>tempc</type><desc>Temp</"
                            "desc><statusgroup>2/2/2</statusgroup>"
                            "</component>"
                            "<frame><type>h</type><baseframeid>4</baseframeid><frames>"
                            "<frame><pt>x</pt><pv>320</pv><id>4</id><page>1</page></frame><frame><page>2</"
                            "page><align>r</align></frame>"
                            "</frames></frame>"
                            "<alert><alertservice>3</alertservice><alertmessage>Gate "
                            "[x]</alertmessage><alertmaxevery>4</alertmaxevery></alert>"
                            "<startpage>1</startpage>"
                            "</profile>";

// Walks both trees depth first in step and compares each pair of nodes, so a difference is
// reported at the node where it occurs.
void expectSameTree(const TzarvoPageComponent* a, const TzarvoPageComponent* b)
{
    EXPECT_EQ(a->name(), b->name());
    EXPECT_EQ(a->componentType(), b->componentType());
    EXPECT_EQ(a->statusGroup(), b->statusGroup());
    EXPECT_EQ(a->sendGroup(), b->sendGroup());
    EXPECT_EQ(a->nodeValue(), b->nodeValue());
    EXPECT_EQ(a->options(), b->options());
    EXPECT_EQ(a->rawOptions(), b->rawOptions());
    EXPECT_EQ(a->iexKind(), b->iexKind());
    EXPECT_EQ(a->backgroundColor(), b->backgroundColor());
    EXPECT_EQ(a->visibilityMode(), b->visibilityMode());
    EXPECT_EQ(a->visibilityConditionId(), b->visibilityConditionId());
    // The loop indexes b with the count of a, so unequal counts must stop here. A fatal check
    // leaves only this call; the callers higher up go on with the next sibling.
    ASSERT_EQ(a->childCount(), b->childCount());
    for (qsizetype i = 0; i < a->childCount(); ++i)
        expectSameTree(a->child(i), b->child(i));
}

// A file that cannot be opened and an empty file both give an empty array, so comparing two
// results means something only when the files are known to exist.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class AccountCaches : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Files left by an earlier run would be read as if this test had written them; the test
        // for missing files needs account 0 to have none.
        for (int a : {0, 1, 2, 3})
            RemoveAccountCacheFiles(a);
        // These are the temporary names used while two accounts swap files. A leftover one blocks
        // the swap of its kind, as the switch test shows.
        for (const char* k : {"components", "layouts", "alerts"})
            QFile::remove(AppDataFolder() + QLatin1String(k) + QStringLiteral(".dxt"));
        // After a fatal failure in SetUp the test body is not run, so the tests may dereference
        // the parsed trees without checking them.
        parsed = parseProfileXML(kProfile);
        ASSERT_TRUE(parsed.complete()) << parsed.error.toStdString();
    }

    TProfileParseResult parsed;
    // Only its address matters to these tests: a tree read back must hold the pointer passed to
    // ReadAccountCaches. As a fixture member it outlives the trees read inside a test body.
    TRecordingBinding binding;
};

} // namespace

TEST_F(AccountCaches, ParsedProfileComesBackWhole)
{
    QString error;
    ASSERT_TRUE(WriteAccountCaches(2, *parsed.basePage, *parsed.startFrame, *parsed.alerts, &error))
        << error.toStdString();
    // Pins the name on disk, made of the kind, the account number and the extension. With a
    // changed name, files already stored would no longer be found.
    EXPECT_EQ(
        AccountCacheFile(TAccountCacheKind::Layouts, 2), AppDataFolder() + QStringLiteral("layouts.2.zcf"));
    const TAccountCaches back = ReadAccountCaches(2, &binding);
    EXPECT_TRUE(back.error.isEmpty()) << back.error.toStdString();
    EXPECT_EQ(back.tree->binding(), &binding);
    expectSameTree(back.tree.get(), parsed.basePage.get());
    EXPECT_TRUE(back.frames->sameTree(*parsed.startFrame));
    EXPECT_TRUE(back.alerts->sameDefinitions(*parsed.alerts));
    // No temporary files are left behind.
    const QStringList leftovers = QDir(AppDataFolder()).entryList({QStringLiteral("*.new")}, QDir::Files);
    EXPECT_TRUE(leftovers.isEmpty());
}

TEST_F(AccountCaches, WritingPrunesTheValueStoreOnlyOnSuccess)
{
    // Both keys begin with the digit 3, but only the first belongs to account 3. Pruning must
    // match the number together with its dot, or writing account 3 would also clear the values of
    // account 33.
    SetStatusValue(QStringLiteral("3.7/7/7.I1"), QStringLiteral("4"));
    SetStatusValue(QStringLiteral("33.7/7/7.I1"), QStringLiteral("5"));
    ASSERT_TRUE(WriteAccountCaches(3, *parsed.basePage, *parsed.startFrame, *parsed.alerts));
    EXPECT_EQ(GetStatusValue(QStringLiteral("3.7/7/7.I1")), QString());
    EXPECT_EQ(GetStatusValue(QStringLiteral("33.7/7/7.I1")), QStringLiteral("5"));
    RemoveAccountCacheFiles(3);
}

TEST_F(AccountCaches, FailedWriteKeepsTheWholeOldSet)
{
    ASSERT_TRUE(WriteAccountCaches(1, *parsed.basePage, *parsed.startFrame, *parsed.alerts));
    QByteArray before[3];
    const TAccountCacheKind kinds[3]
        = {TAccountCacheKind::Components, TAccountCacheKind::Layouts, TAccountCacheKind::Alerts};
    // Keeps the bytes of the complete first set, so that the check after the failed write can
    // compare whole files and not just parsed content.
    for (int i = 0; i < 3; ++i)
        before[i] = fileBytes(AccountCacheFile(kinds[i], 1));

    // A new configuration whose alerts file cannot be written.
    auto other = parseProfileXML(QByteArray(kProfile).replace("Home", "Other home"));
    ASSERT_TRUE(other.ok);
    // A directory under the temporary name keeps the alerts file from being created there. The
    // inner folder "x" makes it non-empty, so a plain remove cannot clear it out of the way.
    const QString blocker = AccountCacheFile(TAccountCacheKind::Alerts, 1) + QStringLiteral(".new");
    ASSERT_TRUE(QDir().mkpath(blocker + QStringLiteral("/x")));
    SetStatusValue(QStringLiteral("1.9/9/9.I1"), QStringLiteral("6"));
    QString error;
    EXPECT_FALSE(WriteAccountCaches(1, *other.basePage, *other.startFrame, *other.alerts, &error));
    EXPECT_FALSE(error.isEmpty());
    // Components and layouts are compared too. Replacing these while the alerts stay old would
    // leave a set mixed from two configurations.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(fileBytes(AccountCacheFile(kinds[i], 1)), before[i]) << i;
    EXPECT_FALSE(
        QFileInfo::exists(AccountCacheFile(TAccountCacheKind::Components, 1) + QStringLiteral(".new")));
    // The other half of the pruning rule: after a failed write the old pages are still in use, so
    // the status values of account 1 have to stay.
    EXPECT_EQ(GetStatusValue(QStringLiteral("1.9/9/9.I1")), QStringLiteral("6"));
    // If the directory stayed, later writes of the alerts for account 1 would be blocked as well.
    QDir(blocker).removeRecursively();
    EXPECT_EQ(ReadAccountCaches(1, nullptr).tree->getSection(0)->getCell(0)->name(), QStringLiteral("Home"));
}

TEST_F(AccountCaches, MissingFilesGiveTheDefaults)
{
    // Missing files are no error. Each part comes back as a default object and not as a null
    // pointer, which lets the lines below dereference them directly.
    const TAccountCaches c = ReadAccountCaches(0, nullptr);
    EXPECT_TRUE(c.error.isEmpty());
    EXPECT_TRUE(c.tree->childCount() == 0);
    EXPECT_TRUE(c.frames->sameTree(TzarvoFrameData()));
    EXPECT_TRUE(c.alerts->alerts.empty());
}

TEST_F(AccountCaches, DamagedFilesFallBack)
{
    // The expectations follow the reading order components, layouts, alerts. Damage in the first
    // or second file leaves no complete frames, while damage in the third is met after the frames
    // were read in full.
    const struct {
        TAccountCacheKind broken;
        bool framesRead; // the frames file was read before the failure
    } cases[] = {{TAccountCacheKind::Components, false}, {TAccountCacheKind::Layouts, false},
        {TAccountCacheKind::Alerts, true}};
    for (const auto& c : cases) {
        // Writing the full set again undoes the damage of the round before, so that exactly one
        // file is broken in each round.
        ASSERT_TRUE(WriteAccountCaches(2, *parsed.basePage, *parsed.startFrame, *parsed.alerts));
        const QString path = AccountCacheFile(c.broken, 2);
        const QByteArray whole = fileBytes(path);
        ASSERT_TRUE(WriteFileAtomic(path, whole.left(whole.size() / 2)));
        const TAccountCaches r = ReadAccountCaches(2, &binding);
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_EQ(r.tree->binding(), &binding) << "the empty tree in its place asks the same";
        EXPECT_TRUE(r.tree->childCount() == 0); // the pages go with any damaged file
        EXPECT_TRUE(r.alerts->alerts.empty());
        EXPECT_EQ(r.frames->sameTree(*parsed.startFrame), c.framesRead);
        // Default frames are certain only when reading stopped before the layouts file. A broken
        // layouts file may leave the part that was read, so that case is only held to differ from
        // the original.
        if (c.broken == TAccountCacheKind::Components) {
            EXPECT_TRUE(r.frames->sameTree(TzarvoFrameData()));
        }
    }
    // A layouts file that ends inside the second child keeps what was read before.
    QByteArray values = parsed.startFrame->SaveToBytes();
    // The values are shortened by four bytes and then written as a file of their own, unlike in
    // the loop above, which cuts the finished file.
    ASSERT_TRUE(
        WriteTypedValueFile(AccountCacheFile(TAccountCacheKind::Layouts, 2), values.left(values.size() - 4)));
    const TAccountCaches r = ReadAccountCaches(2, nullptr);
    EXPECT_EQ(r.frames->frameType, QStringLiteral("h"));
    // The second child counts although its data ended early: it is already in the list when the
    // reading stops.
    EXPECT_EQ(r.frames->childeren.size(), 2u);
}

TEST_F(AccountCaches, SwitchAndRemoveFiles)
{
    ASSERT_TRUE(WriteAccountCaches(0, *parsed.basePage, *parsed.startFrame, *parsed.alerts));
    const QByteArray comp0 = fileBytes(AccountCacheFile(TAccountCacheKind::Components, 0));
    // Account 1 has no files yet, so the swap works as a plain move: all three kinds leave account
    // 0 and appear under account 1.
    SwitchAccountCacheFiles(0, 1);
    for (TAccountCacheKind k :
        {TAccountCacheKind::Components, TAccountCacheKind::Layouts, TAccountCacheKind::Alerts}) {
        EXPECT_FALSE(QFileInfo::exists(AccountCacheFile(k, 0)));
        EXPECT_TRUE(QFileInfo::exists(AccountCacheFile(k, 1)));
    }
    EXPECT_EQ(fileBytes(AccountCacheFile(TAccountCacheKind::Components, 1)), comp0);

    // A leftover temporary name blocks the swap of that kind only.
    auto other = parseProfileXML(QByteArray(kProfile).replace("Home", "Other home"));
    // Now both accounts have files. Account 1 holds the page named "Home", account 0 the one named
    // "Other home", which makes a swap of the components visible.
    ASSERT_TRUE(WriteAccountCaches(0, *other.basePage, *other.startFrame, *other.alerts));
    QByteArray was[2][3];
    const TAccountCacheKind kinds[3]
        = {TAccountCacheKind::Components, TAccountCacheKind::Layouts, TAccountCacheKind::Alerts};
    for (int a : {0, 1})
        for (int k = 0; k < 3; ++k)
            was[a][k] = fileBytes(AccountCacheFile(kinds[k], a));
    const QString leftover = AppDataFolder() + QStringLiteral("components.dxt");
    ASSERT_TRUE(WriteFileAtomic(leftover, "old"));
    // The components must stay where they were, while for the other two kinds the expected index
    // is crossed: account 0 holds what account 1 had, and the reverse.
    SwitchAccountCacheFiles(1, 0);
    EXPECT_EQ(fileBytes(AccountCacheFile(TAccountCacheKind::Components, 0)), was[0][0]);
    EXPECT_EQ(fileBytes(AccountCacheFile(TAccountCacheKind::Components, 1)), was[1][0]);
    for (int k : {1, 2}) {
        EXPECT_EQ(fileBytes(AccountCacheFile(kinds[k], 0)), was[1][k]) << k;
        EXPECT_EQ(fileBytes(AccountCacheFile(kinds[k], 1)), was[0][k]) << k;
    }
    // The blocking file is not the swap's own, so it must be neither overwritten nor removed.
    EXPECT_EQ(fileBytes(leftover), QByteArray("old"));
    QFile::remove(leftover);

    RemoveAccountCacheFiles(0);
    RemoveAccountCacheFiles(1);
    for (int a : {0, 1})
        for (TAccountCacheKind k :
            {TAccountCacheKind::Components, TAccountCacheKind::Layouts, TAccountCacheKind::Alerts})
            EXPECT_FALSE(QFileInfo::exists(AccountCacheFile(k, a)));
}

TEST_F(AccountCaches, CorruptedContentOfEveryKindFailsCleanly)
{
    TLocalImages images;
    // A profile does not fill the image index, so three entries are made here to give the cuts and
    // changes below something to hit.
    for (int i = 1; i <= 3; ++i) {
        auto item = std::make_unique<TImageInfo>();
        item->identifier = i;
        item->localName = QStringLiteral("p%1.png").arg(i);
        item->LoadURL = QStringLiteral("http://127.0.0.1/%1").arg(i);
        images.info.push_back(std::move(item));
    }
    // Each load works on a new temporary object, so a load that fails halfway leaves nothing
    // behind for the next one.
    const struct {
        const char* kind;
        QByteArray values;
        std::function<void(const QByteArray&)> load;
    } kinds[] = {
        {"components", parsed.basePage->SaveToBytes(),
            [](const QByteArray& b) { TzarvoPageComponent().LoadFromBytes(b); }},
        {"layouts", parsed.startFrame->SaveToBytes(),
            [](const QByteArray& b) { TzarvoFrameData().LoadFromBytes(b); }},
        {"alerts", parsed.alerts->SaveToBytes(),
            [](const QByteArray& b) { TzarvoAlerts().LoadFromBytes(b); }},
        {"image index", images.SaveToBytes(), [](const QByteArray& b) { TLocalImages().LoadFromBytes(b); }},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        // The untouched bytes have to load first. Otherwise the expected errors below could come
        // from bad test data instead of the damage.
        ASSERT_NO_THROW(k.load(k.values));
        // Tries each shorter length, from no bytes at all to one byte less than the whole. None of
        // them may pass as a complete value.
        for (qsizetype n = 0; n < k.values.size(); ++n)
            EXPECT_THROW(k.load(k.values.left(n)), ZarvoReadError) << n;
        int failed = 0;
        // Puts each of seven values at each position, so 100 bytes give 700 loads. Some changes
        // still form readable data, and a byte may already hold the value, so a load may succeed;
        // an exception of another type fails the test.
        for (qsizetype i = 0; i < k.values.size(); ++i) {
            for (char v :
                {char(0x00), char(0x01), char(0x04), char(0x0c), char(0x12), char(0x7f), char(0xff)}) {
                QByteArray bad = k.values;
                bad[i] = v;
                try {
                    k.load(bad);
                } catch (const ZarvoReadError&) {
                    ++failed;
                }
            }
        }
        // Guards against a reader that accepts anything: at least one of the changed copies has to
        // be refused.
        EXPECT_GT(failed, 0);
    }
}

TEST_F(AccountCaches, DamagedFilesOfEveryVersionReadOrFailCleanly)
{
    // Files as earlier versions wrote them, damaged: each reader either reads them or refuses them
    // with its read error.
    const struct {
        const char* file;
        std::function<void(const QByteArray&)> load;
    } kinds[] = {
        {"components_v1.zcf", [](const QByteArray& b) { TzarvoPageComponent().LoadFromBytes(b); }},
        {"components_v2.zcf", [](const QByteArray& b) { TzarvoPageComponent().LoadFromBytes(b); }},
        {"components_nover.zcf", [](const QByteArray& b) { TzarvoPageComponent().LoadFromBytes(b); }},
        {"components_refs.zcf", [](const QByteArray& b) { TzarvoPageComponent().LoadFromBytes(b); }},
        {"layouts_old.zcf", [](const QByteArray& b) { TzarvoFrameData().LoadFromBytes(b); }},
        {"layouts_v2.zcf", [](const QByteArray& b) { TzarvoFrameData().LoadFromBytes(b); }},
        {"alerts_old.zcf", [](const QByteArray& b) { TzarvoAlerts().LoadFromBytes(b); }},
        {"alerts_v1.zcf", [](const QByteArray& b) { TzarvoAlerts().LoadFromBytes(b); }},
        {"imageinfo.dat", [](const QByteArray& b) { TLocalImages().LoadFromBytes(b); }},
    };
    // A fixed start makes a failure repeatable. The number rises with each file, from 11 for the
    // first to 19 for the ninth.
    unsigned seed = 11;
    for (const auto& k : kinds) {
        QByteArray values;
        ASSERT_EQ(ReadTypedValueFile(
                      testutil::fixturePath(QStringLiteral("typedvalue/") + QLatin1String(k.file)), values),
            TCacheRead::Ok)
            << k.file;
        // Each old file must load undamaged before its changed copies are tried, so this line is
        // also the check that old formats stay readable.
        ASSERT_NO_THROW(k.load(values)) << k.file;
        for (const Mutation& m : Mutations(values, 300, seed++)) {
            SCOPED_TRACE(std::string(k.file) + ": " + m.what.toStdString());
            try {
                k.load(m.bytes);
            } catch (const ZarvoReadError&) {
            }
        }
    }
}

/*
 * Exercises TLocalImages from its saved index through merging, downloading, lookup and
 * recolouring. The ImageCache fixture connects the cache's hooks to plain members, so a test
 * steers account, profile and demo mode by assignment and reads from `started` which downloads
 * were requested. A download finishes when parseData is called with bytes, either by the test
 * itself or from inside the request through `answer`. Tests share real files on disk for accounts
 * 5 and 6, so leftovers have to be removed before a test relies on them. The ImageHelpers tests
 * use static functions and need no fixture.
 */
#include "base/folders.h"
#include "base/localimages.h"
#include "base/typedvalue.h"

#include "support/testutil.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Encodes a solid picture in memory and returns the bytes as a download would deliver them. The
// buffer has to be open for writing before save can use it.
QByteArray png(int w, int h, QColor c = Qt::green)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
}

// Two frames of one pixel each.
QByteArray twoFrameGif()
{
    const QByteArray frame = QByteArray::fromHex("21f90400"
                                                 "0a000000"
                                                 "2c0000000001000100"
                                                 "00"
                                                 "0202440100");
    return QByteArray::fromHex("474946383961"
                               "01000100"
                               "800000"
                               "000000ffffff")
        + frame + frame + QByteArray::fromHex("3b");
}

// Builds a record that is neither loaded nor loading, as a fresh configuration would list it. An
// empty url means the picture is requested through the controller, which the download allowance
// does not count.
std::unique_ptr<TImageInfo> image(int id, int profile, int version, int itype = 1, const QString& url = {})
{
    auto i = std::make_unique<TImageInfo>();
    i->identifier = id;
    i->localName = QStringLiteral("img%1").arg(id);
    i->profile = profile;
    i->version = version;
    i->itype = itype;
    i->LoadURL = url;
    return i;
}

// The hooks capture this fixture and read its members at call time, so changing `account` or
// `demo` halfway through a test takes effect on the next cache call.
class ImageCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        cache.hooks.accountNr = [this] { return account; };
        cache.hooks.accountProfile = [this] { return profile; };
        cache.hooks.demoMode = [this] { return demo; };
        // Each requested id is recorded before `answer` runs, so the order in `started` stays
        // right even when the answer triggers further requests. With `answer` empty the request
        // simply stays pending until the test calls parseData.
        cache.hooks.getLocalImage = [this](TImageInfo* item) {
            started.push_back(item->identifier);
            if (answer)
                answer(item);
        };
        // Clears what an earlier test or run left for account 5. Account 6 is not cleaned here, so
        // tests that use it do that themselves.
        QDir(cache.imageFolder(account)).removeRecursively();
        QFile::remove(cache.indexFile(account));
    }

    // Elements of an initializer_list are const and cannot be moved from, so callers pass released
    // raw pointers and this function takes ownership of them again.
    std::vector<std::unique_ptr<TImageInfo>> list(std::initializer_list<TImageInfo*> items)
    {
        std::vector<std::unique_ptr<TImageInfo>> l;
        for (TImageInfo* i : items)
            l.emplace_back(i);
        return l;
    }

    TLocalImages cache;
    int account = 5;
    int profile = 1;
    bool demo = false;
    std::vector<int> started;
    std::function<void(TImageInfo*)> answer;
};

} // namespace

TEST_F(ImageCache, ReadsFreePascalIndexWithBothRecordLayouts)
{
    QByteArray values;
    ASSERT_EQ(ReadTypedValueFile(testutil::fixturePath(QStringLiteral("typedvalue/imageinfo.dat")), values),
        TCacheRead::Ok);
    cache.LoadFromBytes(values);
    ASSERT_EQ(cache.info.size(), 2u);
    const TImageInfo& a = *cache.info[0];
    EXPECT_EQ(a.identifier, 7);
    EXPECT_EQ(a.localName, QStringLiteral("garden.png"));
    EXPECT_EQ(a.profile, 1);
    EXPECT_EQ(a.version, 3);
    EXPECT_EQ(a.LoadURL, QStringLiteral("http://127.0.0.1:8080/garden.png"));
    EXPECT_TRUE(a.loaded);
    EXPECT_EQ(a.itype, 1);
    // The second fixture record uses the earlier layout, which has no address, kind or loaded
    // flag. The reader has to fill these with empty, 0 and false.
    const TImageInfo& b = *cache.info[1];
    EXPECT_EQ(b.identifier, 300011);
    EXPECT_EQ(b.localName,
        QString::fromUtf8("Fl\xc3\xa4"
                          "che.jpg"));
    EXPECT_EQ(b.version, 2); // the earlier layout keeps the version where the marker goes
    EXPECT_TRUE(b.LoadURL.isEmpty());
    EXPECT_FALSE(b.loaded);
    EXPECT_EQ(b.itype, 0);
    EXPECT_FALSE(b.loading);
    // Written back, both are records of the current layout.
    const QByteArray again = cache.SaveToBytes();
    // After the first byte come identifier 7, the ten-byte name and profile 1, then one extra
    // value before version 3. That value is what tells the current layout from the earlier one.
    EXPECT_TRUE(again.startsWith(QByteArray::fromHex("01"
                                                     "0207"
                                                     "060a")
        + "garden.png"
        + QByteArray::fromHex("0201"
                              "02fe"
                              "0203")));
    TLocalImages other;
    other.LoadFromBytes(again);
    // Comparing bytes after a second round trip covers fields that the individual checks above do
    // not name.
    EXPECT_EQ(other.SaveToBytes(), again);
}

TEST_F(ImageCache, SaveLoadAndDamagedIndex)
{
    cache.info = list({image(1, 1, 1).release(), image(2, 1, 4).release()});
    cache.info[1]->loaded = true;
    cache.Save();
    TLocalImages back;
    // A second cache with only the account hook set is enough to load an index. It reads the same
    // `account` member, so both caches agree on the file.
    back.hooks.accountNr = [this] { return account; };
    back.Load();
    ASSERT_EQ(back.info.size(), 2u);
    EXPECT_TRUE(back.info[1]->loaded);
    EXPECT_EQ(back.info[1]->version, 4);

    // A cut index keeps what was read before the cut.
    const QByteArray values = cache.SaveToBytes();
    TLocalImages partial;
    // Dropping the last 3 bytes damages the second of two records. LoadFromBytes throws, yet the
    // first record has already been added and stays.
    EXPECT_THROW(partial.LoadFromBytes(values.left(values.size() - 3)), ZarvoReadError);
    EXPECT_EQ(partial.info.size(), 1u);
    ASSERT_TRUE(WriteTypedValueFile(cache.indexFile(account), values.left(values.size() - 3)));
    // Load meets the same damage but does not throw. It also replaces the list instead of
    // appending: `back` held 2 records and ends with 1.
    back.Load();
    EXPECT_EQ(back.info.size(), 1u);

    // The hook now yields 6, so Load looks for a file that does not exist and must empty the list,
    // or account 5's images would show up under account 6.
    account = 6; // no index file
    QFile::remove(cache.indexFile(6));
    back.Load();
    EXPECT_TRUE(back.info.empty());
}

TEST_F(ImageCache, MergeReplacesChangedImagesAndDropsOtherProfiles)
{
    // Cached: 7 in version 2 (loaded), 8 of another profile (loaded), 9 of this profile.
    cache.info = list({image(7, 1, 2).release(), image(8, 2, 1).release(), image(9, 1, 1).release()});
    QDir().mkpath(cache.imageFolder(account));
    // Storing 7 starts 8, and storing 8 starts 9. That leaves 9 marked as loading before the
    // merge, and `started` is cleared so that only requests made by the merge are counted.
    for (int i : {0, 1})
        cache.parseData(cache.info[size_t(i)]->identifier, png(4, 4));
    started.clear();
    // The paths are taken before the merge because it destroys the records they are computed from.
    const QString old7 = cache.imageFile(*cache.info[0]);
    const QString old8 = cache.imageFile(*cache.info[1]);
    ASSERT_TRUE(QFileInfo::exists(old7));
    ASSERT_TRUE(QFileInfo::exists(old8));

    // Walks through the three outcomes: 7 goes from version 2 to 3 and is replaced, 8 belongs to
    // profile 2 and is dropped with its file, and 10 is new. The list then runs 9, 7, 10, and one
    // download starts, so 10 has to wait.
    cache.processImageArray(list({image(7, 1, 3).release(), image(10, 1, 1).release()}));
    EXPECT_FALSE(QFileInfo::exists(old8));
    EXPECT_EQ(cache.findImageInfo(8), nullptr);
    ASSERT_NE(cache.findImageInfo(7), nullptr);
    EXPECT_EQ(cache.findImageInfo(7)->version, 3);
    EXPECT_FALSE(cache.findImageInfo(7)->loaded);
    EXPECT_NE(cache.findImageInfo(9), nullptr); // unused images of this profile stay
    EXPECT_NE(cache.findImageInfo(10), nullptr);
    // 9 was already started by the downloads above; 7 is re-added behind it and starts now.
    EXPECT_EQ(started, (std::vector<int> {7}));
    // A changed kind counts as a change too.
    TLocalImages fresh;
    // The copied hooks still point at this fixture, so `fresh` uses the same account and profile.
    // Its version stays at 1 and only the kind goes from 1 to 2, which shows that the version
    // alone does not decide.
    fresh.hooks = cache.hooks;
    fresh.info = list({image(11, 1, 1, 1).release()});
    fresh.processImageArray(list({image(11, 1, 1, 2).release()}));
    EXPECT_EQ(fresh.findImageInfo(11)->itype, 2);
}

TEST_F(ImageCache, DownloadChainOneAtATime)
{
    cache.info = list({image(1, 1, 1).release(), image(2, 1, 1).release(), image(3, 1, 1).release()});
    cache.tryLoadNextImage();
    EXPECT_EQ(started, (std::vector<int> {1}));
    cache.tryLoadNextImage(); // 1 is loading: the next one starts
    EXPECT_EQ(started, (std::vector<int> {1, 2}));
    // Finishing 1 clears its loading mark and starts the next waiting image. As 2 is already under
    // way, that is 3.
    cache.parseData(1, png(8, 8));
    EXPECT_TRUE(cache.findImageInfo(1)->loaded);
    EXPECT_FALSE(cache.findImageInfo(1)->loading);
    EXPECT_EQ(started, (std::vector<int> {1, 2, 3}));
    // An answer that cannot be decoded leaves 2 marked as loading. That mark keeps it from being
    // picked again, otherwise a server that sends error pages would be asked endlessly.
    cache.parseData(2, QByteArray("<html>Not found</html>"));
    EXPECT_FALSE(cache.findImageInfo(2)->loaded); // not a picture: not stored
    EXPECT_TRUE(cache.findImageInfo(2)->loading);
    EXPECT_FALSE(QFileInfo::exists(cache.imageFile(*cache.findImageInfo(2))));
    // By now 1 is loaded, 2 is still marked as loading and 3 has just finished, so there is
    // nothing left to start.
    cache.parseData(3, png(8, 8));
    cache.parseData(99, png(8, 8)); // unknown id: nothing stored, nothing started
    EXPECT_EQ(started.size(), 3u);
    EXPECT_EQ(cache.getImage(1, 1).size(), QSize(8, 8));
}

// An address needs the http or https scheme, in upper or lower case, and a host. A bare path or an
// address with an empty host is therefore refused.
TEST_F(ImageCache, OnlyWebAddressesAreFetched)
{
    const struct {
        const char* url;
        bool ok;
    } cases[] = {
        {"http://127.0.0.1/a.png", true},
        {"HTTPS://example.invalid/b.jpg", true},
        {"file:///etc/passwd", false},
        {"ftp://127.0.0.1/a.png", false},
        {"javascript:alert(1)", false},
        {"http:///nohost", false},
        {"/iphone/getImage.php", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsFetchableImageURL(QString::fromLatin1(c.url)), c.ok) << c.url;
    cache.info = list({image(1, 1, 1, 1, QStringLiteral("file:///etc/passwd")).release(),
        image(2, 1, 1, 1, QStringLiteral("http://127.0.0.1/x.png")).release()});
    // Image 1 has a file address and is passed over without reaching the hook, and the same call
    // goes on to 2 instead of ending the chain.
    cache.tryLoadNextImage();
    EXPECT_EQ(started, (std::vector<int> {2}));
}

TEST_F(ImageCache, AConfigurationStartsOnlySoManyDownloadsFromItsAddresses)
{
    // Each failed download starts the next: 3000 addresses would be 3000 requests.
    std::vector<std::unique_ptr<TImageInfo>> images;
    for (int i = 1; i <= 3000; ++i)
        images.push_back(image(i, 1, 1, 1, QStringLiteral("http://192.0.2.1/%1.png").arg(i)));
    images.push_back(image(5000, 1, 1)); // through the controller: not counted
    // No parseData call is made, so each image keeps its loading mark and the chain moves on to
    // the next one.
    answer = [&](TImageInfo*) { cache.tryLoadNextImage(); }; // every download fails at once
    cache.processImageArray(std::move(images));
    // The extra one is image 5000, which has no address. It comes last in the list, so addresses
    // beyond the limit must be skipped without stopping the search.
    EXPECT_EQ(int(started.size()), TLocalImages::kMaxAddressDownloads + 1);
    EXPECT_EQ(started.back(), 5000);
    // The next configuration has its own allowance.
    started.clear();
    cache.processImageArray(
        list({image(6000, 1, 1, 1, QStringLiteral("http://192.0.2.1/new.png")).release()}));
    // The chain keeps running through `answer`, so finding 6000 alone also shows that addresses
    // refused earlier are not tried again once the allowance is renewed.
    EXPECT_EQ(started, (std::vector<int> {6000}));
}

TEST_F(ImageCache, SynchronousAnswersDoNotRecurse)
{
    const QByteArray bytes = png(2, 2);
    for (int i = 1; i <= 50; ++i)
        cache.info.push_back(image(i, 1, 1));
    int depth = 0;
    int deepest = 0;
    // Here the answer arrives inside the request itself, and parseData asks for the next download
    // while the hook is still running. If that started at once, 50 images would nest 50 calls
    // deep; `depth` measures this nesting.
    answer = [&](TImageInfo* item) {
        deepest = std::max(deepest, ++depth);
        cache.parseData(item->identifier, bytes);
        --depth;
    };
    cache.tryLoadNextImage();
    EXPECT_EQ(started.size(), 50u);
    EXPECT_EQ(deepest, 1); // each answer returns before the next download starts
    for (const auto& i : cache.info)
        EXPECT_TRUE(i->loaded);
}

TEST_F(ImageCache, LookupsByKindAndDemoPictures)
{
    cache.info = list({image(7, 1, 1, 1).release(), image(8, 1, 1, 2).release()});
    cache.parseData(7, png(300, 150));
    EXPECT_FALSE(cache.getImage(7, 1).isNull());
    EXPECT_TRUE(cache.getImage(7, 2).isNull()); // stored as kind 1
    EXPECT_TRUE(cache.getImage(8, 2).isNull()); // no file
    EXPECT_TRUE(cache.getImage(42, 1).isNull());
    // With 999 as the first argument the second one names the cached image. The 300 by 150 picture
    // comes back as a 100 by 100 square, while 1000 with the same image id gives nothing.
    const QImage icon = cache.getIcon(999, 7, false);
    EXPECT_EQ(icon.size(), QSize(100, 100));
    EXPECT_TRUE(cache.getIcon(999, 0, false).isNull());
    EXPECT_TRUE(cache.getIcon(1000, 7, false).isNull());
    // Numbers are padded with zeros to three digits, so 5 becomes IM005 and 411 needs no padding.
    EXPECT_EQ(TLocalImages::iconName(5), QStringLiteral("IM005"));
    EXPECT_EQ(TLocalImages::iconName(411), QStringLiteral("IM411"));

    // Different ids may share one picture, such as 100010 and 21 for linen6. An id without a demo
    // picture gives an empty name.
    const std::pair<int, const char*> demos[] = {
        {100001, "krullenrechts"},
        {22, "krullenrechts"},
        {100005, "linen1"},
        {100010, "linen6"},
        {16, "linen4"},
        {21, "linen6"},
        {400019, "demo1_floorplan"},
        {300011, "demo1_icon_fp"},
        {400015, "demo1_kitchen"},
        {400016, "demo2_officefp"},
        {100011, ""},
        {7, ""},
    };
    for (auto [id, name] : demos)
        EXPECT_EQ(TLocalImages::demoPictureName(id), QString::fromLatin1(name)) << id;
    demo = true;
    // Image 7 is cached and was found above, but it has no demo name, so demo mode must answer
    // with a null picture.
    EXPECT_TRUE(cache.getImage(7, 1).isNull()); // demo ids only, whatever is cached
}

TEST_F(ImageCache, ProgramPicturesFromTheImagesFolder)
{
    const QString dir = ExeFolder() + QStringLiteral("Images/");
    // Remembers whether the folder was there, so that the cleanup at the end removes it only if
    // this test created it.
    const bool made = !QDir(dir).exists();
    QDir().mkpath(dir);
    // The process id keeps test runs side by side from using the same file name.
    const QString name = QStringLiteral("zzmodeltest%1").arg(QCoreApplication::applicationPid());
    {
        QFile f(dir + name + QStringLiteral(".png"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png(6, 3, QColor(10, 20, 30)));
    }
    {
        QFile f(dir + name + QStringLiteral(".broken"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    // Names match the files without regard to case (asked first, before anything is cached).
    EXPECT_EQ(TLocalImages::getResourceImage(name.toUpper()).size(), QSize(6, 3));
    EXPECT_EQ(TLocalImages::getResourceImage(name).size(), QSize(6, 3));
    EXPECT_TRUE(TLocalImages::getResourceImage(name + QStringLiteral(".broken")).isNull());
    EXPECT_TRUE(TLocalImages::getResourceImage(QStringLiteral("zzmodel-missing")).isNull());
    // Paths never leave the folder.
    EXPECT_TRUE(TLocalImages::getResourceImage(QStringLiteral("../Images/") + name).isNull());
    const QImage red = TLocalImages::imageNamedOfColor(name, 0xFFFF0000u);
    EXPECT_EQ(red.pixel(0, 0), 0xFFFF0000u);
    // Colour 0 means no recolouring, so the picture keeps its own 10, 20, 30.
    EXPECT_EQ(TLocalImages::imageNamedOfColor(name, 0).pixel(0, 0), qRgb(10, 20, 30));
    QFile::remove(dir + name + QStringLiteral(".png"));
    QFile::remove(dir + name + QStringLiteral(".broken"));
    if (made)
        QDir(dir).removeRecursively();
}

TEST(ImageHelpers, Recolouring)
{
    QImage b(3, 1, QImage::Format_ARGB32);
    b.setPixel(0, 0, qRgba(10, 20, 30, 200));
    b.setPixel(1, 0, qRgba(10, 20, 30, 201));
    b.setPixel(2, 0, qRgba(10, 20, 30, 0));
    QImage keep = b;
    // The soft form replaces red, green and blue but keeps each pixel's alpha, even where it is 0.
    TLocalImages::colorBitmapEx(keep, 0xFF112233u, false);
    EXPECT_EQ(keep.pixel(0, 0), qRgba(0x11, 0x22, 0x33, 200));
    EXPECT_EQ(keep.pixel(2, 0), qRgba(0x11, 0x22, 0x33, 0));
    QImage hard = b;
    // The hard form makes alpha all or nothing: 200 becomes 0 and 201 becomes 255. The 0x80 alpha
    // in the colour does not reach the result.
    TLocalImages::colorBitmapEx(hard, 0x80112233u, true);
    EXPECT_EQ(qAlpha(hard.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(hard.pixel(1, 0)), 255);
    EXPECT_EQ(qRed(hard.pixel(1, 0)), 0x11);
    QImage inv = b;
    TLocalImages::invertBitmap(inv);
    // Each colour channel becomes 255 minus its value, so 10, 20, 30 turns into 245, 235, 225,
    // while alpha 201 stays.
    EXPECT_EQ(inv.pixel(1, 0), qRgba(245, 235, 225, 201));
    QImage none;
    TLocalImages::colorBitmap(none, 0xFFFFFFFFu);
    TLocalImages::invertBitmap(none);
    EXPECT_TRUE(none.isNull());

    QImage wide(300, 150, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    // The result is square in both cases. A longer side of 300 is limited to 100, while 40 by 10
    // becomes 40 by 40 and is not enlarged to 100.
    EXPECT_EQ(TLocalImages::scaleBitmap(wide).size(), QSize(100, 100));
    QImage small(40, 10, QImage::Format_RGB32);
    small.fill(Qt::blue);
    EXPECT_EQ(TLocalImages::scaleBitmap(small).size(), QSize(40, 40));
    QImage copy = TLocalImages::copyBitmap(small);
    copy.setPixel(0, 0, qRgb(1, 2, 3));
    EXPECT_NE(small.pixel(0, 0), copy.pixel(0, 0));
    EXPECT_TRUE(TLocalImages::parseDataToBitmap("garbage").isNull());
}

// Detection works on a file path, so the pictures are written to disk first. A still picture and a
// missing file both count as not animated.
TEST(ImageHelpers, AnimatedGifDetection)
{
    const QString dir = AppDataFolder();
    const QString gif = dir + QStringLiteral("two.gif");
    const QString still = dir + QStringLiteral("one.png");
    ASSERT_TRUE(WriteFileAtomic(gif, twoFrameGif()));
    ASSERT_TRUE(WriteFileAtomic(still, png(2, 2)));
    EXPECT_TRUE(TLocalImages::isAnimatedGif(gif));
    EXPECT_FALSE(TLocalImages::isAnimatedGif(still));
    EXPECT_FALSE(TLocalImages::isAnimatedGif(dir + QStringLiteral("missing.gif")));
}

TEST_F(ImageCache, SwitchAccountImages)
{
    cache.info = list({image(1, 1, 1).release()});
    cache.parseData(1, png(2, 2)); // account 5: index and folder
    // The outcome depends on which account has files, so account 6 must start with neither index
    // nor folder.
    QFile::remove(cache.indexFile(6));
    QDir(cache.imageFolder(6)).removeRecursively();
    cache.switchAccountImages(5, 6);
    EXPECT_FALSE(QFileInfo::exists(cache.indexFile(5)));
    EXPECT_FALSE(QFileInfo::exists(cache.imageFolder(5)));
    EXPECT_TRUE(QFileInfo::exists(cache.indexFile(6)));
    EXPECT_TRUE(QFileInfo::exists(cache.imageFolder(6) + QStringLiteral("/p1i1.dat")));
    // The same arguments move the files back, because this time account 6 has them and account 5
    // does not. The call works as an exchange, not as a one-way move.
    cache.switchAccountImages(5, 6); // and back
    EXPECT_TRUE(QFileInfo::exists(cache.indexFile(5)));
    EXPECT_FALSE(QFileInfo::exists(cache.indexFile(6)));
    cache.ClearImagesOfAccount(5);
    EXPECT_FALSE(QFileInfo::exists(cache.indexFile(5)));
    EXPECT_TRUE(QFileInfo::exists(cache.imageFolder(5))); // the image files stay
}

// Pictures handed out are shared between callers: a recoloured, inverted or squared result must
// never carry one caller's change, or another colour, into what the next caller gets.
TEST(ImageHelpers, SharedPicturesKeepEveryCallersColour)
{
    QImage source(2, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgba(10, 20, 30, 255));
    source.setPixel(1, 0, qRgba(10, 20, 30, 0));
    // Copies of a QImage share their pixels until one of them is written to, so `held` and the
    // copies taken from it start out on the same data.
    const QImage held = source; // as the picture cache holds it: shared

    QImage red = held, blue = held, redAgain = held;
    TLocalImages::colorBitmap(red, 0xFFFF0000u);
    TLocalImages::colorBitmap(blue, 0xFF0000FFu);
    EXPECT_EQ(red.pixel(0, 0), qRgba(255, 0, 0, 255));
    EXPECT_EQ(blue.pixel(0, 0), qRgba(0, 0, 255, 255));
    EXPECT_EQ(source.pixel(0, 0), qRgba(10, 20, 30, 255));

    // One caller paints over its copy; the next one asking for red gets a clean red picture.
    red.setPixel(0, 0, qRgba(1, 2, 3, 255));
    TLocalImages::colorBitmap(redAgain, 0xFFFF0000u);
    EXPECT_EQ(redAgain.pixel(0, 0), qRgba(255, 0, 0, 255));
    EXPECT_EQ(qAlpha(redAgain.pixel(1, 0)), 0);

    // The hard-alpha form is a colour of its own.
    QImage hard = held;
    TLocalImages::colorBitmapEx(hard, 0xFFFF0000u, true);
    EXPECT_EQ(hard.pixel(0, 0), qRgba(255, 0, 0, 255));
    QImage soft = held;
    // Writing to `source` detaches it, so `soft` still has alpha 255. A result of 100 would mean
    // the tint had followed the wrong picture.
    source.setPixel(0, 0, qRgba(10, 20, 30, 100));
    TLocalImages::colorBitmapEx(soft, 0xFFFF0000u, false);
    EXPECT_EQ(soft.pixel(0, 0), qRgba(255, 0, 0, 255)); // from the picture it was handed

    // Inverting a shared picture leaves the others, and later tints, as they were.
    QImage inv = held;
    TLocalImages::invertBitmap(inv);
    EXPECT_EQ(inv.pixel(0, 0), qRgba(245, 235, 225, 255));
    QImage plain = held;
    TLocalImages::colorBitmap(plain, 0xFF00FF00u);
    EXPECT_EQ(plain.pixel(0, 0), qRgba(0, 255, 0, 255));
    EXPECT_EQ(held.pixel(0, 0), qRgba(10, 20, 30, 255));

    // A changed source gives a new result, not the one made from its earlier content.
    QImage changed = held;
    changed.setPixel(0, 0, qRgba(10, 20, 30, 50));
    QImage tinted = changed;
    // This copy shares its pixels with `tinted`, so its unchanged value proves that the tint
    // detached before writing.
    const QImage keepChanged = changed;
    TLocalImages::colorBitmap(tinted, 0xFFFF0000u);
    // Alpha 50 comes from the changed pixel. A result remembered from the earlier content would
    // show 255.
    EXPECT_EQ(qAlpha(tinted.pixel(0, 0)), 50);
    EXPECT_EQ(keepChanged.pixel(0, 0), qRgba(10, 20, 30, 50));
}

TEST_F(ImageCache, ReplacedImageFileIsReadAgain)
{
    cache.info = list({image(7, 1, 1, 1).release()});
    cache.parseData(7, png(4, 4, Qt::green));
    const QImage first = cache.getImage(7, 1);
    EXPECT_EQ(first.pixel(0, 0), QColor(Qt::green).rgba());
    // Repeating the lookup gives the cache a chance to answer from memory, which makes the
    // replacement below a real test of whether stale pictures are dropped.
    EXPECT_EQ(cache.getImage(7, 1).pixel(0, 0), QColor(Qt::green).rgba());
    cache.parseData(7, png(4, 4, Qt::red)); // a new version of the same image
    EXPECT_EQ(cache.getImage(7, 1).pixel(0, 0), QColor(Qt::red).rgba());
    EXPECT_EQ(first.pixel(0, 0), QColor(Qt::green).rgba()); // what was handed out stays
    const QImage squared = cache.getIcon(999, 7, false);
    EXPECT_EQ(squared.pixel(0, 0), QColor(Qt::red).rgba());
    cache.removeImage(cache.findImageInfo(7));
    // Removal has to forget the picture held in memory as well as the record, or this lookup could
    // still return the red one.
    EXPECT_TRUE(cache.getImage(7, 1).isNull());
}

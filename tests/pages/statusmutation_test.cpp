// Damaged pushed status and value replies fed to the photo page, its icons, the list page and
// the rules that read them: nothing may crash or hang, and the documented fallbacks hold.
#include "pages/frame.h"
#include "pages/layout.h"
#include "pages/listpage.h"
#include "pages/pagecell.h"
#include "pages/pagecontroller.h"
#include "pages/pageframework.h"
#include "pages/pages.h"
#include "pages/photoicon.h"
#include "pages/photopage.h"

#include "pages/pagestestkit.h"
#include "phototestkit.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

using namespace pagestest;

namespace {

class PhotoStatusMutation : public MivoFixture {
protected:
    Tree tree;
    TzarvoPageComponent* photo = nullptr;
    phototest::SourcePictures pictures;
    std::unique_ptr<TzarvoLayout> layout;
    QDateTime clock = QDateTime(QDate(2024, 5, 6), QTime(12, 0), Qt::LocalTime);

    void SetUp() override
    {
        MivoFixture::SetUp();
        InstallPageFramework();
        PageComponentHooks.now = [this] { return clock; };
        PageComponentHooks.getValueForGroup = [](const QString&, QObject*, int) {};
        PageComponentHooks.getPWRjson = [](QObject*, qint64) {};
        photo = tree.addPage(1, QStringLiteral("Ground floor"));
        photo->iex = 1;
        add("switch", "1/1/1", "pfgicon0=5-0-0,pfgicon1=6-0-0");
        add("dimmer", "1/1/2");
        add("dimmer", "1/1/2", "pbgicon=2");
        add("tempc", "3/1/1", "decimals=2,posx=100,posy=100");
        add("freevalue", "3/1/2", "units=*s;kWh,preunits=*e;,decimals=3,factor=0.001,shift=-1");
        add("freevalue", "3/1/2", "decimals=-7,factor=1e308,shift=-1e308");
        add("freevalue", "3/1/2", "decimals=2147483647,factor=nan");
        add("time", "4/1/1", "secs=0,US=1,24h=0");
        add("flextext", "4/1/2", "desc=Gate [x] *comma* now,kind=knx");
        add("flextext", "4/1/2", "desc=Gate: ");
        add("tempcontrol", "5/1/1", "ct=5/1/9,decimals=1");
        add("rgb", "", "RSt=6/1/1,GSt=6/1/2,BSt=6/1/3");
        add("rtc", "", "", "7");
        add("iconrow", "",
            "nroficons=2,icon0stat=8/1/1-eq-3-i,icon0icim=4-0-0,icon1stat=8/1/1-eq-2.5-f,"
            "icon1icim=5-0-0");
        add("pwrelement", "0");
        add("pwrelement", "12");
        add("ocppcharger", "7");
        add("albumcover", "4/1/2");
        add("weatherinfo", "4/1/2");
    }
    void TearDown() override
    {
        layout.reset();
        MivoFixture::TearDown();
    }
    void add(const char* type, const char* group, const char* extra = "", const char* value = "")
    {
        TzarvoPageComponent* c = Tree::addCell(photo, QString::fromLatin1(type), QStringLiteral("Icon"),
            QString::fromLatin1(group), QString::fromLatin1(extra), QString::fromLatin1(value));
        c->extraraw = c->extra;
    }
    TzarvoPhotoPage* show()
    {
        layout = std::make_unique<TzarvoLayout>(
            nullptr, TzarvoFrame::fromData(*pageFrame(10, 1)), tree.root.get());
        layout->resize(1000, 850);
        layout->show();
        TzarvoFrame* f = layout->frame ? layout->frame->getFrameById(10) : nullptr;
        TzarvoPages* s = f ? f->page : nullptr;
        TzarvoPhotoPage* p
            = s && s->top() ? qobject_cast<TzarvoPhotoPage*>(s->top()->photopage.data()) : nullptr;
        if (p) {
            p->now = [this] { return clock; };
            p->doLayout(nullptr);
        }
        return p;
    }
};

} // namespace

TEST_F(PhotoStatusMutation, DimmerLevelsOutOfRangeDrawAsFullOrNone)
{
    TzarvoPhotoPage* p = show();
    ASSERT_NE(p, nullptr);
    // The bar of the plain background and the arc of the round one.
    std::vector<TzarvoPhotoIcon*> dimmers;
    for (TzarvoPhotoIcon* i : p->icons)
        if (i->spec.cType == QLatin1String("dimmer"))
            dimmers.push_back(i);
    ASSERT_EQ(dimmers.size(), 2u);
    auto shown = [&](const char* v) {
        p->processStatusString(QStringLiteral("1/1/2"), QString::fromLatin1(v), 0);
        std::vector<QImage> out;
        for (TzarvoPhotoIcon* i : dimmers)
            out.push_back(i->grab().toImage());
        return out;
    };
    const std::vector<QImage> full = shown("100");
    const std::vector<QImage> off = shown("0");
    const struct {
        const char* value;
        const std::vector<QImage>& expected;
    } cases[] = {{"101", full}, {"1000", full}, {"2147483647", full}, {"-1", off}, {"-2147483648", off}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const std::vector<QImage> got = shown(c.value);
        for (size_t k = 0; k < got.size(); ++k)
            EXPECT_TRUE(got[k] == c.expected[k]) << "dimmer " << k;
    }
}

#pragma once
// The real main window connected over loopback to the showcase device, the configuration loaded
// from it: the fixture of the tests that drive the showcase pages in the program.
#include "app/mainform.h"
#include "app/menus.h"
#include "base/modulestate.h"
#include "cells/cellclasses.h"
#include "cells/cellpopup.h"
#include "controller/mivo.h"
#include "link/connector.h"
#include "link/linkservices.h"
#include "link/settings.h"
#include "media/camerastreams.h"
#include "media/mediacells.h"
#include "model/pagecomponent.h"
#include "pages/layout.h"
#include "pages/pagecontroller.h"
#include "pages/pageframework.h"
#include "pages/pages.h"
#include "pages/scrollboxfix.h"
#include "support/programwindow.h"
#include "support/showcase.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

// The account as the only one, the window shown at 1000x800, the connection started.
inline void ConnectWith(std::unique_ptr<TzarvoSettings> account, TMainForm& form)
{
    TMivo& m = *form.controller();
    m.editAccountList().clear();
    m.editAccountList().push_back(std::move(account));
    m.setAccountNr(0);
    form.resize(1000, 800);
    form.show();
    m.Reconnect();
}

// The shown cell of that kind on the status group, if any.
template <typename Cell> Cell* visibleCell(QWidget* root, const QString& group)
{
    for (Cell* c : root->findChildren<Cell*>())
        if (c->pagecomponent && c->pagecomponent->statusGroup() == group && c->isVisible())
            return c;
    return nullptr;
}

template <typename Base = ::testing::Test> class TShowcaseProgram : public Base {
protected:
    explicit TShowcaseProgram(const QHash<QString, QString>& vars = {})
        : device(vars)
    {
    }

    TShowcaseDevice device;
    std::unique_ptr<TMainForm> form;

    // The user's own choices in the account, before the program connects.
    virtual void tuneAccount(TzarvoSettings&) { }

    void SetUp() override
    {
        InstallLinkServices(TLinkConfig());
        form = MakeProgramWindow(QSize(1280, 900), {}, {}, nullptr, nullptr, ProgramPageParts());
        auto account = device.account();
        tuneAccount(*account);
        ConnectWith(std::move(account), *form);
    }
    void TearDown() override
    {
        if (form)
            form->controller()->Disconnect();
        form.reset();
    }
    // Connected, the device's configuration loaded and its pages built.
    void load()
    {
        ASSERT_TRUE(testutil::waitUntil([&] { return form->controller()->connected; }, 15000));
        form->parts()->menus()->ReloadProfileMenuClick();
        ASSERT_TRUE(testutil::waitUntil(
            [&] {
                return form->controller()->currentAccount()->MD5 == ShowcaseChecksum(device.profileXML());
            },
            30000));
        ASSERT_TRUE(
            testutil::waitUntil([&] { return form->controller()->currentLayout() != nullptr; }, 10000));
    }
    bool sliding() const
    {
        for (auto* s : form->findChildren<TzarvoPages*>())
            if (s->animating)
                return true;
        return false;
    }
    // Goes to a page once no slide runs (a push during a slide is dropped) and waits until the
    // page is on top and taps count again.
    void gotoPage(int nr)
    {
        ASSERT_TRUE(form->controller()->currentLayout());
        ASSERT_TRUE(testutil::waitUntil([&] { return !sliding(); }, 5000));
        form->controller()->currentLayout()->GotoPageNr(nr);
        ASSERT_TRUE(testutil::waitUntil(
            [&] {
                for (auto* c : form->findChildren<TzarvoPageController*>())
                    if (c->pc && c->pc->nodeValue() == QString::number(nr) && c->isVis())
                        return !sliding();
                return false;
            },
            5000));
        ASSERT_TRUE(
            testutil::waitUntil([this] { return !form->pageUI().scrollGuard().scrolledRecently(); }, 5000));
    }
};

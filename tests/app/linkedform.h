#pragma once
// The main window with its controller object on the real link, its one account ("home") on a
// controller on loopback; nothing connects until asked (Reconnect).
#include "controller/mivo.h"
#include "link/settings.h"
#include "support/programwindow.h"
#include "support/testcontroller.h"

#include <memory>

struct LinkedForm {
    std::unique_ptr<TMainForm> form;
    TMivo* mivo = nullptr;

    // linkConfig: what the controller object and its connector go by.
    explicit LinkedForm(const TestController& ctl, const TLinkConfig& linkConfig = {})
    {
        form = MakeProgramWindow(QSize(1920, 1080), {}, {}, nullptr, nullptr, {}, linkConfig);
        mivo = form->controller();
        auto acc = std::make_unique<TzarvoSettings>();
        acc->Accountname = QStringLiteral("home");
        acc->setLocal(QStringLiteral("127.0.0.1:%1").arg(ctl.port()));
        acc->Username = QStringLiteral("user");
        acc->Password = QStringLiteral("secret1");
        acc->appcert = ctl.fingerprint();
        mivo->editAccountList().clear();
        mivo->editAccountList().push_back(std::move(acc));
        mivo->setAccountNr(0);
        // The connector named the account the window started with, which is gone now.
        mivo->zarvoConnector->settings = mivo->currentAccount();
    }
};

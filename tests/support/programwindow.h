#pragma once
// The main window as the program makes it, for the tests that drive the whole program: its
// controller object on the real connector (or on connectors a test makes). It reads the settings
// file as the program does; the test main empties the per-user folder before every test.
#include "app/mainform.h"
#include "controller/mivo.h"
#include "link/connector.h"

#include <QSize>

#include <memory>
#include <optional>

// screen: the screen the window opens on (empty: the platform's). controllerDialogs: where the
// controller object shows its warnings and questions (none: the window's own dialogs). desktop:
// the desktop's services, dialogs: the dialogs the program's objects are handed (none: the
// window's own). pageParts: what its pages are built with (none: empty page interfaces).
// linkConfig: what the controller object and the real connector go by.
inline MainFormOptions ProgramOptions(QSize screen = QSize(1280, 900), ConnectorFactory connectors = {},
    std::optional<TzarvoDialogServices> controllerDialogs = {}, IzarvoDesktop* desktop = nullptr,
    IzarvoDialogs* dialogs = nullptr, TPagePartsFiller pageParts = {}, const TLinkConfig& linkConfig = {})
{
    if (!connectors)
        connectors = [linkConfig](QObject*) { return std::make_unique<TzarvoConnector>(linkConfig); };
    MainFormOptions o;
    o.screenSize = screen;
    o.quit = [] {};
    o.desktop = desktop;
    o.dialogs = dialogs;
    o.linkConfig = linkConfig;
    o.makeController = [connectors, controllerDialogs, linkConfig](QObject* owner,
                           const TzarvoDialogServices& ui, TzarvoLanguages& words, TzarvoTheme& theme) {
        return std::make_unique<TMivo>(
            owner, controllerDialogs.value_or(ui), words, linkConfig, theme, connectors);
    };
    o.pageParts = std::move(pageParts);
    return o;
}

// The main window alone, made with ProgramOptions.
inline std::unique_ptr<TMainForm> MakeProgramWindow(QSize screen = QSize(1280, 900),
    ConnectorFactory connectors = {}, std::optional<TzarvoDialogServices> controllerDialogs = {},
    IzarvoDesktop* desktop = nullptr, IzarvoDialogs* dialogs = nullptr, TPagePartsFiller pageParts = {},
    const TLinkConfig& linkConfig = {})
{
    return std::make_unique<TMainForm>(ProgramOptions(screen, std::move(connectors), controllerDialogs,
        desktop, dialogs, std::move(pageParts), linkConfig));
}

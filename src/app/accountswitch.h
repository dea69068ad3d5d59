#pragma once
// Switching the whole client between the user's accounts and the three built-in
// demonstrations, and linking the user's Sonos account to the controller through the maker's
// account portal in the system browser.
#include "base/dialogs.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class TDialogLayer;
class TLocalImages;
class TMivo;
class TzarvoDesign;

constexpr int kDemoCount = 3;

// The built-in demo configuration: "Demo" + number + language code.
QString DemoResourceName(int demo, const QString& lang);
// The design a demo starts in: type and colour scheme.
struct DemoDesign {
    int type = 0;
    int scheme = 0;
};
DemoDesign DemoDesignFor(int demo);

// The token of an access-token reply: its second line without CR or LF; nullopt for an error
// reply, a reply of one line or an empty token.
std::optional<QString> SonosTokenFromReply(const QString& reply);
// The portal address that links the account: base + "webapi.php?type=31&token=" + token +
// "&lang=" + lang; nullopt when the base is no http or https address.
std::optional<QUrl> SonosPortalAddress(const QString& base, const QString& token, const QString& lang);

class TAccountSwitch : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // Built-in resources by name (default: the program's own).
        std::function<std::optional<QByteArray>(const QString& name)> resource;
        // The design without saving (default: the design's setDesign).
        std::function<void(int type, int scheme, bool autoDark)> setDesign;
    };

    // controller: the main window's controller object; desktop: where the player account's link
    // opens; images: the main window's image cache (none: no images are loaded); design: the look an
    // account's design is set in.
    TAccountSwitch(TMivo& controller, TDialogLayer* dialogs, IzarvoDesktop& desktop,
        const TzarvoLanguages& words, TLocalImages* images, TzarvoDesign& design, Hooks hooks = {});
    ~TAccountSwitch() override;
    // Tests replace single hooks.
    Hooks& hooks() { return hooks_; }

    // The menus follow a switch: the demo items, the alert-log item, the enabling.
    std::function<void()> onMenusChanged;
    std::function<void(bool)> onAlertLogEnabled;
    std::function<void()> onUpdateMenu;
    std::function<void()> onSetFocus;

    void GotoAccount(int i) { GotoAccountEx1(i, false); }
    // Account i (0 or more), or demo -i (below 0).
    void GotoAccountEx1(int i, bool donotdisplay);
    void resetVisEnToAppOpen();

    void SonosAuthMenuClick();
    void SonosAuthTokenSucces(const QString& tok);
    void SonosAuthTokenFailed(int ec);
    int loadtokenID = 0;

private:
    TMivo* mivo() const;
    // The demo's configuration text when it parses into pages; nullopt otherwise.
    std::optional<QByteArray> demoConfiguration(int demo, const QString& lang) const;
    void startDemo(int demo);
    void sonosError(const QString& key);

    TMivo& controller_;
    TDialogLayer* dialogs_;
    IzarvoDesktop& desktop_;
    const TzarvoLanguages& words_;
    TLocalImages* images_;
    Hooks hooks_;
};

/*
 * Moves the controller between real accounts and demos, and turns an access-token reply into a
 * portal link opened on the desktop. A switch first settles that its target is usable, then
 * cancels delayed work and running HTTP calls, and after that changes the demo number, design and
 * layout. Account numbers start at 0 and negative numbers select demos, so one entry point serves
 * both. The token path shares loadtokenID: the click stores the waiting popup's id there, and the
 * success and failure handlers close that popup before showing anything else.
 */
#include "app/accountswitch.h"

#include "app/dialoglayer.h"
#include "base/builtin.h"
#include "base/delayedtask.h"
#include "base/folders.h"
#include "base/languages.h"
#include "base/localimages.h"
#include "base/log.h"
#include "base/modulestate.h"
#include "controller/mivo.h"
#include "controller/profileparser.h"
#include "link/linkconfig.h"
#include "link/settings.h"
#include "pages/design.h"

#include <QStringList>

namespace {

QString ls(const TzarvoLanguages& words, const char* key)
{
    return words.text(QString::fromLatin1(key));
}

} // namespace

// Demo 2 in English gives "Demo2en".
QString DemoResourceName(int demo, const QString& lang)
{
    return QStringLiteral("Demo%1").arg(demo) + lang;
}

// Demo 3 takes the default branch, as does a number outside the range; startDemo rejects the
// latter before it asks for a design.
DemoDesign DemoDesignFor(int demo)
{
    switch (demo) {
    case 1:
        return {1, 4};
    case 2:
        return {1, 1};
    default:
        return {0, 0};
    }
}

std::optional<QString> SonosTokenFromReply(const QString& reply)
{
    if (reply.contains(QLatin1String("Invalid request")) || reply.contains(QLatin1String("No access")))
        return std::nullopt;
    // A reply "OK", CR LF, "abc", CR LF splits into "OK\r", "abc\r" and an empty string; the
    // second entry without its CR gives the token "abc".
    const QStringList lines = reply.split(QLatin1Char('\n'));
    if (lines.size() < 2)
        return std::nullopt;
    QString token = lines[1];
    token.remove(QLatin1Char('\r'));
    token.remove(QLatin1Char('\n'));
    if (token.isEmpty())
        return std::nullopt;
    return token;
}

std::optional<QUrl> SonosPortalAddress(const QString& base, const QString& token, const QString& lang)
{
    QString b = base.trimmed();
    if (b.isEmpty())
        return std::nullopt;
    // The slash is added when absent, so the script name is not glued to the last part of the base
    // path.
    if (!b.endsWith(QLatin1Char('/')))
        b += QLatin1Char('/');
    // Percent-encoding keeps characters of the token from being read as query syntax: "a+b&c"
    // becomes "a%2Bb%26c". The encoded bytes are plain ASCII, so fromLatin1 loses nothing.
    const QString text = b + QStringLiteral("webapi.php?type=31&token=")
        + QString::fromLatin1(QUrl::toPercentEncoding(token)) + QStringLiteral("&lang=")
        + QString::fromLatin1(QUrl::toPercentEncoding(lang));
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return url;
}

TAccountSwitch::TAccountSwitch(TMivo& controller, TDialogLayer* dialogs, IzarvoDesktop& desktop,
    const TzarvoLanguages& words, TLocalImages* images, TzarvoDesign& design, Hooks hooks)
    : controller_(controller)
    , dialogs_(dialogs)
    , desktop_(desktop)
    , words_(words)
    , images_(images)
    , hooks_(std::move(hooks))
{
    if (!hooks_.resource)
        hooks_.resource = [](const QString& name) { return BuiltinResource(name); };
    // The lambda holds the design by reference, so the design must outlive this object when the
    // default hook is in use. A hook given by the caller is kept.
    if (!hooks_.setDesign)
        hooks_.setDesign = [&design](int type, int scheme, bool autoDark) {
            design.setDesign(type, scheme, autoDark, nullptr);
        };
}

TAccountSwitch::~TAccountSwitch() = default;

TMivo* TAccountSwitch::mivo() const
{
    return &controller_;
}

std::optional<QByteArray> TAccountSwitch::demoConfiguration(int demo, const QString& lang) const
{
    // Without a table in the controller's language the demo runs in English.
    std::optional<QByteArray> text = hooks_.resource(DemoResourceName(demo, lang));
    // The fallback covers a missing resource, not one that is found but fails to parse.
    if (!text && lang != QLatin1String("en"))
        text = hooks_.resource(DemoResourceName(demo, QStringLiteral("en")));
    if (!text)
        return std::nullopt;
    TProfileParseOptions options;
    options.demo = demo;
    // A trial parse whose result is dropped: the raw text is returned, and startDemo hands it to
    // the controller to be parsed again.
    const TProfileParseResult r = parseProfileXML(*text, options);
    if (!r.complete())
        return std::nullopt;
    return text;
}

void TAccountSwitch::GotoAccountEx1(int i, bool donotdisplay)
{
    TMivo* m = mivo();
    if (!m)
        return;
    // 1.
    if (i == m->accountNr() && m->demo == 0)
        return;
    // Account 0 is a real account, so demos begin at -1; for example, -2 starts demo 2.
    if (i < 0) {
        startDemo(-i);
        return;
    }
    const int count = m->accountCount();
    // Read before demo is reset to 0 below; the layout clean-up further down still needs the old
    // answer.
    const bool wasDemo = m->demo != 0;
    if (i >= count) {
        // An account number from outside: no such account. Leaving a demo still brings the
        // current account back, so the demo's pages never talk to its controller.
        Log(QStringLiteral("Main.GotoAccount: no account %1").arg(i));
        if (!wasDemo)
            return;
        // With three accounts and a current number of 5 this gives 2; with an empty list it gives
        // 0, as qMax keeps the upper bound from dropping below the lower one.
        i = qBound(0, m->accountNr(), qMax(0, count - 1));
    }
    // 2.
    CancelAllDelayed();
    m->cancelAllHTTPcalls();
    // 4.1
    m->demo = 0;
    // The callback is copied before the call, so a handler that replaces the member does not
    // destroy the function it is running in.
    if (auto menus = onMenusChanged)
        menus();
    if (auto alertLog = onAlertLogEnabled)
        alertLog(true);
    // The demo's cells go at once: their groups belong to the demo device only.
    if (wasDemo)
        m->deleteLayout();
    // 4.2
    m->setAccountNr(i);
    // There may be no current account, for instance with an empty list; the design then stays as
    // it is.
    if (TzarvoSettings* acc = m->currentAccount())
        hooks_.setDesign(acc->designType, acc->designColorScheme, acc->autoDarkMode);
    // The old popup is closed before loadingID is overwritten, since its id would be lost
    // afterwards.
    dialogs_->closePopup(dialogs_->loadingID);
    m->Reconnect();
    dialogs_->loadingID = dialogs_->showPopupEx(ls(words_, "Loading . . ."), QString(), QString(), QString(),
        QString(), nullptr, nullptr, false, QString());
    m->setActive(true);
    TLocalImages* images = images_;
    if (images)
        images->Load();
    // 4.3; with donotdisplay the caller loads the layout.
    if (donotdisplay)
        return;
    // Not reached with donotdisplay: that return leaves the loading popup open and also skips the
    // focus and the menu update.
    if (images)
        images->tryLoadNextImage();
    m->loadLayout();
    dialogs_->HideLoadingForm();
    if (auto focus = onSetFocus)
        focus();
    resetVisEnToAppOpen();
    if (auto update = onUpdateMenu)
        update();
}

// The number and the configuration are checked before anything changes, so a refused demo leaves
// the present account or demo running.
void TAccountSwitch::startDemo(int demo)
{
    TMivo* m = mivo();
    if (demo < 1 || demo > kDemoCount) {
        Log(QStringLiteral("Main.GotoAccount: no demo %1").arg(demo));
        return;
    }
    // Demo mode starts only with a configuration that gives pages.
    const std::optional<QByteArray> text = demoConfiguration(demo, m->appSettings().Lang);
    if (!text) {
        Log(QStringLiteral("Main.GotoAccount: demo %1 has no configuration").arg(demo));
        return;
    }
    // 2.
    CancelAllDelayed();
    m->cancelAllHTTPcalls();
    // 3.1
    const DemoDesign design = DemoDesignFor(demo);
    hooks_.setDesign(design.type, design.scheme, false);
    // 3.2
    m->demo = demo;
    if (auto menus = onMenusChanged)
        menus();
    if (auto alertLog = onAlertLogEnabled)
        alertLog(false);
    // 3.3
    m->parseProfileXML(QString::fromUtf8(*text));
    if (auto update = onUpdateMenu)
        update();
}

void TAccountSwitch::resetVisEnToAppOpen()
{
    if (TMivo* m = mivo())
        m->resetVisEnToAppOpen();
}

void TAccountSwitch::SonosAuthMenuClick()
{
    TMivo* m = mivo();
    if (!m)
        return;
    dialogs_->popupOK(ls(words_, "Link your Sonos account"), ls(words_, "One moment please..."));
    // Stored before the request goes out, so that a handler called at once finds the right popup
    // to close.
    loadtokenID = dialogs_->lastOKPopupID;
    m->getAccessToken(this, QStringLiteral("4"), 1);
}

void TAccountSwitch::sonosError(const QString& key)
{
    dialogs_->popupOK(ls(words_, "Link your Sonos account"), words_.text(key));
}

void TAccountSwitch::SonosAuthTokenSucces(const QString& tok)
{
    dialogs_->closePopup(loadtokenID);
    const QString error = QStringLiteral("Error occured when retrieving access token.");
    // Both refusals are tested here although SonosTokenFromReply rejects them too: it answers
    // nullopt for either, and the user gets a separate message for missing access.
    if (tok.contains(QLatin1String("Invalid request"))) {
        sonosError(error);
        return;
    }
    if (tok.contains(QLatin1String("No access"))) {
        sonosError(QStringLiteral("You do not have access for this action"));
        return;
    }
    const std::optional<QString> token = SonosTokenFromReply(tok);
    // A missing token and an unusable portal base both end as an empty url, and so in the same
    // error message.
    const std::optional<QUrl> url = token
        ? SonosPortalAddress(controller_.linkConfig().accountPortalBase, *token, words_.currentCode())
        : std::nullopt;
    if (!url) {
        sonosError(error);
        return;
    }
    OpenLink(desktop_, url->toString(QUrl::FullyEncoded));
}

void TAccountSwitch::SonosAuthTokenFailed(int)
{
    dialogs_->closePopup(loadtokenID);
    sonosError(QStringLiteral("Error occured when retrieving access token."));
}

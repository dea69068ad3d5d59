/*
 * Turns the option text of a cell into a TSendValueOptions and picks one action for a tap from it.
 * ParseSendValueOptions cuts the type off the front and reads the named options behind it;
 * unusable numbers become empty or 0 there, so SendValueActionFor can test plain values. Both work
 * from their arguments alone and keep no state. The order of the tests in SendValueActionFor is
 * the priority between options that are set together.
 */
#include "cells/sendvaluerules.h"

#include "base/text.h"

#include <algorithm>

namespace {

// A missing key and a value that is no whole number both give nullopt, so callers need just one
// fallback: "12" gives 12, "1.5" gives nothing.
std::optional<int> wholeNumber(const QString& text, const QString& key)
{
    bool found = false;
    const QString v = GetExtraValue(text, key, &found);
    if (!found)
        return std::nullopt;
    bool ok = false;
    const int n = v.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

bool present(const QString& text, const QString& key)
{
    bool found = false;
    GetExtraValue(text, key, &found);
    return found;
}

} // namespace

double ClampPulseSeconds(double s)
{
    // The negated test also turns NaN into 0, which std::clamp would let through. Above zero, 0.01
    // becomes 0.05 and 7200 becomes 3600.
    if (!(s > 0))
        return 0;
    return std::clamp(s, 0.05, 3600.0);
}

TSendValueOptions ParseSendValueOptions(const QString& extra)
{
    TSendValueOptions o;
    if (extra.size() < 6) {
        o.eis = extra;
        o.typeOnly = true;
        return o;
    }
    o.eis = extra.left(5);
    const QString rest = extra.mid(5);
    o.iconId = std::max(0, wholeNumber(rest, QStringLiteral("IconID")).value_or(0));
    o.iconInverted = present(rest, QStringLiteral("IInv"));
    // "IM012" gives picture 12; "IM000" and "IMabc" leave iconNr at 0, which hasIcon counts as no
    // picture.
    if (rest.startsWith(QLatin1String("IM")) && rest.size() >= 5) {
        bool ok = false;
        const int n = rest.mid(2, 3).toInt(&ok);
        if (ok && n > 0)
            o.iconNr = n;
    }
    o.iconLeft = rest.contains(QLatin1String("left"));
    o.confirm = present(rest, QStringLiteral("confirm"));
    o.stopdemo = present(extra, QStringLiteral("stopdemo"));
    o.gotoAccount = wholeNumber(rest, QStringLiteral("gotoAccount"));
    o.gotoMenu = wholeNumber(rest, QStringLiteral("gotoMenu"));
    o.puls = present(rest, QStringLiteral("puls"));
    o.pulsMin = ClampPulseSeconds(ParseFloat(GetExtraValue(rest, QStringLiteral("pulsMin"))));
    o.pulsMax = ClampPulseSeconds(ParseFloat(GetExtraValue(rest, QStringLiteral("pulsMax"))));
    bool found = false;
    const QString up = GetExtraValue(rest, QStringLiteral("upValue"), &found);
    if (found)
        o.upValue = up;
    o.upGroup = GetExtraValue(rest, QStringLiteral("upGroup"));
    o.upEIS = GetExtraValue(rest, QStringLiteral("upEIS"));
    const QString url = GetExtraValue(rest, QStringLiteral("url"), &found);
    if (found)
        o.url = HexToUTF8String(url);
    o.sceneId = std::max(0, wholeNumber(rest, QStringLiteral("sceneID")).value_or(0));
    o.scenelearn = GetExtraValue(rest, QStringLiteral("scenelearn")) == QLatin1String("1");
    return o;
}

bool IsAccountOrDemo(int i, int accountCount)
{
    return (i >= 0 && i < accountCount) || (i >= -3 && i <= -1);
}

TSendValueAction SendValueActionFor(const TSendValueOptions& o, bool longPush, int accountCount, bool hasNode)
{
    if (o.stopdemo)
        return TSendValueAction::LeaveDemo;
    if (!o.url.isEmpty())
        return TSendValueAction::OpenLink;
    // A negative menu number falls through to the account test, while an account number out of
    // range ends there with None and never reaches the scene or value rules.
    if (o.gotoMenu && *o.gotoMenu >= 0)
        return TSendValueAction::OpenMenu;
    if (o.gotoAccount) // any other number is ignored
        return IsAccountOrDemo(*o.gotoAccount, accountCount) ? TSendValueAction::SwitchAccount
                                                             : TSendValueAction::None;
    if (o.puls)
        return TSendValueAction::None;
    if (o.sceneId > 0)
        return o.scenelearn && longPush ? TSendValueAction::LearnScene : TSendValueAction::ActivateScene;
    return hasNode ? TSendValueAction::SendValue : TSendValueAction::None;
}

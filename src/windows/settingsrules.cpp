/*
 * Makes the decisions behind the settings window as functions that keep no state between calls and
 * touch no control. An account check runs through several of them: CheckPathsFor picks the paths,
 * CheckResultForStatus grades each status, FinalCheckTexts waits for both grades, and DiagnosisFor
 * chooses the follow-up that DiagnosisText words. CheckFailureFor and CheckFailureKey turn a
 * failed path into a reason in the same two steps. For the looks, SettingsPalette picks colours by
 * design and scheme, and WindowStyleSheet writes them into rules below a given root selector. The
 * others read and write addresses, profile lists, slider positions and PIN entries.
 */
#include "windows/settingsrules.h"

#include "base/colors.h"
#include "base/languages.h"

#include <QColor>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

TAddressInput ParseAddressInput(const QString& text)
{
    TAddressInput in;
    const QString t = text.trimmed();
    // A host with a port has one colon, so a second colon or a leading bracket marks IPv6:
    // "fe80::1" and "[::1]:80" both end here, with host left unset.
    if (t.startsWith(QLatin1Char('[')) || t.count(QLatin1Char(':')) > 1) {
        in.fault = TAddressInput::Fault::IPv6;
        return in;
    }
    const qsizetype colon = t.indexOf(QLatin1Char(':'));
    // Without a colon the standard port is set explicitly, so deleting ":8080" from the field
    // moves the account back to the standard port. That differs from "host:", which sets no port
    // at all.
    if (colon < 0) {
        in.host = t;
        in.port = kStandardControllerPort;
        return in;
    }
    in.host = t.left(colon).trimmed();
    bool ok = false;
    // Read as 64 bits so that a number too large for int, such as 5000000000, still parses and is
    // reported as out of range instead of passing for text that is no number.
    const qlonglong port = t.mid(colon + 1).trimmed().toLongLong(&ok);
    if (!ok)
        return in; // the account keeps its port
    // The host is already filled in when this fault is set, so a caller has to look at fault
    // before it uses the host.
    if (port < 1 || port > 65535) {
        in.fault = TAddressInput::Fault::PortRange;
        return in;
    }
    in.port = int(port);
    return in;
}

// The counterpart of ParseAddressInput: the standard port is left out here and added again there,
// so a plain host survives the round trip.
QString AddressText(const QString& host, int port)
{
    if (port == kStandardControllerPort)
        return host;
    return host + QLatin1Char(':') + QString::number(port);
}

QString AddressFaultText(const TzarvoLanguages& words, TAddressInput::Fault fault)
{
    switch (fault) {
    case TAddressInput::Fault::IPv6:
        return words.text(
            QStringLiteral("IPv6 addresses are not supported, use an IPv4 address or a host name."));
    case TAddressInput::Fault::PortRange:
        return words.text(QStringLiteral("The port must be a number from 1 to 65535."));
    case TAddressInput::Fault::None:
        break;
    }
    // An empty text means that there is no fault to show.
    return {};
}

bool PasswordLongEnough(const QString& password)
{
    // Six characters are the least that pass; nothing is trimmed, so blanks count too.
    return password.size() > 5;
}

QString AccountRowText(const TzarvoAccountRecord& r)
{
    if (!r.Accountname.isEmpty())
        return r.Accountname;
    // An unnamed account shows as "user - local host" here, while AppliedRowText builds "remote
    // host - user"; the two are not interchangeable.
    return r.Username + QStringLiteral(" - ") + r.LocalHost;
}

QString AppliedRowText(const TzarvoAccountRecord& r)
{
    if (!r.Accountname.isEmpty())
        return r.Accountname;
    return r.RemoteHost + QStringLiteral(" - ") + r.Username;
}

// Expects one profile per line, as a number, a blank and the name. Lines that do not fit are
// skipped without ending the list.
QList<TzarvoProfileItem> ParseProfileList(const QString& text)
{
    QList<TzarvoProfileItem> out;
    qsizetype start = 0;
    // The limit counts accepted profiles, so skipped lines use up none of it.
    while (start < text.size() && out.size() < kMaxProfiles) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        // A last line without its line feed still counts.
        if (end < 0)
            end = text.size();
        QStringView line = QStringView(text).mid(start, end - start);
        start = end + 1;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Only the first blank separates: "7 Living room" gives id 7 and the name "Living room". A
        // position of 0 or -1 means no number in front or no blank at all, which also covers empty
        // lines.
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        if (blank <= 0)
            continue;
        bool ok = false;
        const int id = line.left(blank).toInt(&ok);
        if (!ok)
            continue;
        out.push_back({id, ProfileRowText(line.mid(blank + 1).toString())});
    }
    return out;
}

QString ProfileRowText(const QString& name)
{
    QString s = name;
    // U+1F4C1 takes two UTF-16 units, so it has to be replaced as a string; a single QChar could
    // not hold it.
    s.replace(QStringLiteral("\U0001F4C1"), QStringLiteral("\u2630"));
    return s;
}

float ScaleForSliderPosition(int position)
{
    static constexpr std::array<float, 10> kScales {
        0.5f, 0.6f, 0.8f, 1.0f, 1.2f, 1.5f, 2.0f, 2.5f, 3.0f, 4.0f};
    // Position 3 is the unscaled 1.0; positions outside 0 to 9 take the nearest end, so the index
    // stays inside the table.
    return kScales[size_t(std::clamp(position, 0, 9))];
}

int SliderPositionForScale(float s)
{
    // First match of open intervals around each step: every step maps to its own position.
    struct Band {
        float low, high;
        int position;
    };
    static constexpr std::array<Band, 8> kBands {{
        {0.5f, 0.7f, 1},
        {0.6f, 1.0f, 2},
        {0.8f, 1.2f, 3},
        {1.0f, 1.5f, 4},
        {1.2f, 2.0f, 5},
        {1.5f, 2.5f, 6},
        {2.0f, 3.0f, 7},
        {2.5f, 4.0f, 8},
    }};
    // The bounds are exclusive and the bands overlap, so their order matters: 0.8 fails the first
    // band and matches the second, giving 2, while 1.1 lies in both the third and the fourth and
    // takes the earlier, 3.
    for (const Band& b : kBands)
        if (s > b.low && s < b.high)
            return b.position;
    // What matches no band is 0.5 and below or 4.0 and above, and the test against 3.0 tells the
    // two ends apart. A new step in ScaleForSliderPosition needs its band here as well.
    return s > 3.0f ? 9 : 0;
}

CheckResult CheckResultForStatus(int status)
{
    // 204 counts as answered and 401 as refused credentials; the rest, 0, 299 and 500 among them,
    // count as a failed host.
    if (status >= 200 && status <= 298)
        return CheckAnswered;
    return status == 401 ? CheckCredentialsRefused : CheckHostFailed;
}

std::optional<TCheckPanelTexts> FinalCheckTexts(const TzarvoLanguages& words, int result1, int result2)
{
    // While either path is pending there is no final text. A path that is not checked has to be
    // set to CheckNotConfigured, or the panel would wait for it without end.
    if (result1 == CheckPending || result2 == CheckPending)
        return std::nullopt;
    const QString ok = words.text(QStringLiteral("OK"));
    const QString failed = words.text(QStringLiteral("Failed"));
    TCheckPanelTexts t;
    t.busy = false;
    // One path that answered proves the credentials, even if the other refused them. When neither
    // answered nor refused, the credentials text stays unset, as nothing was learned about them.
    if (result1 == CheckAnswered || result2 == CheckAnswered) {
        t.buttonOK = true;
        t.credentials = ok;
    } else if (result1 == CheckCredentialsRefused || result2 == CheckCredentialsRefused) {
        t.credentials = failed;
    }
    // A host that refused the credentials did answer.
    const auto row = [&](int result) {
        return result == CheckNotConfigured ? QString() : result == CheckHostFailed ? failed : ok;
    };
    // With a local refusal and a failed remote host, for example, credentials read "Failed", local
    // "OK" and remote "Failed".
    t.local = row(result1);
    t.remote = row(result2);
    return t;
}

TCheckPaths CheckPathsFor(const QString& localHost, const QString& remoteHost)
{
    const bool local = !localHost.trimmed().isEmpty();
    // A host of blanks counts as empty. With both empty the local path is still checked, so that a
    // check has at least one path to report on.
    const bool remote = !remoteHost.trimmed().isEmpty();
    if (!local && !remote)
        return {true, false};
    return {local, remote};
}

// Sorts a failure by its status first and then by words in the reason. The first match wins, so
// the order of the tests is part of the result.
CheckFailure CheckFailureFor(int status, const QString& linkReason)
{
    if (status == 401)
        return CheckFailure::Credentials;
    const QString why = linkReason.toLower();
    // Tested before the relay and the refusal: a reason such as "relay certificate refused" is put
    // down to the certificate.
    if (status == 88 || why.contains(QLatin1String("certificate")))
        return CheckFailure::Certificate;
    if (why.contains(QLatin1String("no address")))
        return CheckFailure::NoAddress;
    // Comes before the plain refusal, so that "relay refused" blames the relay and not the device.
    if (why.contains(QLatin1String("relay")) || why.contains(QLatin1String("hash")))
        return CheckFailure::Relay;
    if (why.contains(QLatin1String("refused")))
        return CheckFailure::Refused;
    if (why.contains(QLatin1String("not known")) || why.contains(QLatin1String("resolve"))
        || why.contains(QLatin1String("host not found"))
        || why.contains(QLatin1String("no address associated")))
        return CheckFailure::HostNotFound;
    if (why.contains(QLatin1String("timed out")) || why.contains(QLatin1String("no answer"))
        || why.contains(QLatin1String("in time")) || why.contains(QLatin1String("unreachable"))
        || why.contains(QLatin1String("no route")))
        return CheckFailure::NoAnswer;
    return CheckFailure::Other;
}

// Gives the untranslated key, unlike AddressFaultText, which returns the text already looked up in
// the chosen language.
QString CheckFailureKey(CheckFailure f)
{
    switch (f) {
    case CheckFailure::Credentials:
        return QStringLiteral("Username, password or shared key are not valid.");
    case CheckFailure::Refused:
        return QStringLiteral("The device refused the connection");
    case CheckFailure::NoAnswer:
        return QStringLiteral("No answer from the device");
    case CheckFailure::HostNotFound:
        return QStringLiteral("Host not found");
    case CheckFailure::NoAddress:
        return QStringLiteral("No address entered");
    case CheckFailure::Certificate:
        return QStringLiteral("The device's certificate was not accepted");
    case CheckFailure::Relay:
        return QStringLiteral("The zarvo Connect service could not be reached");
    case CheckFailure::Other:
        break;
    }
    return QStringLiteral("Could not succesfully connect to the device.");
}

CheckDiagnosis DiagnosisFor(
    const TZCSRect& info, bool accountUsesZCS, int result1, int result2, bool refreshProfiles)
{
    // Tested first, so it applies even when a path has answered. It needs an account that does not
    // use the ZCS yet; once the account does, the recheck cannot end here again.
    if (info.zcsinfodone && info.zcsinfoDE && info.zcsinfoDS && info.zcsinfoUS && !accountUsesZCS)
        return CheckDiagnosis::EnableZCSAndRecheck;
    // Tested before the profile refresh: a local answer does not hide a remote path that failed
    // although the account uses the ZCS.
    if (info.zcsinfodone && info.zcsinfosuccess && accountUsesZCS && result2 != CheckAnswered) {
        // The firmware goes before the subscriptions, because a device below the minimum gets the
        // same advice whatever those flags say.
        if (info.zcsinfoDV < kMinZCSFirmware)
            return CheckDiagnosis::FirmwareTooOld;
        if (info.zcsinfoDS && info.zcsinfoUS)
            return CheckDiagnosis::OfferToAlertDevice;
        if (info.zcsinfoUS)
            return CheckDiagnosis::NoDeviceSubscription;
        // Reached whenever zcsinfoUS is false, whatever zcsinfoDS says.
        return CheckDiagnosis::NoSubscription;
    }
    if ((result1 == CheckAnswered || result2 == CheckAnswered) && refreshProfiles)
        return CheckDiagnosis::RefreshProfiles;
    return CheckDiagnosis::Nothing;
}

// Returns the untranslated text; it is empty for RefreshProfiles and Nothing, which carry no
// message.
QString DiagnosisText(CheckDiagnosis d)
{
    switch (d) {
    case CheckDiagnosis::EnableZCSAndRecheck:
        return QStringLiteral("Enabling ZCS and rechecking connection.");
    case CheckDiagnosis::FirmwareTooOld:
        return QStringLiteral(
            "Firmware of your device is to old to use the ZCS, no connection could be made at "
            "this moment. If you would like to use the ZCS, please update your firmware.");
    case CheckDiagnosis::OfferToAlertDevice:
        return QStringLiteral("ZCS active, but device is not connected, do you want us to try to alert the "
                              "device to use the ZCS?");
    case CheckDiagnosis::NoDeviceSubscription:
        return QStringLiteral("ZCS is active, but no subscription is set for this device. The subscriptions "
                              "of your devices are changed on your account at the zarvo portal.");
    case CheckDiagnosis::NoSubscription:
        return QStringLiteral(
            "Your device could not be reached, with the ZCS it is possible to connect to your "
            "zarvo securely from the internet without any port-forwarding. A paid "
            "subscription is required for this service, you can purchase this "
            "subscription through the service shop, when you can a local connection with "
            "your device.");
    case CheckDiagnosis::RefreshProfiles:
    case CheckDiagnosis::Nothing:
        break;
    }
    return {};
}

TPinEntry PressPinKey(const TPinEntry& e, const QString& key)
{
    // A caret outside the text, for instance one left over from a longer entry, is pulled to the
    // nearest end, which keeps the remove and insert below in range.
    const int caret = std::clamp(e.caret, 0, int(e.text.size()));
    TPinEntry out {e.text, caret};
    if (key == kBackspaceKey) {
        // Deletes the digit before the caret: "1234" with the caret at 2 becomes "134" with the
        // caret at 1. At the start of the text nothing happens.
        if (caret > 0) {
            out.text.remove(caret - 1, 1);
            out.caret = caret - 1;
        }
        return out;
    }
    // Other keys leave the text as it was and return it with the corrected caret.
    if (key.size() != 1 || !key.at(0).isDigit())
        return out;
    // Inserted at the caret and not appended: 9 pressed in "12" with the caret at 1 gives "192"
    // and caret 2. The length is not limited here.
    out.text.insert(caret, key);
    out.caret = caret + 1;
    return out;
}

QPoint PinPopupPosition(const QRect& mainWindow, const QSize& popup)
{
    // Centred across, but with a third of the spare height above: a 400 by 300 popup over a 1000
    // by 900 window at the origin lands at 300, 200.
    return {mainWindow.left() + (mainWindow.width() - popup.width()) / 2,
        mainWindow.top() + (mainWindow.height() - popup.height()) / 3};
}

namespace {

// The accent darkened (or lightened on dark) until text on it stays readable.
TAlphaColor readableOn(TAlphaColor accent, TAlphaColor text)
{
    QColor c = QColor::fromRgba(accent);
    const bool darken = RelativeLuminance(text) > 0.5;
    // Each round changes the brightness by about 6% until the contrast reaches 4.6, slightly above
    // the 4.5:1 that WCAG asks for normal text. The limit of 40 rounds ends the loop for colours
    // that cannot get there, as black stays black however often it is lightened.
    for (int i = 0; i < 40 && ContrastRatio(c.rgba(), text) < 4.6; ++i)
        c = darken ? c.darker(106) : c.lighter(106);
    return c.rgba();
}

QString css(TAlphaColor c)
{
    // HexRgb leaves out the alpha: 0xFF2DBECD becomes "#2dbecd". Translucent colours therefore
    // have to be written as rgba() in the sheet itself.
    return QColor::fromRgba(c).name(QColor::HexRgb);
}

} // namespace

TSettingsPalette SettingsPalette(bool designOne, int scheme)
{
    static constexpr std::array<TAlphaColor, 6> kAccents {
        0xFF2DBECD, 0xFF00AFED, 0xFFFD687D, 0xFF5F6480, 0xFF4E8C8C, 0xFF98667E};
    // Schemes 4 to 6 are dark in both designs; designOne decides only the accent and, on light
    // schemes, the field colour.
    const bool dark = scheme >= 4 && scheme <= 6;
    // Schemes count from 1 and the table from 0, so scheme 4 takes the fourth accent. A number out
    // of range takes the accent of the nearest end, so 9 gets that of scheme 6 but the light
    // colours.
    const TAlphaColor accent = designOne ? kAccents[size_t(std::clamp(scheme, 1, 6) - 1)] : 0xFF00B0F5;
    TSettingsPalette p {};
    if (dark) {
        p.window = scheme == 5 ? 0xFF1C3A38 : scheme == 6 ? 0xFF35212D : 0xFF212436;
        p.text = 0xFFDCE3FF;
        p.secondaryText = 0xFFB4BCD6;
        p.field = scheme == 5 ? 0xFF264C49 : scheme == 6 ? 0xFF462C3B : 0xFF2B2E42;
        p.fieldText = 0xFFFFFFFF;
        // Outlines of fields and controls stand out 3:1 from the window and from a field.
        p.fieldBorder = 0xFF8A90AD;
        p.button = p.field;
        p.buttonText = 0xFFDCE3FF;
        p.failed = 0xFFFF8A80;
    } else {
        p.window = 0xFFF7F7FA;
        p.text = 0xFF303438;
        p.secondaryText = 0xFF5C636B;
        p.field = designOne ? 0xFFEFEFF4 : 0xFFFFFFFF;
        p.fieldText = 0xFF202020;
        p.fieldBorder = 0xFF767C85;
        p.button = 0xFFFFFFFF;
        p.buttonText = 0xFF303438;
        p.failed = 0xFFB3261E;
    }
    p.primaryText = 0xFFFFFFFF;
    // The caption is white, so the accent is darkened where needed; selected rows share the pair
    // and with it the contrast.
    p.primary = readableOn(accent, p.primaryText);
    p.selection = p.primary;
    p.selectionText = p.primaryText;
    return p;
}

QString WindowStyleSheet(const QString& root, bool designOne, int scheme)
{
    const TSettingsPalette p = SettingsPalette(designOne, scheme);
    const QString radius = designOne ? QStringLiteral("8px") : QStringLiteral("3px");
    QString s;
    // The marker %R stands for root. Calls of arg() fill only the numbered markers, so it survives
    // them and is replaced once at the end.
    s += QStringLiteral("%R, %R QWidget#pinshade { background: transparent; }\n");
    s += QStringLiteral("%R { background: %1; }\n").arg(css(p.window));
    s += QStringLiteral("%R QLabel, %R QCheckBox { color: %1; background: transparent; }\n").arg(css(p.text));
    s += QStringLiteral("%R QLabel[role=\"heading\"] { color: %1; font-weight: bold; }\n").arg(css(p.text));
    s += QStringLiteral("%R QLabel[role=\"failed\"] { color: %1; font-weight: bold; }\n").arg(css(p.failed));
    s += QStringLiteral("%R QLineEdit, %R QComboBox { background: %1; color: %2; "
                        "border: 1px solid %3; border-radius: %4; padding: 2px 6px; min-height: 30px; }\n")
             .arg(css(p.field), css(p.fieldText), css(p.fieldBorder), radius);
    s += QStringLiteral("%R QComboBox QAbstractItemView { background: %1; color: %2; "
                        "selection-background-color: %3; selection-color: %4; }\n")
             .arg(css(p.field), css(p.fieldText), css(p.selection), css(p.selectionText));
    s += QStringLiteral("%R QListWidget { background: %1; color: %2; border: 1px solid %3; "
                        "border-radius: %4; }\n")
             .arg(css(p.field), css(p.fieldText), css(p.fieldBorder), radius);
    // Rows of lists (scenes, schedules, accounts) are a finger high.
    s += QStringLiteral("%R QListWidget::item { min-height: 44px; padding-left: 6px; }\n");
    s += QStringLiteral("%R QListWidget::item:selected { background: %1; color: %2; }\n")
             .arg(css(p.selection), css(p.selectionText));
    s += QStringLiteral("%R QListWidget::item:disabled { color: %1; }\n").arg(css(p.secondaryText));
    // Check boxes are switches: the knob sits left when off and right, on the accent, when on.
    s += QStringLiteral("%R QCheckBox { spacing: 8px; min-height: 28px; }\n");
    // The knob is drawn by the gradient alone: its centre at 0.27 of the 38 pixel track is about
    // 10 pixels from the left, and the blend between the stops 0.8 and 0.9 softens its edge.
    s += QStringLiteral(
        "%R QCheckBox::indicator { width: 38px; height: 20px; border: 1px solid %1; "
        "border-radius: %2; background: qradialgradient(cx:0.27, cy:0.5, radius:0.3, fx:0.27, "
        "fy:0.5, stop:0 %1, stop:0.8 %1, stop:0.9 %3, stop:1 %3); }\n")
             .arg(css(p.fieldBorder), designOne ? QStringLiteral("10px") : QStringLiteral("3px"),
                 css(p.field));
    // Chosen controls are filled with the accent, lightened where it sinks into a dark window
    // (2.6:1 on the darkest); buttons keep the accent their white captions need.
    const TAlphaColor mark = ShadeToContrast(p.primary, {p.window, p.field}, kControlContrast);
    // The mirrored position, 0.73, puts the knob about 28 pixels from the left. The order of the
    // colours changes too: %1 is now the track and %2 the knob.
    s += QStringLiteral(
        "%R QCheckBox::indicator:checked { border-color: %1; "
        "background: qradialgradient(cx:0.73, cy:0.5, radius:0.3, fx:0.73, fy:0.5, stop:0 %2, "
        "stop:0.8 %2, stop:0.9 %1, stop:1 %1); }\n")
             .arg(css(mark), css(p.primaryText));
    s += QStringLiteral("%R QCheckBox::indicator:disabled { border-color: %1; background: %2; }\n")
             .arg(css(p.secondaryText), css(p.window));
    // Radio buttons: a ring, filled with the accent around a dot of the field colour when chosen.
    s += QStringLiteral(
        "%R QRadioButton { color: %1; background: transparent; spacing: 8px; min-height: 44px; }\n")
             .arg(css(p.text));
    // 18 pixels plus a 2 pixel border on both sides make 22, so a radius of 11 gives a full
    // circle; change the three together.
    s += QStringLiteral("%R QRadioButton::indicator { width: 18px; height: 18px; border: 2px solid %1; "
                        "border-radius: 11px; background: %2; }\n")
             .arg(css(p.fieldBorder), css(p.field));
    s += QStringLiteral(
        "%R QRadioButton::indicator:checked { border-color: %1; background: qradialgradient(cx:0.5, "
        "cy:0.5, radius:0.5, fx:0.5, fy:0.5, stop:0 %2, stop:0.3 %2, stop:0.4 %1, stop:1 %1); }\n")
             .arg(css(mark), css(p.primaryText));
    s += QStringLiteral("%R QRadioButton::indicator:disabled { border-color: %1; }\n")
             .arg(css(p.secondaryText));
    s += QStringLiteral("%R QPushButton { background: %1; color: %2; border: 1px solid %3; "
                        "border-radius: %4; padding: 0px 10px; min-height: 38px; min-width: 44px; }\n")
             .arg(css(p.button), css(p.buttonText), css(p.fieldBorder), radius);
    s += QStringLiteral("%R QPushButton:disabled { color: %1; }\n").arg(css(p.secondaryText));
    s += QStringLiteral("%R QPushButton[role=\"primary\"] { background: %1; color: %2; border: none; }\n")
             .arg(css(p.primary), css(p.primaryText));
    s += QStringLiteral("%R QFrame[role=\"panel\"] { background: %1; border: 1px solid %2; "
                        "border-radius: 10px; }\n")
             .arg(css(p.window), css(p.fieldBorder));
    // The alpha runs to 255 here, so 110 dims what lies beneath by about 43%.
    s += QStringLiteral("%R QWidget[role=\"shade\"] { background: rgba(0, 0, 0, 110); }\n");
    s.replace(QStringLiteral("%R"), root);
    return s;
}

QString SettingsStyleSheet(bool designOne, int scheme)
{
    // The selector must match the object name of the settings page, which the window's event
    // filter also looks up; renaming the widget alone would leave it unstyled.
    return WindowStyleSheet(QStringLiteral("#settingscontent"), designOne, scheme);
}

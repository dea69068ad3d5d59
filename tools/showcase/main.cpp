// zarvo_showcase: the showcase device on 127.0.0.1 for people trying the program by hand. Prints
// the port and the certificate fingerprint; with --write-account it also writes a settings file
// (in the per-user folder of this environment) whose only account points at the device, with the
// showcase already in that account's configuration caches. Every request the device gets is
// printed to stderr, one line each, from its checksum line on.
#include "controller/mivo.h"
#include "link/settings.h"
#include "media/showcasecamerasources.h"
#include "support/loopbackweb.h"
#include "support/showcase.h"
#include "support/showcase_webenergy.h"
#include "support/testmivo.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int)
{
    stopRequested = 1;
}

void usage()
{
    std::fprintf(stderr,
        "usage: zarvo_showcase [--write-account] [--var NAME=VALUE]...\n"
        "  Runs the showcase device until SIGINT or SIGTERM.\n");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QHash<QString, QString> vars;
    bool writeAccount = false;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--write-account")) {
            writeAccount = true;
        } else if (args[i] == QLatin1String("--var") && i + 1 < args.size()) {
            const QString v = args[++i];
            const qsizetype eq = v.indexOf(u'=');
            if (eq <= 0) {
                usage();
                return 2;
            }
            vars.insert(v.left(eq), v.mid(eq + 1));
        } else {
            usage();
            return 2;
        }
    }
    // The page the web cell shows, on loopback beside the device.
    TLoopbackWeb web;
    ServeShowcaseWebPage(web);
    // The camera pages' sources, on loopback too.
    TShowcaseCameraSources cameras;
    for (const auto& given : {ShowcaseWebVars(web), cameras.vars()})
        for (auto [name, value] : given.asKeyValueRange())
            if (!vars.contains(name))
                vars.insert(name, value);
    TShowcaseDevice device(vars);
    if (writeAccount) {
        // No connection and no web calls: the controller object only writes its settings file.
        TTestMivo settingsWriter(nullptr, [](QObject*) { return std::unique_ptr<TzarvoConnectorBase>(); });
        settingsWriter.editAccountList().clear();
        settingsWriter.editAccountList().push_back(device.account());
        settingsWriter.setAccountNr(0);
        // The showcase as if loaded from the device once: the program starts with its pages.
        if (!settingsWriter.parseProfileXML(device.profileXML()))
            std::fprintf(stderr, "the showcase profile does not parse\n");
        settingsWriter.saveSettings(TMivo::settingsFilePath());
        std::printf("settings=%s\n", qPrintable(TMivo::settingsFilePath()));
    }
    std::printf("port=%d\nfingerprint=%s\n", device.port(), qPrintable(device.fingerprint()));
    std::fflush(stdout);

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    QTimer poll;
    qsizetype logged = 0;
    QObject::connect(&poll, &QTimer::timeout, &app, [&device, &logged] {
        if (stopRequested)
            QCoreApplication::quit();
        // What the program asked, for whoever watches the device (account lines left out).
        const QStringList requests = device.requests();
        for (; logged < requests.size(); ++logged) {
            const QString& r = requests[logged];
            const qsizetype bar = r.indexOf(u'|');
            QString body = r.mid(bar + 1);
            body = body.mid(std::max<qsizetype>(0, body.indexOf(QLatin1String("md5="))));
            body.replace(u'\r', QLatin1String("\\r")).replace(u'\n', QLatin1String("\\n"));
            std::fprintf(stderr, "%s %s\n", qPrintable(r.left(bar)), qPrintable(body));
        }
        std::fflush(stderr);
    });
    poll.start(200);
    return QCoreApplication::exec();
}

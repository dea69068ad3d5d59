#include "app/processstart.h"

#include "app/appcontext.h"
#include "app/functionwindows.h"
#include "app/mainform.h"
#include "app/scenewindows.h"
#include "app/settingswindow.h"
#include "app/signalwatch.h"
#include "app/smallwindows.h"
#include "base/folders.h"
#include "link/linkconfig.h"
#include "link/linkservices.h"
#include "media/browserframe.h"

#include <QApplication>
#include <QFileInfo>

#include <memory>
#include <unistd.h>

StartEnvironment startEnvironment(bool graphicsFixMarker, bool runningAsRoot, const QByteArray& chromiumFlags,
    bool webDrawnInSoftware, bool glIntegrationChosen)
{
    StartEnvironment env;
    const auto set = [&env](const char* name, const QByteArray& value) {
        env.variables.append(qMakePair(QByteArray(name), value));
    };
    if (graphicsFixMarker) {
        env.softwareRendering = true;
        set("QT_OPENGL", "software");
        set("LIBGL_ALWAYS_SOFTWARE", "1");
    }
    // Pages of one site share a renderer process, and all pages at most two: a page of many web
    // cells costs a few processes, not one each. Flags given from outside stay and win.
    QList<QByteArray> wanted {"--process-per-site", "--renderer-process-limit=2"};
    if (graphicsFixMarker)
        wanted << "--disable-gpu";
    QByteArray flags = chromiumFlags.trimmed();
    for (const QByteArray& f : wanted) {
        if (chromiumFlags.contains(f.left(f.indexOf('=') < 0 ? f.size() : f.indexOf('='))))
            continue;
        flags += (flags.isEmpty() ? "" : " ") + f;
    }
    if (flags != chromiumFlags.trimmed())
        set("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    if (runningAsRoot)
        set("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Otherwise the first window loads the GL libraries (with a software rasteriser, megabytes of
    // memory) only to choose its visual.
    if (webDrawnInSoftware && !glIntegrationChosen)
        set("QT_XCB_GL_INTEGRATION", "none");
    env.shareGLContexts = !webDrawnInSoftware;
    return env;
}

void PrepareProcess()
{
    const bool marker = QFileInfo::exists(AppDataFolder() + QStringLiteral("GPXF"));
    const StartEnvironment env
        = startEnvironment(marker, ::geteuid() == 0, qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"),
            SoftwareWebDrawing(), qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"));
    for (const auto& [name, value] : env.variables)
        qputenv(name.constData(), value);
    if (env.softwareRendering)
        QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL);
    if (env.shareGLContexts)
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void InstallProgramParts(const TLinkConfig& linkConfig)
{
    // HTTPS for the web service (relay tokens, certificate fingerprints) before any account is read.
    InstallLinkServices(linkConfig);
    RegisterSettingsWindow();
    RegisterSmallWindows();
    RegisterSceneWindows();
}

int RunProgram(int argc, char** argv)
{
    PrepareProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zarvo"));
    const TLinkConfig linkConfig = LinkConfigFromEnvironment(QProcessEnvironment::systemEnvironment());
    InstallProgramParts(linkConfig);

    // A stop request ends the process within 2 s even when the UI thread cannot run the shut-down.
    constexpr int kSignalExitDeadlineMs = 1800;
    TSignalWatcher signalWatch(nullptr, kSignalExitDeadlineMs);
    MainFormOptions options;
    options.arguments = QApplication::arguments().mid(1);
    options.linkConfig = linkConfig;
    options.parts.discovery = DiscoveryOptions {};
    options.parts.powerBusAddress = QString();
    options.pageParts = ProgramPageParts();
    TAppContext context(options);

    QPointer<TMainForm> form(&context.mainWindow());
    // SIGTERM, SIGINT and the end of the desktop session all run the one shut-down.
    signalWatch.onSignal = [form](int) {
        if (form)
            form->shutdownAndQuit();
    };
    QObject::connect(&app, &QGuiApplication::commitDataRequest, form, [form](QSessionManager&) {
        if (form)
            form->commitSessionData();
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, form, [form] {
        if (form)
            form->shutdown();
    });

    context.mainWindow().show();
    const int rc = QApplication::exec();
    context.shutdown();
    return rc;
}

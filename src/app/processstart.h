#pragma once
// Process start: the graphics and browser-engine settings that must be made before the
// application object exists, then the windows in their order and the event loop.
#include "link/linkconfig.h"

#include <QByteArray>
#include <QList>
#include <QPair>

struct StartEnvironment {
    bool softwareRendering = false;
    // The widgets share their GL contexts with a browser engine that draws on the graphics device.
    bool shareGLContexts = false;
    // Environment variables to set (name, value).
    QList<QPair<QByteArray, QByteArray>> variables;
};

// What the process sets up: the browser engine's process model (renderer processes shared by
// the pages); with the marker file "GPXF" in the per-user folder everything renders in software
// (also inside the browser engine); as root the browser engine runs without its sandbox, which
// refuses to start otherwise. Web pages drawn in software need no graphics library: on X11 none is
// loaded then, unless the environment chose how GL is reached (glIntegrationChosen).
StartEnvironment startEnvironment(bool graphicsFixMarker, bool runningAsRoot, const QByteArray& chromiumFlags,
    bool webDrawnInSoftware, bool glIntegrationChosen);

// Applies startEnvironment for this process; call before the application object exists.
void PrepareProcess();

// The services, the page framework with its cells and the function windows the program is made
// of; once, after the application object and before the main window.
void InstallProgramParts(const TLinkConfig& linkConfig);

// The program: returns when the main window has closed or a signal ended it.
int RunProgram(int argc, char** argv);

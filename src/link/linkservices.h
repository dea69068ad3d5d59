#pragma once
// Wires the link into the base layer: the HTTPS transport of HttpsPostForm, and a process that
// survives writes to closed sockets. The app calls it once at start with its values (the web
// service's transport goes by them); tests call it too.
#include "link/linkconfig.h"

void InstallLinkServices(const TLinkConfig& config);

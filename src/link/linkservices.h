#pragma once
// Wires the link into the base layer: the HTTPS transport of HttpsPostForm, and a process that
// survives writes to closed sockets. The app calls it once at start; tests call it too.
void InstallLinkServices();

#pragma once
// Binds what the controller object and the configuration tree ask of the page framework: the
// controller object builds its page interface through MakeLayoutHook, and the tree's nodes read
// their condition values and learn the design through PageComponentHooks. The program calls it
// once at start, before the first layout is built.
void InstallPageFramework();

#pragma once
// Binds what the controller object asks of the page framework: it builds its page interface
// through MakeLayoutHook, and page controllers build photo pages for nodes whose iex is 1.
// The program calls this once at start, before the first layout is built.
void InstallPageFramework();

// A library as someone might write it: the check of process-wide variables must name the first
// two and neither the constant nor the file's own variable.
#include <functional>

int ProbeCounter = 0;
extern std::function<void()> ProbeHook;
std::function<void()> ProbeHook;
extern const int kProbeLimit;
const int kProbeLimit = 3;

namespace {
int probeLocal = 0;
}

int ProbeRead()
{
    return probeLocal++ + kProbeLimit + ProbeCounter + (ProbeHook ? 1 : 0);
}

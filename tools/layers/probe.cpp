// A library as someone might write it: the check of writable data must name the process-wide
// variable and hook, the file's own variable and the statics inside a function, and none of the
// constants.
#include <functional>
#include <string>

int ProbeCounter = 0;
extern std::function<void()> ProbeHook;
std::function<void()> ProbeHook;
extern const int kProbeLimit;
const int kProbeLimit = 3;

namespace {
int probeLocal = 0;
constexpr int kProbeStep = 2;
// Addresses: written once by the loader, read-only after.
const char* const kProbeNames[] = {"one", "two"};
} // namespace

int ProbeRead()
{
    static int probeCalls = 0;
    // A constant built at first use is still writable storage: it has to be listed.
    static const std::string probeName = std::string(kProbeNames[0]) + kProbeNames[1];
    probeCalls += kProbeStep;
    return probeCalls + probeLocal++ + kProbeLimit + ProbeCounter + (ProbeHook ? 1 : 0) + int(probeName.size());
}

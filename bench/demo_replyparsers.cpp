// Reading the function windows' replies: a large schedule list and a wide command tree.
#include "controller/replyparsers.h"

#include <benchmark/benchmark.h>

namespace {

// Rows differ only in their number, which fills nr and the name; n = 0 still gives a well-formed
// document with no schedule in it.
QByteArray schedules(int n)
{
    QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<schedules><sun></sun>\n";
    for (int i = 0; i < n; ++i) {
        x += "<schedule><nr>" + QByteArray::number(i) + "</nr><name>Schedule " + QByteArray::number(i)
            + "</name><enabled>1</enabled><enabledComponent>-1</enabledComponent><enabledComponentOptions>0"
              "</enabledComponentOptions><year>0</year><month>0</month><day>0</day><wday>127</wday><hour>7</"
              "hour>"
              "<minute>30</minute><sceneID>-1</sceneID><componentID>14</componentID><ivalue>5</"
              "ivalue><fvalue>0.5"
              "</fvalue><rvalue>0</rvalue><gvalue>0</gvalue><bvalue>0</bvalue><command></command></"
              "schedule>\n";
    }
    return x + "</schedules>";
}

// Two levels deep: each group carries a COMMANDS list of its own. Leaf CIDs restart at C0 in each
// group, so they are unique only within it.
QByteArray commands(int groups, int perGroup)
{
    QByteArray x = "<COMMANDS>";
    for (int g = 0; g < groups; ++g) {
        x += "<COMMAND><CID>G" + QByteArray::number(g) + "</CID><DESC>Group</DESC><TYPE>0</TYPE><COMMANDS>";
        for (int c = 0; c < perGroup; ++c)
            x += "<COMMAND><CID>C" + QByteArray::number(c)
                + "</CID><DESC>Level</DESC><TYPE>3</TYPE><VALUE>21.5"
                  "</VALUE><MIN>0</MIN><MAX>100</MAX></COMMAND>";
        x += "</COMMANDS></COMMAND>";
    }
    return x + "</COMMANDS>";
}

void BM_SchedulesReply(benchmark::State& state)
{
    // Built before the loop, so making the text is not timed.
    const QByteArray xml = schedules(int(state.range(0)));
    for (auto _ : state) {
        // The result dies at the end of each pass, so freeing it is timed with the parse.
        SchedulesReply r = parseSchedulesReply(xml);
        benchmark::DoNotOptimize(r.schedules.size());
    }
    // Bytes per second stay about level from 100 to 2000 rows if parsing is linear in the reply's
    // size.
    state.SetBytesProcessed(int64_t(state.iterations()) * xml.size());
}
BENCHMARK(BM_SchedulesReply)->Arg(100)->Arg(2000);

void BM_CommandsReply(benchmark::State& state)
{
    // Only the number of groups varies: 10 gives 500 leaf commands, 100 gives 5000.
    const QByteArray xml = commands(int(state.range(0)), 50);
    for (auto _ : state) {
        CommandsReply r = parseCommandsReply(xml);
        benchmark::DoNotOptimize(r.commands.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * xml.size());
}
BENCHMARK(BM_CommandsReply)->Arg(10)->Arg(100);

} // namespace

BENCHMARK_MAIN();

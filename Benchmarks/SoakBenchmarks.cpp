// A long run of the engine on the Qt main loop: a simulated MT-SICS balance on a pseudo-
// terminal prints a million lines, which a device made from the balance's template reads,
// frames, parses, filters and delivers to a counting sink. The resident size is taken at
// the start, in the middle and at the end; a session that keeps anything per reading
// shows as growth. QX_TAVRO_BENCH_SHORT (set for the test suite) shortens the run.
#include "EngineBenchRig.hpp"

#include "TavroCore/TemplateLibrary.hpp"
#include "TavroSimKit/PTYSimulator.hpp"
#include "TavroSimKit/SimModels.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

namespace tavro {
namespace {

using namespace std::chrono_literals;
using bench::Clock;

constexpr double mebibyte = 1024.0 * 1024.0;
constexpr double kibibyte = 1024.0;

// Prints the simulator cannot yet have written wait on its queue; the line drops what it
// cannot take, as an instrument's output is lost when nobody reads it. Keeping this few
// lines in flight loses none.
constexpr std::int64_t inFlight = 32;

const DeviceTemplate* findTemplate(const std::vector<DeviceTemplate>& templates, std::string_view id)
{
    const auto found = std::find_if(templates.begin(), templates.end(),
                                    [id](const DeviceTemplate& candidate) { return candidate.id.str() == id; });
    return found == templates.end() ? nullptr : &*found;
}

void soak(benchmark::State& state)
{
    bench::application();
    const std::int64_t total = bench::shortRun() ? 20'000 : 1'000'000;
    const std::int64_t warmUp = bench::shortRun() ? 2'000 : 20'000;

    const auto templates = TemplateLibrary::builtIn();
    const DeviceTemplate* balance = findTemplate(templates, "mettler-mtsics");
    if (!balance || !balance->simModel) {
        state.SkipWithError("the MT-SICS template is missing");
        return;
    }
    // Stable with some scatter, so that the readings differ but all pass the filter.
    const auto weight = std::make_shared<WeightState>(120.0, 0.05, 0, 1e6);
    const auto simulator = PTYSimulator::create(*SimModels::named(balance->simModel->str()), weight);
    DeviceProfile profile = balance->makeProfile(Text("Soak balance"), SourceKind::Serial{simulator->start()});
    profile.output.typing.reset();

    const auto sink = std::make_shared<bench::CountingSink>();
    const double beforeConnecting = bench::residentBytes();
    const auto engine = bench::startEngine({profile}, sink);
    if (!bench::allConnected(*engine, *sink)) {
        state.SkipWithError("the balance did not connect");
        return;
    }
    const double connected = bench::residentBytes();

    std::int64_t printed = 0;
    // Called on every delivery: prints again to keep inFlight lines on their way.
    const auto deliveredUpTo = [&](std::int64_t count) {
        return [&, count] {
            for (; printed < std::min(count, sink->count + inFlight); ++printed) {
                simulator->printNow();
            }
            return sink->count >= count;
        };
    };
    // The monitor's last 500 entries hold the received chunks, whose sizes follow the load,
    // so its share of the heap is shown apart.
    struct Sample {
        bench::MemorySample memory;
        double monitor = 0;
    };
    const auto sample = [&engine] { return Sample{bench::MemorySample::now(), bench::monitorBytes(*engine)}; };

    Sample start;
    Sample middle;
    Sample end;
    double seconds = 0;
    bool lost = false;
    for (auto _ : state) {
        const auto timeout = std::chrono::seconds(bench::shortRun() ? 120 : 1800);
        lost = !bench::runUntil(deliveredUpTo(warmUp), *sink, timeout);
        start = sample();
        const auto began = Clock::now();
        lost = lost || !bench::runUntil(deliveredUpTo(warmUp + (total - warmUp) / 2), *sink, timeout);
        middle = sample();
        lost = lost || !bench::runUntil(deliveredUpTo(total), *sink, timeout);
        end = sample();
        seconds = std::chrono::duration<double>(Clock::now() - began).count();
    }
    engine->shutdown();
    simulator->stop();
    if (lost) {
        state.SkipWithError("not every printed line became a delivered reading");
        return;
    }

    state.counters["readings"] = static_cast<double>(sink->count);
    state.counters["readings_per_s"] = static_cast<double>(total - warmUp) / seconds;
    state.counters["rss_connected_MiB"] = connected / mebibyte;
    state.counters["rss_engine_MiB"] = (connected - beforeConnecting) / mebibyte;
    bench::reportMemory(state, start.memory, middle.memory, end.memory);
    state.counters["monitor_start_KiB"] = start.monitor / kibibyte;
    state.counters["monitor_middle_KiB"] = middle.monitor / kibibyte;
    state.counters["monitor_end_KiB"] = end.monitor / kibibyte;
}

BENCHMARK(soak)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace
} // namespace tavro

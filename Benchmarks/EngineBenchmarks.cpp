// The engine end to end on the Qt main loop: bytes written to a pseudo-terminal are read
// by a real serial port, framed, parsed, filtered and queued, and reach a counting sink.
// Each benchmark runs once and reports its figures as counters; QX_TAVRO_BENCH_SHORT
// (set for the test suite) shortens them.
#include "EngineBenchRig.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include <malloc.h>

namespace tavro {
namespace {

using namespace std::chrono_literals;
using bench::Clock;

constexpr double mebibyte = 1024.0 * 1024.0;

// Writes frames to every device, round-robin in batches, on a thread of its own.
std::thread writeFrames(const bench::Devices& devices, int perDevice, bool& failed)
{
    return std::thread([&devices, perDevice, &failed] {
        constexpr int batch = 64;
        std::string frames;
        for (int i = 0; i < batch; ++i) {
            frames += std::to_string(100 + i) + ".25 g\r\n";
        }
        for (int sent = 0; sent < perDevice; sent += batch) {
            for (std::size_t device = 0; device < devices.lines.size(); ++device) {
                if (!bench::writeAll(devices.master(device), frames)) {
                    failed = true;
                    return;
                }
            }
        }
    });
}

// Resident size with 16 devices whose monitors hold their 500 entries.
void memoryWithFullMonitors(benchmark::State& state)
{
    bench::application();
    const double before = bench::residentBytes();
    const double anonymousBefore = bench::residentBytes("RssAnon");
    bench::Devices devices(16);
    if (!devices.connected()) {
        state.SkipWithError("the devices did not connect");
        return;
    }
    const double connected = bench::residentBytes("RssAnon");
    const auto heapBefore = mallinfo2();
    constexpr int perDevice = 640; // more entries than a monitor keeps
    bool failed = false;
    for (auto _ : state) {
        auto writer = writeFrames(devices, perDevice, failed);
        const bool full = bench::runUntil(
            [&] {
                for (const auto& [id, status] : devices.engine->statuses()) {
                    if (status->monitor().size() < DeviceStatus::monitorLimit) {
                        return false;
                    }
                }
                return devices.sink->count == 16 * perDevice;
            },
            *devices.sink);
        writer.join();
        if (!full || failed) {
            state.SkipWithError("the monitors did not fill");
            return;
        }
    }
    const double after = bench::residentBytes();
    const double anonymousAfter = bench::residentBytes("RssAnon");
    state.counters["entries_MiB"] = bench::monitorBytes(*devices.engine) / mebibyte;
    // The heap still in use after the traffic, as against the high-water mark that the
    // burst left in the resident size.
    const auto heapAfter = mallinfo2();
    state.counters["traffic_heap_MiB"] = (double(heapAfter.uordblks) - double(heapBefore.uordblks)) / mebibyte;
    state.counters["rss_MiB"] = after / mebibyte;
    state.counters["engine_MiB"] = (after - before) / mebibyte;
    // Anonymous memory only: what the sixteen devices and their traffic took.
    state.counters["engine_anon_MiB"] = (anonymousAfter - anonymousBefore) / mebibyte;
    state.counters["traffic_anon_MiB"] = (anonymousAfter - connected) / mebibyte;
}

// From the moment a frame's last byte is written to the moment the sink has it.
void endToEndLatency(benchmark::State& state)
{
    bench::Devices devices(1);
    if (!devices.connected()) {
        state.SkipWithError("the device did not connect");
        return;
    }
    const int frames = bench::shortRun() ? 200 : 10'000;
    bench::CountingSink& sink = *devices.sink;
    std::vector<double> latencies;
    latencies.reserve(frames);
    for (auto _ : state) {
        for (int i = 0; i < frames; ++i) {
            const std::string frame = std::to_string(i % 1000) + ".5 g\r\n";
            if (!bench::writeAll(devices.master(0), frame)) {
                state.SkipWithError("the line refused the frame");
                return;
            }
            const auto written = Clock::now();
            if (!bench::runUntil([&] { return sink.count == i + 1; }, sink, 5s)) {
                state.SkipWithError("a frame did not arrive");
                return;
            }
            latencies.push_back(std::chrono::duration<double, std::micro>(sink.lastEmit - written).count());
        }
    }
    std::sort(latencies.begin(), latencies.end());
    const auto percentile = [&](double p) {
        const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(latencies.size())));
        return latencies[std::clamp<std::size_t>(rank, 1, latencies.size()) - 1];
    };
    state.counters["frames"] = frames;
    state.counters["median_us"] = percentile(0.5);
    state.counters["p99_us"] = percentile(0.99);
    state.counters["max_us"] = latencies.back();
}

// Readings per second through one device and through several at once.
void throughput(benchmark::State& state)
{
    const auto deviceCount = static_cast<int>(state.range(0));
    bench::Devices devices(deviceCount);
    if (!devices.connected()) {
        state.SkipWithError("the devices did not connect");
        return;
    }
    const int perDevice = bench::shortRun() ? 512 : 32'768;
    const std::int64_t total = std::int64_t(deviceCount) * perDevice;
    double seconds = 0;
    bool failed = false;
    for (auto _ : state) {
        const auto began = Clock::now();
        auto writer = writeFrames(devices, perDevice, failed);
        const bool all = bench::runUntil([&] { return devices.sink->count == total; }, *devices.sink, 300s);
        writer.join();
        if (!all || failed) {
            state.SkipWithError("not every reading arrived");
            return;
        }
        seconds = std::chrono::duration<double>(devices.sink->lastEmit - began).count();
    }
    state.counters["readings"] = static_cast<double>(total);
    state.counters["readings_per_s"] = static_cast<double>(total) / seconds;
}

// CPU time of the whole process while four connected devices say nothing.
void idleCost(benchmark::State& state)
{
    bench::Devices devices(4);
    if (!devices.connected()) {
        state.SkipWithError("the devices did not connect");
        return;
    }
    const auto period = bench::shortRun() ? 500ms : 10s;
    bench::idleFor(200ms); // let the connection work settle
    std::chrono::microseconds used{};
    for (auto _ : state) {
        const auto before = bench::cpuTime();
        bench::idleFor(period);
        used = bench::cpuTime() - before;
    }
    const double usedMs = std::chrono::duration<double, std::milli>(used).count();
    state.counters["idle_s"] = std::chrono::duration<double>(period).count();
    state.counters["cpu_ms"] = usedMs;
    state.counters["cpu_ms_per_10s"] = usedMs * 10'000.0 / static_cast<double>(period.count());
}

// Memory first, before the others leave their heap behind.
BENCHMARK(memoryWithFullMonitors)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(endToEndLatency)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(throughput)->ArgName("devices")->Arg(1)->Arg(8)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(idleCost)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tavro

// Typing a scanned barcode into a real text field on a private Xvfb server: the time from
// the typer's emit until it has finished (the engine waits that long before the next sink),
// and as the counter enterMs until the field has received the Enter key.
#include "../Tests/TavroTypingTests/TextFieldWindow.hpp"

#include "Support/XvfbApplication.hpp"
#include "TavroOutput/KeystrokeTyper.hpp"
#include "TavroPlatform/X11Keyboard.hpp"
#include "TavroPlatformQt/QtMainLoop.hpp"
#include "TavroPlatformQt/QtPasteboard.hpp"

#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <unistd.h>

namespace tavro {
namespace {

// One server, application and window for the whole run, torn down in reverse order.
struct Desktop {
    test::XvfbApplication xvfb;
    std::unique_ptr<QtMainLoop> loop;
    std::unique_ptr<X11Keyboard> keyboard;
    QtPasteboard pasteboard;
    std::unique_ptr<KeystrokeTyper> typer;
    std::unique_ptr<TextFieldWindow> window;

    Desktop()
    {
        if (!xvfb.server().running()) {
            std::fprintf(stderr, "%s\n", xvfb.server().error().c_str());
            std::exit(EXIT_FAILURE);
        }
        loop = std::make_unique<QtMainLoop>();
        keyboard = std::make_unique<X11Keyboard>(*loop, xvfb.server().display());
        typer = std::make_unique<KeystrokeTyper>(*loop, *keyboard, pasteboard);
        window = std::make_unique<TextFieldWindow>();
        if (!window->showFocused()) {
            std::fprintf(stderr, "the text field did not get the focus\n");
            std::exit(EXIT_FAILURE);
        }
        // It stands for another program's window: none of this program's is typed into.
        window->nameMaker(::getppid());
    }

    ~Desktop()
    {
        window.reset();
        typer.reset();
        keyboard.reset();
        loop.reset();
    }
};

Desktop& desktop()
{
    static Desktop instance;
    return instance;
}

void typeBarcode(benchmark::State& state)
{
    Desktop& d = desktop();
    DeviceProfile device{.name = "Scanner", .source = SourceKind::Serial{}};
    device.output.typing = TypingOutput{.template_ = "{value}{enter}", .perChunkDelayMs = state.range(0)};
    const Reading barcode{.text = "4006381333931", .isText = true};
    QEventLoop wait;
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &wait, &QEventLoop::quit);
    using Clock = std::chrono::steady_clock;
    Clock::time_point start;
    bool entered = false, finished = false;
    double enterMs = 0;
    d.window->onPress([&](const TextFieldWindow::Press& press) {
        if (press.key == Qt::Key_Enter) {
            entered = true;
            enterMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (finished) {
                wait.quit();
            }
        }
    });
    for (auto _ : state) {
        d.window->clear();
        entered = finished = false;
        start = Clock::now();
        d.typer->emit(barcode, device, 1, [&](std::optional<std::string>) {
            finished = true;
            if (entered) {
                wait.quit();
            }
        });
        if (!(entered && finished)) {
            giveUp.start(5000);
            wait.exec();
            giveUp.stop();
        }
        if (d.window->text().toStdString() != barcode.text.str()) {
            state.SkipWithError("the field did not receive the barcode");
            break;
        }
    }
    d.window->onPress({});
    state.counters["enterMs"] = benchmark::Counter(enterMs, benchmark::Counter::kAvgIterations);
}

BENCHMARK(typeBarcode)->ArgName("perChunkDelayMs")->Arg(0)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tavro

/*
 * Lets time pass for the renderer in a local event loop and turns a signal into an exception:
 * interruptRender() stores the message and quits the loop, and runEventLoopFor() throws once
 * exec() has returned.
 */
#include "TavroApp/Site/RenderLoop.hpp"

#include "TavroApp/Site/RenderError.hpp"

#include <QEventLoop>
#include <QTimer>

#include <string.h>

#include <optional>
#include <string>
#include <utility>

namespace tavro {

namespace {

// Main thread only, like the renderer.
std::optional<std::string> interruption;
QEventLoop* runningLoop = nullptr;

void throwIfInterrupted()
{
    if (interruption) {
        throw RenderError(*interruption);
    }
}

} // namespace

void runEventLoopFor(std::chrono::milliseconds duration)
{
    throwIfInterrupted();
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    // The previous pointer is put back after exec(), because loop ends with this call.
    QEventLoop* const outer = std::exchange(runningLoop, &loop);
    loop.exec();
    runningLoop = outer;
    throwIfInterrupted();
}

void interruptRender(int signal)
{
    // Gives "TERM" for SIGTERM, without the prefix, and null for an unknown number.
    const char* name = ::sigabbrev_np(signal);
    interruption = "abgebrochen durch " + (name ? "SIG" + std::string(name) : "Signal " + std::to_string(signal));
    if (runningLoop) {
        runningLoop->quit();
    }
}

} // namespace tavro

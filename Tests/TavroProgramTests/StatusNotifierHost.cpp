/*
 * Runs a tray as two child processes and finds its icons by looking at the pixels of the panel's
 * window. The watcher is started first, then the panel, both with the given display and bus
 * address; the constructor then polls the watcher over the bus until it reports a host. The
 * SessionBus is held by reference, so it must outlive this object. Each search for the icons opens
 * an X connection of its own.
 */
#include "TavroProgramTests/StatusNotifierHost.hpp"

#include "TavroTypingTests/TextFieldWindow.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace tavro::test {

namespace {

// The panel's own window: shown, not a menu (which bypasses the window manager), named
// after the program.
Window panelWindow(Display* display)
{
    Window root, parent;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        return None;
    }
    Window panel = None;
    for (unsigned index = 0; index < count && panel == None; ++index) {
        XWindowAttributes attributes;
        XClassHint hint{};
        // XGetClassHint comes last because it allocates the two strings: they exist only when the
        // whole condition holds, and the block then frees them.
        if (XGetWindowAttributes(display, children[index], &attributes) && attributes.map_state == IsViewable
            && !attributes.override_redirect && XGetClassHint(display, children[index], &hint)) {
            if (std::string_view(hint.res_name) == "gtk-sni-tray-standalone") {
                panel = children[index];
            }
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
    }
    XFree(children);
    return panel;
}

// Asks the process to end and kills it after 5 s. One that never started, or has already ended, is
// left alone, so the destructor can call this after a failed constructor too.
void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
}

} // namespace

StatusNotifierHost::StatusNotifierHost(const std::string& display, const SessionBus& bus)
    : display_(display), bus_(bus)
{
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(display));
    environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    for (QProcess* process : {&watcher_, &panel_}) {
        process->setProcessEnvironment(environment);
        // Both talk a lot about what they see.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
    }
    // The panel is not started when the watcher fails, so error_ keeps the watcher's text.
    if (!start(watcher_, "status-notifier-watcher", {}) || !start(panel_, "gtk-sni-tray-standalone", {"--top"})) {
        return;
    }
    if (!runEventsUntil([this] { return hostRegistered(); }, 10000)) {
        error_ = "the panel did not register with the watcher";
    }
}

StatusNotifierHost::~StatusNotifierHost()
{
    stop(panel_);
    stop(watcher_);
}

bool StatusNotifierHost::start(QProcess& process, const QString& program, const QStringList& arguments)
{
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        error_ = program.toStdString() + " did not start: " + process.errorString().toStdString();
        return false;
    }
    return true;
}

std::optional<QPoint> StatusNotifierHost::iconCentre() const
{
    const std::unique_ptr<Display, decltype(&XCloseDisplay)> display(XOpenDisplay(display_.c_str()), &XCloseDisplay);
    if (!display) {
        return std::nullopt;
    }
    const Window panel = panelWindow(display.get());
    XWindowAttributes attributes;
    if (panel == None || !XGetWindowAttributes(display.get(), panel, &attributes)) {
        return std::nullopt;
    }
    // The icons are drawn into the panel's window; they are where it is not its background.
    const auto destroy = [](XImage* image) { XDestroyImage(image); };
    // Declared after the display, so the image is destroyed before the connection closes.
    // XDestroyImage is a macro and has no address to pass, hence the lambda.
    const std::unique_ptr<XImage, decltype(destroy)> image(
        XGetImage(display.get(), panel, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes,
                  ZPixmap),
        destroy);
    if (!image) {
        return std::nullopt;
    }
    // The top left pixel stands for the background, so no icon may cover it and the background
    // must be one plain colour.
    const unsigned long background = XGetPixel(image.get(), 0, 0);
    // An inverted box: the first differing pixel sets all four edges, and right stays -1 when
    // there is none.
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = 0; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
            if (XGetPixel(image.get(), x, y) != background) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) {
        return std::nullopt;
    }
    int x = 0, y = 0;
    Window child;
    // Icon pixels from x 4 to 27 and y 2 to 21 have their middle at (15, 11); in a panel whose
    // origin is at (100, 0) that is (115, 11) on the screen.
    XTranslateCoordinates(display.get(), panel, DefaultRootWindow(display.get()), (left + right) / 2,
                          (top + bottom) / 2, &x, &y, &child);
    return QPoint(x, y);
}

bool StatusNotifierHost::hostRegistered() const
{
    // A failed property read is an invalid QVariant, which toBool() turns into false, so a watcher
    // that does not answer yet just means another poll.
    return bus_
        .property("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                  "IsStatusNotifierHostRegistered")
        .toBool();
}

} // namespace tavro::test

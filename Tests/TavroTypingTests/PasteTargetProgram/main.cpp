// A window of another program that takes pasted text as a busy program does: it works
// through its key events in order, and on Control+V it asks for the clipboard only after
// the given delay, holding back the keys that came after until the text has arrived.
//
//   tavro-paste-target DISPLAY DELAY_MS|never
//
// It shows a window at the left edge, gives it the keyboard focus and prints "ready"; then
// one line per key it has worked through: "pasted TEXT" (or "pasted nothing" when the
// clipboard had no text), "key KP_Enter", or "key " and the key's characters. It ends when
// its standard input closes.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DISPLAY DELAY_MS|never\n", argv[0]);
        return 2;
    }
    const std::string delayArgument = argv[2];
    const std::optional<std::chrono::milliseconds> delay =
        delayArgument == "never" ? std::nullopt : std::optional(std::chrono::milliseconds(std::stol(delayArgument)));
    Display* display = XOpenDisplay(argv[1]);
    if (!display) {
        std::fprintf(stderr, "cannot open display %s\n", argv[1]);
        return 1;
    }
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 600, 300, 100, 0, 0, 0xFFFFFF);
    XSelectInput(display, window, KeyPressMask);
    XMapRaised(display, window);
    XSync(display, False);
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom property = XInternAtom(display, "TAVRO_PASTED", False);
    say("ready");

    std::deque<XKeyEvent> keys;
    // The paste being worked on: asking at the given time, then waiting for the answer.
    std::optional<Clock::time_point> askAt;
    bool asked = false;
    bool pasting = false;
    while (true) {
        // Work through the keys until a paste holds them up.
        while (!pasting && !keys.empty()) {
            XKeyEvent key = keys.front();
            keys.pop_front();
            char characters[16] = {};
            KeySym keysym = NoSymbol;
            const int length = XLookupString(&key, characters, sizeof characters - 1, &keysym, nullptr);
            if ((key.state & ControlMask) && (keysym == XK_v || keysym == XK_V)) {
                if (delay) {
                    pasting = true;
                    asked = false;
                    askAt = Clock::now() + *delay;
                }
            } else if (keysym == XK_KP_Enter) {
                say("key KP_Enter");
            } else if (length > 0) {
                say("key " + std::string(characters, std::size_t(length)));
            }
        }
        if (pasting && !asked && Clock::now() >= *askAt) {
            XConvertSelection(display, clipboard, utf8, property, window, CurrentTime);
            XFlush(display);
            asked = true;
        }
        int timeout = -1;
        if (pasting && !asked) {
            timeout = int(std::chrono::ceil<std::chrono::milliseconds>(*askAt - Clock::now()).count());
            timeout = timeout < 0 ? 0 : timeout;
        }
        if (XPending(display) == 0) {
            pollfd fds[] = {{ConnectionNumber(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
            poll(fds, 2, timeout);
            if (fds[1].revents != 0) {
                char ignored[64];
                if (read(STDIN_FILENO, ignored, sizeof ignored) <= 0) {
                    break;
                }
            }
        }
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == KeyPress) {
                keys.push_back(event.xkey);
            } else if (event.type == SelectionNotify && pasting && asked) {
                std::string text = "nothing";
                if (event.xselection.property != None) {
                    Atom type = None;
                    int format = 0;
                    unsigned long count = 0, remaining = 0;
                    unsigned char* data = nullptr;
                    if (XGetWindowProperty(display, window, property, 0, 1 << 16, True, AnyPropertyType, &type,
                                           &format, &count, &remaining, &data)
                            == Success
                        && data) {
                        text = std::string(reinterpret_cast<char*>(data), count);
                        XFree(data);
                    }
                }
                say("pasted " + text);
                pasting = false;
            }
        }
    }
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return 0;
}

#include "TavroPlatform/X11TrayWatch.hpp"

#include "TavroPlatform/X11Atoms.hpp"

#include <X11/extensions/Xfixes.h>

namespace tavro {

struct X11TrayWatch::State {
    State(MainLoop& loop, Changed onChanged) : loop(loop), onChanged(std::move(onChanged)) {}

    ~State()
    {
        watch.cancel();
        if (display) {
            XCloseDisplay(display);
        }
    }

    MainLoop& loop;
    Changed onChanged;
    Display* display = nullptr;
    Atom selection = None;
    int fixesEventBase = 0;
    bool present = false;
    TaskHandle watch;
    std::weak_ptr<State> self;

    void open(const std::string& name)
    {
        display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
        if (!display) {
            return;
        }
        selection = X11Atoms::intern(display).systemTray;
        int fixesErrorBase = 0, major = 1, minor = 0;
        // Before the owner is asked for, so that no change after the answer goes unheard.
        if (XFixesQueryExtension(display, &fixesEventBase, &fixesErrorBase)
            && XFixesQueryVersion(display, &major, &minor)) {
            XFixesSelectSelectionInput(display, DefaultRootWindow(display), selection,
                                       XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask
                                           | XFixesSelectionClientCloseNotifyMask);
            watch = loop.watchFd(ConnectionNumber(display), [weak = self] {
                if (auto state = weak.lock()) {
                    state->readEvents();
                }
            });
        }
        present = ownerThere();
        // Waiting for the answer may have read announcements into Xlib's queue, where the
        // watched descriptor no longer shows them.
        if (XQLength(display) > 0) {
            loop.post([weak = self] {
                if (auto state = weak.lock(); state && !state->watch.isCancelled()) {
                    state->readEvents();
                }
            });
        }
    }

    bool ownerThere() { return XGetSelectionOwner(display, selection) != None; }

    void readEvents()
    {
        while (XPending(display) > 0) {
            bool announced = false;
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                announced = announced || event.type == fixesEventBase + XFixesSelectionNotify;
            }
            // The server's answer now is the latest word, whichever announcements were
            // read before it.
            if (announced) {
                set(ownerThere());
            }
        }
    }

    void set(bool now)
    {
        if (now != present) {
            present = now;
            onChanged(now);
        }
    }
};

X11TrayWatch::X11TrayWatch(MainLoop& loop, std::string displayName, Changed onChanged)
    : state_(std::make_shared<State>(loop, std::move(onChanged)))
{
    state_->self = state_;
    state_->open(displayName);
}

X11TrayWatch::~X11TrayWatch() = default;

bool X11TrayWatch::present() const { return state_->present; }

} // namespace tavro

#pragma once

#include "Support/XvfbServer.hpp"

#include <QApplication>

#include <cstdlib>
#include <memory>

namespace tavro::test {

// A private Xvfb server with the process's QApplication on it through the xcb platform,
// for tests that show real windows and press real keys. Without a running server there is
// no application; the server says why. Made once per test program, before any widget.
class XvfbApplication {
public:
    XvfbApplication()
    {
        if (server_.running()) {
            ::setenv("DISPLAY", server_.display().c_str(), 1);
            ::setenv("QT_QPA_PLATFORM", "xcb", 1);
            app_ = std::make_unique<QApplication>(argc_, argv_);
        }
    }

    const XvfbServer& server() const { return server_; }

private:
    static inline int argc_ = 1;
    static inline char name_[] = "tavro-tests";
    static inline char* argv_[] = {name_, nullptr};

    XvfbServer server_;
    // Goes before the server it is connected to.
    std::unique_ptr<QApplication> app_;
};

} // namespace tavro::test

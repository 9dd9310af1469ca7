#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace tavro::test {

// A private Xvfb server for tests and benchmarks: started on a free display number that
// the server picks itself (-displayfd), ready to accept connections once the constructor
// returns, and stopped by the destructor. It never resets (-noreset): by default a server
// resets when its last client leaves and refuses the next connection while it does, and
// tests open and close connections in turn.
class XvfbServer {
public:
    // extraArguments go to Xvfb after the usual ones, such as {"-extension", "XTEST"} for a
    // server without that extension.
    explicit XvfbServer(std::vector<std::string> extraArguments = {});
    ~XvfbServer();

    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return pid_ > 0 && error_.empty(); }
    // Why the server is not running.
    const std::string& error() const { return error_; }
    // Such as ":3".
    const std::string& display() const { return display_; }

private:
    void stop();

    pid_t pid_ = -1;
    std::string display_;
    std::string error_;
};

} // namespace tavro::test

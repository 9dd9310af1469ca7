#pragma once

#include <QProcess>

#include <string>

namespace tavro::test {

// A system tray on an X display, as a desktop's panel offers one: the "trayer" program,
// which embeds icons by the freedesktop tray protocol. Ready once the constructor returns
// (it owns the tray selection); gone, selection released, once the destructor returns.
class TrayHost {
public:
    explicit TrayHost(const std::string& display);
    ~TrayHost();

    TrayHost(const TrayHost&) = delete;
    TrayHost& operator=(const TrayHost&) = delete;

    bool running() const { return error_.empty(); }
    // Why the tray is not running.
    const std::string& error() const { return error_; }

private:
    bool trayOwned() const;

    std::string display_;
    QProcess process_;
    std::string error_;
};

} // namespace tavro::test

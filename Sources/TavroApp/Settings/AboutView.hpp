#pragma once

#include "TavroAppModel/AppModel.hpp"

#include <QString>
#include <QWidget>

#include <optional>
#include <string>

namespace tavro {

// The application's symbol, name, version and the number of built-in device templates.
class AboutView final : public QWidget {
public:
    explicit AboutView(AppModel& model, QWidget* parent = nullptr);

    // "Version {version} ({build})", a missing value shown as "–".
    static QString versionLine(const std::optional<std::string>& version, const std::optional<std::string>& build);
};

} // namespace tavro

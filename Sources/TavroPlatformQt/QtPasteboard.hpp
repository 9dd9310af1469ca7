#pragma once

#include "TavroPlatform/Pasteboard.hpp"

namespace tavro {

// The CLIPBOARD selection through QClipboard; needs a QGuiApplication. X11 has one item at
// most: contents() gives one item with every format that has data, and restore() keeps
// the last of several items.
class QtPasteboard final : public Pasteboard {
public:
    std::vector<PasteboardItem> contents() override;
    void setText(std::string_view text) override;
    void restore(const std::vector<PasteboardItem>& items) override;
};

} // namespace tavro

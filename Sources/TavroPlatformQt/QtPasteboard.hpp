#pragma once

#include "TavroPlatform/Pasteboard.hpp"

#include <memory>

namespace tavro {

// The CLIPBOARD selection through QClipboard; needs a QGuiApplication, which it must not
// outlive. X11 has one item at most: contents() gives one item with every format that has
// data, and restore() keeps the last of several items.
//
// Qt serves the text of setText() to whoever asks; the requests that reach Qt over X11 are
// watched on their way in, so that textFetchedBy() names the window of each. Where Qt does
// not run on X11 nobody is seen to fetch.
class QtPasteboard final : public Pasteboard {
public:
    QtPasteboard();
    ~QtPasteboard() override;

    QtPasteboard(const QtPasteboard&) = delete;
    QtPasteboard& operator=(const QtPasteboard&) = delete;

    std::vector<PasteboardItem> contents() override;
    void setText(std::string_view text) override;
    std::vector<std::uint64_t> textFetchedBy() override;
    bool servesOwnContents() override;
    void restore(const std::vector<PasteboardItem>& items) override;

private:
    class RequestWatch;

    std::unique_ptr<RequestWatch> watch_;
};

} // namespace tavro

#pragma once

#include "TavroPlatform/Bytes.hpp"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tavro {

// One item of the system clipboard: its data by type (a MIME type).
using PasteboardItem = std::map<std::string, Bytes>;

// The system-wide clipboard. Main thread only.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // A copy of the whole current contents, item by item; a type whose data cannot be
    // read is left out. Empty when the clipboard is empty.
    virtual std::vector<PasteboardItem> contents() = 0;

    // Replaces the contents with the text as plain text.
    virtual void setText(std::string_view text) = 0;

    // Replaces the contents with the items, in their order; no items leaves it empty.
    virtual void restore(const std::vector<PasteboardItem>& items) = 0;
};

} // namespace tavro

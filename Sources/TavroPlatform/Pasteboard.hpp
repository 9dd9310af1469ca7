#pragma once

#include "TavroPlatform/Bytes.hpp"

#include <cstdint>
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

    // Replaces the contents with the text as plain text, and starts listing who fetches it.
    virtual void setText(std::string_view text) = 0;

    // The windows (X windows here) that have fetched the text of the last setText() from
    // this program, oldest first.
    virtual std::vector<std::uint64_t> textFetchedBy() = 0;

    // Whether the clipboard still holds what this program put there last; false once
    // another program has taken it over, serving whatever it copied in its place.
    virtual bool servesOwnContents() = 0;

    // Replaces the contents with the items, in their order; no items leaves it empty.
    virtual void restore(const std::vector<PasteboardItem>& items) = 0;
};

} // namespace tavro

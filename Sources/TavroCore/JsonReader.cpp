#include "TavroCore/JsonReader.hpp"

#include "TavroCore/Utf8.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace tavro {

namespace {

using nlohmann::json;

constexpr std::size_t maxQuotedTokenLength = 40;

// Builds a JsonValue from the parser's events without recursion, so depth costs no stack.
class TreeBuilder final : public nlohmann::json_sax<json> {
public:
    explicit TreeBuilder(std::size_t maxDepth) : maxDepth_(maxDepth) {}

    bool null() override { return add(JsonValue()); }
    bool boolean(bool value) override { return add(JsonValue(value)); }
    // A JSON integer has no leading zeros and no plus sign, so its value gives back its
    // text; only "-0" comes back as "0".
    bool number_integer(number_integer_t value) override { return add(JsonNumber::of(value)); }
    bool number_unsigned(number_unsigned_t value) override { return add(JsonNumber::of(value)); }
    bool number_float(number_float_t, const string_t& text) override
    {
        // The lexer writes the C locale's decimal point into the token (a comma once the
        // application has set a German locale); the grammar allows only '.' there.
        std::string kept = text;
        std::replace_if(
            kept.begin(), kept.end(),
            [](char c) { return !(c >= '0' && c <= '9') && c != '-' && c != '+' && c != 'e' && c != 'E'; }, '.');
        auto number = JsonNumber::fromText(kept);
        if (!number) {
            failure_ = "unreadable number " + kept;
            return false;
        }
        return add(std::move(*number));
    }
    bool string(string_t& value) override { return add(JsonValue(std::move(value))); }
    bool binary(binary_t&) override
    {
        failure_ = "binary value";
        return false;
    }
    bool start_object(std::size_t) override { return open(JsonValue::Object{}); }
    bool key(string_t& key) override
    {
        stack_.back().key = std::move(key);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(JsonValue::Array{}); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t position, const std::string& lastToken, const nlohmann::detail::exception& error) override
    {
        position_ = position;
        failure_ = describeParseError(error.what(), lastToken);
        return false;
    }

    bool depthExceeded() const { return depthExceeded_; }
    const std::optional<std::size_t>& position() const { return position_; }
    const std::string& failure() const { return failure_; }
    JsonValue takeRoot() { return std::move(root_); }

private:
    struct Open {
        JsonValue container;
        std::string key; // the pending key while container is an object
    };

    bool add(JsonValue value)
    {
        if (stack_.empty()) {
            root_ = std::move(value);
            return true;
        }
        auto& top = stack_.back();
        if (auto* elements = top.container.array()) {
            elements->push_back(std::move(value));
        } else {
            top.container.object()->insert_or_assign(std::move(top.key), std::move(value));
        }
        return true;
    }

    bool open(JsonValue container)
    {
        if (stack_.size() >= maxDepth_) {
            depthExceeded_ = true;
            return false;
        }
        stack_.push_back(Open{std::move(container), {}});
        return true;
    }

    bool close()
    {
        auto finished = std::move(stack_.back().container);
        stack_.pop_back();
        return add(std::move(finished));
    }

    // The library's text without its "[json.exception...] parse error at line L, column C: "
    // prefix (we give our own position), with a long token cut short and the bytes of a
    // malformed token made valid text.
    static std::string describeParseError(std::string text, const std::string& lastToken)
    {
        if (text.starts_with("[json.exception.")) {
            const auto end = text.find("] ");
            if (end != std::string::npos) {
                text.erase(0, end + 2);
            }
        }
        if (text.starts_with("parse error")) {
            const auto colon = text.find(": ");
            if (colon != std::string::npos) {
                text.erase(0, colon + 2);
            }
        }
        if (lastToken.size() > maxQuotedTokenLength) {
            const auto at = text.find(lastToken);
            if (at != std::string::npos) {
                text.replace(at, lastToken.size(), lastToken.substr(0, maxQuotedTokenLength) + "...");
            }
        }
        return repairedUtf8(text);
    }

    std::size_t maxDepth_;
    std::vector<Open> stack_;
    JsonValue root_;
    bool depthExceeded_ = false;
    std::optional<std::size_t> position_;
    std::string failure_;
};

// Offset of the bracket that opens container number maxDepth + 1. Only called after the
// parser accepted everything before it, so strings are the only thing to step over.
std::size_t offsetOfTooDeepContainer(std::string_view text, std::size_t maxDepth)
{
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) {
                return i;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return text.size();
}

JsonSyntaxError errorAt(std::string_view text, std::size_t offset, std::string detail)
{
    offset = std::min(offset, text.size());
    const auto before = text.substr(0, offset);
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const auto lineStart = before.rfind('\n');
    const std::size_t column = offset - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    return JsonSyntaxError(offset, line, column, std::move(detail));
}

std::string positionText(std::size_t line, std::size_t column)
{
    return "invalid JSON at line " + std::to_string(line) + ", column " + std::to_string(column);
}

} // namespace

JsonSyntaxError::JsonSyntaxError(std::size_t byteOffset, std::size_t line, std::size_t column, std::string detail)
    : std::runtime_error(positionText(line, column) + ": " + detail)
    , byteOffset_(byteOffset)
    , line_(line)
    , column_(column)
    , detail_(std::move(detail))
{
}

JsonValue readJson(std::string_view text, std::size_t maxDepth)
{
    TreeBuilder builder(maxDepth);
    bool accepted = false;
    try {
        accepted = json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const json::exception& error) {
        throw errorAt(text, text.size(), error.what());
    }
    if (accepted) {
        return builder.takeRoot();
    }
    if (builder.depthExceeded()) {
        throw errorAt(text, offsetOfTooDeepContainer(text, maxDepth),
                      "containers nested deeper than " + std::to_string(maxDepth) + " levels");
    }
    // The library counts the character it stopped at as read.
    const std::size_t stop = builder.position().value_or(text.size() + 1);
    throw errorAt(text, stop > 0 ? stop - 1 : 0, builder.failure());
}

} // namespace tavro

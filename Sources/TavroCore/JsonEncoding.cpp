#include "TavroCore/JsonEncoding.hpp"

namespace tavro {

JsonValue encodeDecimal(const Decimal& value)
{
    // Decimal::text() is always plain JSON number grammar.
    return JsonValue(JsonNumber::fromText(value.text()).value());
}

} // namespace tavro

#include "TavroCore/TriggerCoding.hpp"

#include "TavroCore/JsonEncoding.hpp"

namespace tavro {

template <>
HotKeySpec decode<HotKeySpec>(const DecodingNode& node)
{
    HotKeySpec hotKey;
    hotKey.keyCode = node.requiredUInt32("keyCode");
    hotKey.carbonModifiers = node.requiredUInt32("carbonModifiers");
    hotKey.display = node.requiredText("display");
    return hotKey;
}

JsonValue encode(const HotKeySpec& hotKey)
{
    return JsonValue::Object{
        {"keyCode", encodeInteger(hotKey.keyCode)},
        {"carbonModifiers", encodeInteger(hotKey.carbonModifiers)},
        {"display", encodeText(hotKey.display)},
    };
}

template <>
Trigger decode<Trigger>(const DecodingNode& node)
{
    node.object();
    Trigger trigger;
    if (const auto id = node.optionalUuid("id")) {
        trigger.id = *id;
    }
    trigger.name = node.optionalText("name").value_or(Text());
    trigger.command = node.optionalText("command").value_or(Text());
    trigger.hotKey = node.optional("hotKey", decode<HotKeySpec>);
    trigger.intervalMs = node.optionalInt64("intervalMs");
    trigger.showInMenu = node.optionalBool("showInMenu").value_or(true);
    return trigger;
}

JsonValue encode(const Trigger& trigger)
{
    JsonValue::Object object{
        {"id", encodeUuid(trigger.id)},
        {"name", encodeText(trigger.name)},
        {"command", encodeText(trigger.command)},
        {"showInMenu", trigger.showInMenu},
    };
    putOptional(object, "hotKey", trigger.hotKey, [](const HotKeySpec& hotKey) { return encode(hotKey); });
    putOptional(object, "intervalMs", trigger.intervalMs, encodeInteger<std::int64_t>);
    return object;
}

} // namespace tavro

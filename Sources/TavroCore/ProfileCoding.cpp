#include "TavroCore/ProfileCoding.hpp"

#include "TavroCore/JsonEncoding.hpp"

namespace tavro {

namespace {

// The escape-notation text of CR LF, four characters.
const Text crlfTerminator = "\\r\\n";
constexpr std::int64_t defaultIdleGapMs = 100;

// Unrecognised case names are reported on the "type" key, in German only.
[[noreturn]] void failUnknownType(const DecodingNode& node, const std::string& description)
{
    node.requiredMember("type").fail(DecodingError::Kind::dataCorrupted, description);
}

} // namespace

template <>
DeviceProfile decode<DeviceProfile>(const DecodingNode& node)
{
    node.object();
    const auto id = node.optionalUuid("id");
    auto name = node.optionalText("name").value_or("Device");
    const auto enabled = node.optionalBool("enabled").value_or(true);
    auto templateID = node.optionalText("templateID");
    auto source = node.optional("source", decode<SourceKind>).value_or(SourceKind::Serial{});
    auto serial = node.optional("serial", decode<SerialSettings>).value_or(SerialSettings{});
    auto framing = node.optional("framing", decode<FramingRule>).value_or(FramingRule{});
    auto parse = node.required("parse", decode<ParseRule>);
    // A profile without "output" types its readings, as a new profile does.
    auto output = node.optional("output", decode<OutputRule>).value_or(OutputRule{});
    auto triggers = node.optionalArray("triggers", decode<Trigger>).value_or(std::vector<Trigger>{});
    auto initCommands = node.optionalArray("initCommands", &DecodingNode::text).value_or(std::vector<Text>{});
    return DeviceProfile{
        .id = id ? *id : Uuid::random(),
        .name = std::move(name),
        .enabled = enabled,
        .templateID = std::move(templateID),
        .source = std::move(source),
        .serial = serial,
        .framing = std::move(framing),
        .parse = std::move(parse),
        .output = std::move(output),
        .triggers = std::move(triggers),
        .initCommands = std::move(initCommands),
    };
}

JsonValue encode(const DeviceProfile& profile)
{
    JsonValue::Object object{
        {"id", encodeUuid(profile.id)},
        {"name", encodeText(profile.name)},
        {"enabled", profile.enabled},
        {"source", encode(profile.source)},
        {"serial", encode(profile.serial)},
        {"framing", encode(profile.framing)},
        {"parse", encode(profile.parse)},
        {"output", encode(profile.output)},
        {"triggers", encodeArray(profile.triggers, [](const Trigger& trigger) { return encode(trigger); })},
        {"initCommands", encodeArray(profile.initCommands, encodeText)},
    };
    putOptional(object, "templateID", profile.templateID, encodeText);
    return object;
}

template <>
SourceKind decode<SourceKind>(const DecodingNode& node)
{
    const auto type = node.requiredString("type");
    if (type == "serial") {
        SourceKind::Serial serial;
        serial.path = node.optionalText("path").value_or(Text());
        serial.match = node.optional("match", decode<PortMatch>);
        return serial;
    }
    if (type == "tcp") {
        SourceKind::TCP tcp;
        tcp.host = node.optionalText("host").value_or(Text());
        tcp.port = node.optionalInt64("port").value_or(0);
        return tcp;
    }
    failUnknownType(node, "unbekannte Quelle " + type);
}

JsonValue encode(const SourceKind& source)
{
    if (const auto* serial = source.serial()) {
        JsonValue::Object object{{"type", "serial"}, {"path", encodeText(serial->path)}};
        putOptional(object, "match", serial->match, [](const PortMatch& match) { return encode(match); });
        return object;
    }
    const auto& tcp = *source.tcp();
    return JsonValue::Object{{"type", "tcp"}, {"host", encodeText(tcp.host)}, {"port", encodeInteger(tcp.port)}};
}

template <>
PortMatch decode<PortMatch>(const DecodingNode& node)
{
    node.object();
    PortMatch match;
    match.vendorID = node.optionalInt64("vendorID");
    match.productID = node.optionalInt64("productID");
    match.serialNumber = node.optionalText("serialNumber");
    return match;
}

JsonValue encode(const PortMatch& match)
{
    JsonValue::Object object;
    putOptional(object, "vendorID", match.vendorID, encodeInteger<std::int64_t>);
    putOptional(object, "productID", match.productID, encodeInteger<std::int64_t>);
    putOptional(object, "serialNumber", match.serialNumber, encodeText);
    return object;
}

template <>
SerialSettings decode<SerialSettings>(const DecodingNode& node)
{
    node.object();
    SerialSettings settings;
    settings.baudRate = node.optionalInt64("baudRate").value_or(settings.baudRate);
    settings.dataBits = node.optionalInt64("dataBits").value_or(settings.dataBits);
    settings.parity = node.optionalEnumeration<Parity>("parity").value_or(settings.parity);
    settings.stopBits = node.optionalInt64("stopBits").value_or(settings.stopBits);
    settings.flowControl = node.optionalEnumeration<FlowControl>("flowControl").value_or(settings.flowControl);
    settings.dtr = node.optionalBool("dtr").value_or(settings.dtr);
    settings.rts = node.optionalBool("rts").value_or(settings.rts);
    settings.interCharDelayMs = node.optionalInt64("interCharDelayMs").value_or(settings.interCharDelayMs);
    return settings;
}

JsonValue encode(const SerialSettings& settings)
{
    return JsonValue::Object{
        {"baudRate", encodeInteger(settings.baudRate)},
        {"dataBits", encodeInteger(settings.dataBits)},
        {"parity", encodeEnumeration(settings.parity)},
        {"stopBits", encodeInteger(settings.stopBits)},
        {"flowControl", encodeEnumeration(settings.flowControl)},
        {"dtr", settings.dtr},
        {"rts", settings.rts},
        {"interCharDelayMs", encodeInteger(settings.interCharDelayMs)},
    };
}

template <>
FramingRule decode<FramingRule>(const DecodingNode& node)
{
    const auto type = node.requiredString("type");
    if (type == "terminator") {
        return FramingRule::Terminator{node.optionalText("terminator").value_or(crlfTerminator)};
    }
    if (type == "startEnd") {
        FramingRule::StartEnd rule;
        rule.start = node.requiredText("start");
        rule.end = node.requiredText("end");
        return rule;
    }
    if (type == "fixedLength") {
        return FramingRule::FixedLength{node.requiredInt64("length")};
    }
    if (type == "idleGap") {
        return FramingRule::IdleGap{node.optionalInt64("milliseconds").value_or(defaultIdleGapMs)};
    }
    failUnknownType(node, "unbekannter Rahmentyp " + type);
}

JsonValue encode(const FramingRule& framing)
{
    struct Encoder {
        JsonValue operator()(const FramingRule::Terminator& rule) const
        {
            return JsonValue::Object{{"type", "terminator"}, {"terminator", encodeText(rule.terminator)}};
        }
        JsonValue operator()(const FramingRule::StartEnd& rule) const
        {
            return JsonValue::Object{{"type", "startEnd"}, {"start", encodeText(rule.start)}, {"end", encodeText(rule.end)}};
        }
        JsonValue operator()(const FramingRule::FixedLength& rule) const
        {
            return JsonValue::Object{{"type", "fixedLength"}, {"length", encodeInteger(rule.length)}};
        }
        JsonValue operator()(const FramingRule::IdleGap& rule) const
        {
            return JsonValue::Object{{"type", "idleGap"}, {"milliseconds", encodeInteger(rule.milliseconds)}};
        }
    };
    return std::visit(Encoder{}, framing.value);
}

template <>
ParseRule decode<ParseRule>(const DecodingNode& node)
{
    node.object();
    ParseRule rule;
    rule.pattern = node.requiredText("pattern");
    rule.stableStatuses = node.optionalArray("stableStatuses", &DecodingNode::text).value_or(std::vector<Text>{});
    rule.unstableStatuses = node.optionalArray("unstableStatuses", &DecodingNode::text).value_or(std::vector<Text>{});
    rule.ignorePattern = node.optionalText("ignorePattern");
    rule.errorPattern = node.optionalText("errorPattern");
    rule.decimalSeparator = node.optionalText("decimalSeparator").value_or(rule.decimalSeparator);
    rule.caseInsensitive = node.optionalBool("caseInsensitive").value_or(rule.caseInsensitive);
    rule.unstableWhenUnitMissing = node.optionalBool("unstableWhenUnitMissing").value_or(rule.unstableWhenUnitMissing);
    rule.textValue = node.optionalBool("textValue").value_or(rule.textValue);
    rule.decoder = node.optionalText("decoder");
    return rule;
}

JsonValue encode(const ParseRule& rule)
{
    JsonValue::Object object{
        {"pattern", encodeText(rule.pattern)},
        {"stableStatuses", encodeArray(rule.stableStatuses, encodeText)},
        {"unstableStatuses", encodeArray(rule.unstableStatuses, encodeText)},
        {"decimalSeparator", encodeText(rule.decimalSeparator)},
        {"caseInsensitive", rule.caseInsensitive},
        {"unstableWhenUnitMissing", rule.unstableWhenUnitMissing},
        {"textValue", rule.textValue},
    };
    putOptional(object, "ignorePattern", rule.ignorePattern, encodeText);
    putOptional(object, "errorPattern", rule.errorPattern, encodeText);
    putOptional(object, "decoder", rule.decoder, encodeText);
    return object;
}

} // namespace tavro

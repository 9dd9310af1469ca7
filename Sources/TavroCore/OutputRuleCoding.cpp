#include "TavroCore/OutputRuleCoding.hpp"

#include "TavroCore/JsonEncoding.hpp"

namespace tavro {

template <>
TypingOutput decode<TypingOutput>(const DecodingNode& node)
{
    node.object();
    TypingOutput typing;
    typing.template_ = node.optionalText("template").value_or(typing.template_);
    typing.decimalSeparator = node.optionalEnumeration<DecimalOut>("decimalSeparator").value_or(typing.decimalSeparator);
    typing.fractionDigits = node.optionalInt64("fractionDigits");
    typing.onlyWhenFrontmost = node.optionalArray("onlyWhenFrontmost", &DecodingNode::text).value_or(std::vector<Text>{});
    typing.method = node.optionalEnumeration<TypingMethod>("method").value_or(typing.method);
    typing.perChunkDelayMs = node.optionalInt64("perChunkDelayMs").value_or(typing.perChunkDelayMs);
    return typing;
}

JsonValue encode(const TypingOutput& typing)
{
    JsonValue::Object object{
        {"template", encodeText(typing.template_)},
        {"decimalSeparator", encodeEnumeration(typing.decimalSeparator)},
        {"onlyWhenFrontmost", encodeArray(typing.onlyWhenFrontmost, encodeText)},
        {"method", encodeEnumeration(typing.method)},
        {"perChunkDelayMs", encodeInteger(typing.perChunkDelayMs)},
    };
    putOptional(object, "fractionDigits", typing.fractionDigits, encodeInteger<std::int64_t>);
    return object;
}

template <>
CSVOutput decode<CSVOutput>(const DecodingNode& node)
{
    node.object();
    CSVOutput csv;
    csv.folder = node.optionalText("folder");
    csv.filePerDay = node.optionalBool("filePerDay").value_or(csv.filePerDay);
    csv.decimalSeparator = node.optionalEnumeration<DecimalOut>("decimalSeparator").value_or(csv.decimalSeparator);
    return csv;
}

JsonValue encode(const CSVOutput& csv)
{
    JsonValue::Object object{
        {"filePerDay", csv.filePerDay},
        {"decimalSeparator", encodeEnumeration(csv.decimalSeparator)},
    };
    putOptional(object, "folder", csv.folder, encodeText);
    return object;
}

template <>
AppleEventsOutput decode<AppleEventsOutput>(const DecodingNode& node)
{
    node.object();
    AppleEventsOutput appleEvents;
    appleEvents.app = node.optionalEnumeration<SpreadsheetApp>("app").value_or(appleEvents.app);
    appleEvents.move = node.optionalEnumeration<CellMove>("move").value_or(appleEvents.move);
    return appleEvents;
}

JsonValue encode(const AppleEventsOutput& appleEvents)
{
    return JsonValue::Object{
        {"app", encodeEnumeration(appleEvents.app)},
        {"move", encodeEnumeration(appleEvents.move)},
    };
}

template <>
FilterRule decode<FilterRule>(const DecodingNode& node)
{
    node.object();
    FilterRule filter;
    filter.onlyStable = node.optionalBool("onlyStable").value_or(filter.onlyStable);
    filter.onlyOnChange = node.optionalBool("onlyOnChange").value_or(filter.onlyOnChange);
    filter.minIntervalMs = node.optionalInt64("minIntervalMs").value_or(filter.minIntervalMs);
    filter.minValue = node.optionalDecimal("minValue");
    filter.maxValue = node.optionalDecimal("maxValue");
    filter.skipZero = node.optionalBool("skipZero").value_or(filter.skipZero);
    return filter;
}

JsonValue encode(const FilterRule& filter)
{
    JsonValue::Object object{
        {"onlyStable", filter.onlyStable},
        {"onlyOnChange", filter.onlyOnChange},
        {"minIntervalMs", encodeInteger(filter.minIntervalMs)},
        {"skipZero", filter.skipZero},
    };
    putOptional(object, "minValue", filter.minValue, encodeDecimal);
    putOptional(object, "maxValue", filter.maxValue, encodeDecimal);
    return object;
}

template <>
OutputRule decode<OutputRule>(const DecodingNode& node)
{
    node.object();
    OutputRule output;
    output.typing = node.optional("typing", decode<TypingOutput>);
    output.csv = node.optional("csv", decode<CSVOutput>);
    output.appleEvents = node.optional("appleEvents", decode<AppleEventsOutput>);
    output.filter = node.optional("filter", decode<FilterRule>).value_or(FilterRule{});
    return output;
}

JsonValue encode(const OutputRule& output)
{
    JsonValue::Object object{{"filter", encode(output.filter)}};
    putOptional(object, "typing", output.typing, [](const TypingOutput& typing) { return encode(typing); });
    putOptional(object, "csv", output.csv, [](const CSVOutput& csv) { return encode(csv); });
    putOptional(object, "appleEvents", output.appleEvents,
                [](const AppleEventsOutput& appleEvents) { return encode(appleEvents); });
    return object;
}

} // namespace tavro

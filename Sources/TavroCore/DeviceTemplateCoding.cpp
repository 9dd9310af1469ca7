/*
 * Builds templates and their examples from decoded nodes, key by key into a default-made result.
 * The specialisation for templates calls the ones for its nested parts, and an exception from one
 * of them leaves no half-filled template behind.
 */
#include "TavroCore/DeviceTemplateCoding.hpp"

#include "TavroCore/ProfileCoding.hpp"
#include "TavroCore/TriggerCoding.hpp"

namespace tavro {

template <>
DeviceTemplate decode<DeviceTemplate>(const DecodingNode& node)
{
    node.object();
    DeviceTemplate result;
    result.id = node.requiredText("id");
    result.name = node.requiredText("name");
    result.manufacturer = node.optionalText("manufacturer").value_or(Text());
    result.models = node.optionalArray("models", &DecodingNode::text).value_or(std::vector<Text>{});
    result.notes = node.optionalText("notes").value_or(Text());
    result.sources = node.optionalArray("sources", &DecodingNode::text).value_or(std::vector<Text>{});
    result.serial = node.optional("serial", decode<SerialSettings>).value_or(SerialSettings{});
    result.framing = node.optional("framing", decode<FramingRule>).value_or(FramingRule{});
    result.parse = node.required("parse", decode<ParseRule>);
    result.triggers = node.optionalArray("triggers", decode<Trigger>).value_or(std::vector<Trigger>{});
    result.initCommands = node.optionalArray("initCommands", &DecodingNode::text).value_or(std::vector<Text>{});
    // Stays optional, unlike manufacturer and notes, so an absent probe can be told from an empty
    // one.
    result.probe = node.optionalText("probe");
    result.simModel = node.optionalText("simModel");
    // The specialisation used here is defined further down; the header has to declare it before
    // this use.
    result.examples = node.optionalArray("examples", decode<TemplateExample>).value_or(std::vector<TemplateExample>{});
    return result;
}

template <>
TemplateExample decode<TemplateExample>(const DecodingNode& node)
{
    node.object();
    TemplateExample example;
    example.line = node.requiredText("line");
    example.value = node.optionalText("value");
    example.unit = node.optionalText("unit");
    example.stable = node.optionalBool("stable");
    // An absent kind stays absent; its meaning of "number" is not filled in here.
    example.kind = node.optionalText("kind");
    return example;
}

} // namespace tavro

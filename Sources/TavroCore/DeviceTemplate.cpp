/*
 * Makes device profiles from templates and hashes templates with their examples. A profile gets
 * copies of the template's settings but ids of its own, and templateID records where it came from.
 * The hash lists name the same members that the defaulted comparisons use.
 */
#include "TavroCore/DeviceTemplate.hpp"

namespace tavro {

DeviceProfile DeviceTemplate::makeProfile(std::optional<Text> name, SourceKind source) const
{
    // A copy, since the method is const and the template's own triggers keep their ids.
    auto profileTriggers = triggers;
    for (auto& trigger : profileTriggers) {
        // Hot-key actions and menu items find triggers by id, so two devices made from one
        // template must not share them.
        trigger.id = Uuid::random();
    }
    // The parameter hides the member of the same name, hence this->name for the fallback.
    return DeviceProfile{
        .id = Uuid::random(),
        .name = name ? std::move(*name) : this->name,
        .enabled = true,
        .templateID = id,
        .source = std::move(source),
        .serial = serial,
        .framing = framing,
        .parse = parse,
        .output = OutputRule{},
        .triggers = std::move(profileTriggers),
        .initCommands = initCommands,
    };
}

void hashAppend(Hasher& hasher, const TemplateExample& example)
{
    hashAll(hasher, example.line, example.value, example.unit, example.stable, example.kind);
}

void hashAppend(Hasher& hasher, const DeviceTemplate& deviceTemplate)
{
    hashAll(hasher, deviceTemplate.id, deviceTemplate.name, deviceTemplate.manufacturer, deviceTemplate.models,
            deviceTemplate.notes, deviceTemplate.sources, deviceTemplate.serial, deviceTemplate.framing,
            deviceTemplate.parse, deviceTemplate.triggers, deviceTemplate.initCommands, deviceTemplate.probe,
            deviceTemplate.simModel, deviceTemplate.examples);
}

} // namespace tavro

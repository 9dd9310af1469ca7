#pragma once

#include "TavroCore/DeviceProfile.hpp"
#include "TavroCore/FramingRule.hpp"
#include "TavroCore/Hash.hpp"
#include "TavroCore/ParseRule.hpp"
#include "TavroCore/SerialSettings.hpp"
#include "TavroCore/SourceKind.hpp"
#include "TavroCore/Text.hpp"
#include "TavroCore/Trigger.hpp"

#include <optional>
#include <vector>

namespace tavro {

// One sample line of an instrument with the reading it stands for. Nothing in the program
// reads the examples; they document the template and the template tests check them.
struct TemplateExample {
    // The bytes of one message as the instrument sends it, line end or markers included,
    // in the escape notation.
    Text line;
    // The reading's text as the parser makes it ("8.09", "-0.500", "ABC-123").
    std::optional<Text> value;
    std::optional<Text> unit;
    std::optional<bool> stable;
    // "number", "text", "error" or "ignored"; absent means "number".
    std::optional<Text> kind;

    friend bool operator==(const TemplateExample&, const TemplateExample&) = default;
};

// One kind of instrument as delivered with the application: its line settings, framing,
// parse rule and commands, from which new device profiles are made. Read only from a
// template file (DeviceTemplateCoding.hpp), never written.
struct DeviceTemplate {
    Text id;
    Text name;
    // The picker's sections; the first sort key.
    Text manufacturer;
    std::vector<Text> models;
    Text notes;
    std::vector<Text> sources;
    SerialSettings serial;
    FramingRule framing;
    ParseRule parse;
    std::vector<Trigger> triggers;
    // In the escape notation, sent after each connect.
    std::vector<Text> initCommands;
    // In the escape notation: what automatic detection sends to make the instrument answer.
    std::optional<Text> probe;
    // The id of the simulated instrument that speaks this protocol.
    std::optional<Text> simModel;
    std::vector<TemplateExample> examples;

    // A new enabled profile with a new id, the given name (the template's when none, an
    // empty one kept), this template's id as templateID, the given source, this template's
    // line settings, framing, parse rule and commands after connecting, its triggers in
    // order each with a new id, and the default output. Probe, simulator model, examples
    // and the descriptive fields stay behind.
    DeviceProfile makeProfile(std::optional<Text> name, SourceKind source) const;

    friend bool operator==(const DeviceTemplate&, const DeviceTemplate&) = default;
};

void hashAppend(Hasher& hasher, const TemplateExample& example);
void hashAppend(Hasher& hasher, const DeviceTemplate& deviceTemplate);

} // namespace tavro

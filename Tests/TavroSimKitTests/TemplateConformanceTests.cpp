// The contract between the delivered templates and the simulated instruments: whatever an
// instrument sends when asked as a device session asks it (the template's commands, or a
// print of its own), the template's framer and parser turn into the reading it stands for.

#include "TavroCore/Decimal.hpp"
#include "TavroCore/DeviceTemplate.hpp"
#include "TavroCore/Escapes.hpp"
#include "TavroCore/Framer.hpp"
#include "TavroCore/Parser.hpp"
#include "TavroCore/TemplateLibrary.hpp"
#include "TavroSimKit/SimCommands.hpp"
#include "TavroSimKit/SimModels.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tavro {
namespace {

const std::filesystem::path templateFolder = TAVRO_TEMPLATES_SOURCE_DIR;
const auto at = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));

// --- what each instrument shows, as its template must read it back ---

enum class UnitShown {
    asSet,      // the unit the instrument is set to
    whenStable, // the unit field stays blank while the weight moves
    none,
    pH,
    kgOrLb, // a status bit: lb when set to "lb", kg for anything else
};

struct Instrument {
    std::string_view model;
    UnitShown unit = UnitShown::asSet;
    bool showsStability = true;
    bool reportsOverload = true;
    // Decimals the instrument always shows, whatever it is set to.
    std::optional<int> fixedDecimals;
    // Digits its weight field holds; a weight beyond them cannot be shown.
    std::optional<int> displayDigits;
    // Sends codes, not measurements: each is a text reading of itself.
    bool sendsCodes = false;
};

const Instrument instruments[] = {
    {.model = "generic", .showsStability = false, .reportsOverload = false},
    {.model = "mtsics"},
    {.model = "pm"},
    {.model = "toledo", .unit = UnitShown::kgOrLb, .reportsOverload = false, .displayDigits = 6},
    {.model = "sartorius16", .unit = UnitShown::whenStable},
    {.model = "sartorius22", .unit = UnitShown::whenStable},
    {.model = "ohaus", .reportsOverload = false},
    {.model = "ohausScout", .reportsOverload = false},
    {.model = "kern", .unit = UnitShown::whenStable},
    {.model = "and"},
    {.model = "radwag"},
    {.model = "mitutoyo", .unit = UnitShown::none, .showsStability = false, .reportsOverload = false},
    {.model = "uwave", .unit = UnitShown::none, .showsStability = false, .reportsOverload = false},
    {.model = "ph", .unit = UnitShown::pH, .showsStability = false, .reportsOverload = false, .fixedDecimals = 3},
    {.model = "scanner", .reportsOverload = false, .sendsCodes = true},
};

const Instrument* instrumentFor(std::string_view model)
{
    const auto found = std::find_if(std::begin(instruments), std::end(instruments),
                                    [&](const Instrument& instrument) { return instrument.model == model; });
    return found == std::end(instruments) ? nullptr : found;
}

// --- the grid of states ---

struct Condition {
    std::string_view name;
    bool stable = true;
    bool overload = false;
};

// The weight as exact text, so that the expected reading is computed without binary
// rounding. No weight lies halfway between two shown values at any of the decimals:
// printf and the expectation round halves differently.
struct State {
    std::string_view weight;
    int decimals = 2;
    std::string_view unit = "g";
    Condition condition;

    double value() const
    {
        double number = 0;
        std::from_chars(weight.data(), weight.data() + weight.size(), number);
        return number;
    }

    // Settled at once, without noise or tare.
    std::unique_ptr<WeightState> make() const
    {
        auto state = std::make_unique<WeightState>(value(), 0, 0, condition.overload ? -1 : 1e12);
        state->setForcedUnstable(!condition.stable);
        return state;
    }
};

std::ostream& operator<<(std::ostream& out, const State& state)
{
    return out << state.weight << " " << state.unit << " at " << state.decimals << " decimals, "
               << state.condition.name;
}

std::vector<State> grid()
{
    const Condition conditions[] = {
        {"stable", true, false},
        {"unstable", false, false},
        {"overload", true, true},
        {"unstable overload", false, true},
    };
    const std::string_view weights[] = {"8.09", "-8.09", "0", "-0.0123", "98765.4321", "-1234.56"};
    const std::string_view units[] = {"g", "kg", "lb"};
    std::vector<State> states;
    for (const auto& condition : conditions) {
        for (const auto weight : weights) {
            for (int decimals = 0; decimals <= 4; ++decimals) {
                for (const auto unit : units) {
                    states.push_back({weight, decimals, unit, condition});
                }
            }
        }
    }
    return states;
}

bool fitsDisplay(const Instrument& instrument, const State& state)
{
    return !instrument.displayDigits
        || std::round(std::fabs(state.value()) * std::pow(10.0, state.decimals))
        < std::pow(10.0, *instrument.displayDigits);
}

struct Expected {
    std::string text;
    std::optional<std::string> unit;
    bool stable = true;
};

Expected expectedReading(const Instrument& instrument, const State& state)
{
    const int decimals = instrument.fixedDecimals.value_or(state.decimals);
    Expected expected{.text = Decimal::parsePlain(state.weight)->rounded(decimals)->text()};
    expected.stable = !instrument.showsStability || state.condition.stable;
    switch (instrument.unit) {
    case UnitShown::asSet: expected.unit = std::string(state.unit); break;
    case UnitShown::whenStable:
        if (state.condition.stable) {
            expected.unit = std::string(state.unit);
        }
        break;
    case UnitShown::none: break;
    case UnitShown::pH: expected.unit = "pH"; break;
    case UnitShown::kgOrLb: expected.unit = state.unit == "lb" ? "lb" : "kg"; break;
    }
    return expected;
}

// --- asking the instrument ---

// One way a session gets output from the instrument: the bytes of a command, or none for
// a print of its own (autoprint, continuous output).
struct Ask {
    std::string label;
    std::optional<Bytes> command;
    bool isProbe = false;
    // Found on a reference weight: the command zeroes the weight, or its answer changes
    // with the weight (a weighing command). Neither: an acknowledgement.
    bool zeroes = false;
    bool weighs = true;
};

struct Answer {
    Bytes sent;
    std::vector<std::string> lines;
    bool zeroed = false;
    // What the instrument still waits on: a command without its end.
    Bytes unfinished;
};

// What the simulator would send for this ask: each line as its bytes with the model's
// terminator, or a print's raw frame unchanged.
Answer answer(const SimModel& model, const Ask& ask, const State& state)
{
    const auto weight = state.make();
    const auto terminator = Escapes::decode(model.terminator());
    Answer result;
    const auto send = [&](const std::string& line) {
        result.lines.push_back(line);
        const auto bytes = SimCommands::encodeLine(line);
        result.sent.insert(result.sent.end(), bytes.begin(), bytes.end());
        result.sent.insert(result.sent.end(), terminator.begin(), terminator.end());
    };
    if (!ask.command) {
        if (const auto frame = model.printBytes(*weight, state.unit, state.decimals)) {
            result.sent = *frame;
        } else {
            send(model.printLine(*weight, state.unit, state.decimals));
        }
    } else {
        result.unfinished = *ask.command;
        for (const auto& command : SimCommands::take(result.unfinished, model.singleCharCommands())) {
            if (const auto reply = model.respond(command, *weight, state.unit, state.decimals)) {
                for (const auto& line : *reply) {
                    send(line);
                }
            }
        }
    }
    result.zeroed = weight->tare() != 0;
    return result;
}

// The print, then the commands a session sends: after connecting, for detection, and the
// offered ones, each once.
std::vector<Ask> asksOf(const DeviceTemplate& deviceTemplate, const SimModel& model)
{
    std::vector<Ask> asks{{.label = "a print"}};
    std::set<Bytes> seen;
    const auto add = [&](const Text& command, bool isProbe) {
        auto bytes = Escapes::decode(command.str());
        if (!seen.insert(bytes).second) {
            for (auto& ask : asks) {
                ask.isProbe = ask.isProbe || (isProbe && ask.command == bytes);
            }
            return;
        }
        asks.push_back({.label = "command «" + command.str() + "»", .command = std::move(bytes), .isProbe = isProbe});
    };
    for (const auto& command : deviceTemplate.initCommands) {
        add(command, false);
    }
    if (deviceTemplate.probe) {
        add(*deviceTemplate.probe, true);
    }
    for (const auto& trigger : deviceTemplate.triggers) {
        add(trigger.command, false);
    }
    const State reference{.weight = "8.09"};
    const State other{.weight = "12.5"};
    for (auto& ask : asks) {
        if (ask.command) {
            const auto first = answer(model, ask, reference);
            ask.zeroes = first.zeroed;
            ask.weighs = !first.zeroed && first.sent != answer(model, ask, other).sent;
        }
    }
    return asks;
}

// --- reading the answer back ---

std::vector<Bytes> framesOf(const DeviceTemplate& deviceTemplate, const Bytes& sent, std::vector<std::string>& problems)
{
    Framer framer(deviceTemplate.framing);
    auto frames = framer.feed(sent);
    auto rest = framer.flush();
    if (std::holds_alternative<FramingRule::IdleGap>(deviceTemplate.framing.value)) {
        // The pause after the instrument's output ends the frame.
        if (rest) {
            frames.push_back(std::move(*rest));
        }
    } else if (rest && !std::holds_alternative<FramingRule::StartEnd>(deviceTemplate.framing.value)) {
        // A start-end stream keeps its checksum after the end marker; nothing else may stay.
        problems.push_back("left unframed: «" + Escapes::visible(*rest) + "»");
    }
    return frames;
}

std::string describe(const ParseResult& result)
{
    if (const auto* reading = result.reading()) {
        std::string text = (reading->isText ? "text reading " : "reading ") + reading->text.str();
        text += reading->unit ? " " + reading->unit->str() : " without unit";
        return text + (reading->stable ? ", stable" : ", unstable");
    }
    if (const auto* text = result.deviceError()) {
        return "device error «" + text->str() + "»";
    }
    if (result.noMatch()) {
        return "no match";
    }
    return "ignored";
}

std::string describe(const Expected& expected)
{
    return "reading " + expected.text + (expected.unit ? " " + *expected.unit : " without unit")
        + (expected.stable ? ", stable" : ", unstable");
}

bool matches(const tavro::Reading& reading, const Expected& expected, bool isText)
{
    const std::optional<std::string> unit = reading.unit ? std::optional(reading.unit->str()) : std::nullopt;
    return reading.isText == isText && reading.text.str() == expected.text && unit == expected.unit
        && reading.stable == expected.stable;
}

// What the template must make of one answer, frame by frame. A weighing answer holds
// exactly one reading, or a device error when the instrument reports an overload; a
// weighing command may refuse an unsettled weight with nothing or a device error. Every
// other frame, and every frame of an acknowledgement, is ignored.
void judge(const DeviceTemplate& deviceTemplate, const Parser& parser, const SimModel& model,
           const Instrument& instrument, const Ask& ask, const State& state, std::vector<std::string>& problems)
{
    const auto sent = answer(model, ask, state);
    std::vector<std::string> found;
    if (!sent.unfinished.empty()) {
        found.push_back("the instrument waits for the end of «" + Escapes::visible(sent.unfinished) + "»");
    }
    const auto frames = framesOf(deviceTemplate, sent.sent, found);

    std::vector<ParseResult> results;
    for (const auto& frame : frames) {
        results.push_back(parser.parse(frame, "Simulator", at));
    }
    const auto count = [&](auto predicate) { return std::count_if(results.begin(), results.end(), predicate); };
    const auto readings = count([](const ParseResult& r) { return r.reading() != nullptr; });
    const auto errors = count([](const ParseResult& r) { return r.deviceError() != nullptr; });
    const auto ignored = count([](const ParseResult& r) { return r.isIgnored(); });
    const auto unexpected = [&](std::string why) {
        std::ostringstream text;
        text << why << "; the template made:";
        for (std::size_t i = 0; i < frames.size(); ++i) {
            text << "\n      «" << Escapes::visible(frames[i]) << "» -> " << describe(results[i]);
        }
        if (frames.empty()) {
            text << " nothing (sent «" << Escapes::visible(sent.sent) << "»)";
        }
        found.push_back(text.str());
    };

    const bool weighs = !ask.command || ask.weighs;
    const bool refused = weighs && ask.command && !ask.isProbe && !state.condition.stable && readings == 0
        && static_cast<std::size_t>(errors + ignored) == results.size();
    if (!weighs) {
        if (static_cast<std::size_t>(ignored) != results.size()) {
            unexpected(ask.zeroes ? "a zeroing command's acknowledgement should be ignored"
                                  : "an acknowledgement should be ignored");
        }
    } else if (refused) {
        // An instrument asked for a settled weight may decline a moving one.
    } else if (state.condition.overload && instrument.reportsOverload) {
        if (errors == 0 || readings != 0 || static_cast<std::size_t>(errors + ignored) != results.size()) {
            unexpected("expected a device error for the overload");
        }
    } else {
        const auto expected = instrument.sendsCodes ? Expected{.text = sent.lines.empty() ? "" : sent.lines.front()}
                                                    : expectedReading(instrument, state);
        const auto reading = std::find_if(results.begin(), results.end(),
                                          [](const ParseResult& r) { return r.reading() != nullptr; });
        if (readings != 1 || static_cast<std::size_t>(readings + ignored) != results.size()
            || !matches(*reading->reading(), expected, instrument.sendsCodes)) {
            unexpected("expected " + describe(expected) + " and nothing else");
        }
    }
    for (const auto& problem : found) {
        std::ostringstream text;
        text << state << ", " << ask.label << ": " << problem;
        problems.push_back(text.str());
    }
}

void report(const DeviceTemplate& deviceTemplate, const std::vector<std::string>& problems)
{
    if (problems.empty()) {
        return;
    }
    constexpr std::size_t shown = 8;
    std::ostringstream text;
    text << "template " << deviceTemplate.id.str() << " does not read its instrument "
         << deviceTemplate.simModel->str() << " (mismatches: " << problems.size() << "):";
    for (std::size_t i = 0; i < std::min(shown, problems.size()); ++i) {
        text << "\n  " << problems[i];
    }
    if (problems.size() > shown) {
        text << "\n  ...";
    }
    ADD_FAILURE() << text.str();
}

TEST(TemplateConformance, EveryTemplateReadsItsSimulatedInstrumentOverTheGrid)
{
    const auto templates = TemplateLibrary::load(templateFolder);
    ASSERT_FALSE(templates.empty()) << templateFolder;
    const auto states = grid();
    std::set<std::string> checked;

    for (const auto& deviceTemplate : templates) {
        const auto model = deviceTemplate.simModel ? SimModels::named(deviceTemplate.simModel->str()) : nullptr;
        if (!model) {
            continue;
        }
        const auto* instrument = instrumentFor(model->id());
        if (!instrument) {
            ADD_FAILURE() << "no expectations for the model " << model->id() << " of " << deviceTemplate.id.str();
            continue;
        }
        checked.insert(std::string(model->id()));

        const Parser parser(deviceTemplate.parse);
        const auto asks = asksOf(deviceTemplate, *model);
        std::vector<std::string> problems;
        for (const auto& ask : asks) {
            if (ask.command && !ask.zeroes && !ask.weighs && answer(*model, ask, {.weight = "8.09"}).sent.empty()) {
                problems.push_back(ask.label + " gets no answer and changes nothing: the instrument does not know it");
            }
            if (ask.isProbe && !ask.weighs) {
                problems.push_back("the probe " + ask.label + " gets no weight: detection would never recognise it");
            }
        }
        for (const auto& state : states) {
            if (!fitsDisplay(*instrument, state)) {
                continue;
            }
            for (const auto& ask : asks) {
                judge(deviceTemplate, parser, *model, *instrument, ask, state, problems);
            }
        }
        report(deviceTemplate, problems);
    }

    std::set<std::string> described;
    for (const auto& instrument : instruments) {
        described.insert(std::string(instrument.model));
    }
    EXPECT_EQ(checked, described) << "every described instrument has a template that names it";
}

// An injected error goes out in place of a reply or a print: the template shows it as the
// device's error.
TEST(TemplateConformance, EveryTemplateShowsItsInstrumentsErrorLineAsADeviceError)
{
    for (const auto& deviceTemplate : TemplateLibrary::load(templateFolder)) {
        const auto model = deviceTemplate.simModel ? SimModels::named(deviceTemplate.simModel->str()) : nullptr;
        if (!model || model->errorLine().empty()) {
            continue; // nothing is sent
        }
        auto sent = SimCommands::encodeLine(model->errorLine());
        const auto terminator = Escapes::decode(model->terminator());
        sent.insert(sent.end(), terminator.begin(), terminator.end());
        std::vector<std::string> problems;
        const auto frames = framesOf(deviceTemplate, sent, problems);
        for (const auto& problem : problems) {
            ADD_FAILURE() << deviceTemplate.id.str() << ": " << problem;
        }
        ASSERT_EQ(frames.size(), 1u) << deviceTemplate.id.str() << " «" << Escapes::visible(sent) << "»";
        const auto result = Parser(deviceTemplate.parse).parse(frames[0], "Simulator", at);
        EXPECT_TRUE(result.deviceError()) << "template " << deviceTemplate.id.str() << ", model " << model->id()
                                          << ": «" << Escapes::visible(frames[0]) << "» -> " << describe(result);
    }
}

} // namespace
} // namespace tavro

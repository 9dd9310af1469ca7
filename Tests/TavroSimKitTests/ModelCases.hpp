/*
 * Runs tables of expected output against one simulator model and names the failing row. A Scale
 * describes the weight and makes a new WeightState for each row; the two expect helpers look the
 * model up by id, call printLine or respond, and compare. They reuse one model for the whole
 * table, so only the weight starts afresh.
 */
#pragma once

#include "TavroSimKit/SimModel.hpp"
#include "TavroSimKit/SimModels.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace tavro::test {

// The weight a model is asked about: settled at once, no noise, no tare.
struct Scale {
    double weight = 8.09;
    bool stable = true;
    bool overload = false;

    std::shared_ptr<WeightState> make() const
    {
        // A limit of -1 makes an ordinary weight such as 8.09 an overload, while 1e12 lies above
        // the largest weight in the tables, 123456789012.5.
        auto state = std::make_shared<WeightState>(weight, 0, 0, overload ? -1 : 1e12);
        state->setForcedUnstable(!stable);
        return state;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Scale& scale)
{
    return out << scale.weight << (scale.stable ? " stable" : " unstable") << (scale.overload ? " overload" : "");
}

struct PrintCase {
    Scale scale;
    std::string line;
    std::string unit = "g";
    int decimals = 2;
};

// A command to a model: its reply and whether it zeroed the weight.
struct ReplyCase {
    std::string command;
    SimReply reply;
    bool zeroes = false;
    Scale scale = {};
    std::string unit = "g";
    int decimals = 2;
};

inline std::unique_ptr<SimModel> model(std::string_view id)
{
    auto found = SimModels::named(id);
    // ASSERT_NE can't be used in a function that returns a value, so a null result is still
    // returned and callers must check it before use.
    EXPECT_NE(found, nullptr) << id;
    return found;
}

inline void expectPrintLines(std::string_view id, const std::vector<PrintCase>& cases)
{
    const auto sim = model(id);
    ASSERT_NE(sim, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << id << ", " << c.scale << ", " << c.unit << ", " << c.decimals
                                        << " decimals");
        EXPECT_EQ(sim->printLine(*c.scale.make(), c.unit, c.decimals), c.line);
    }
}

inline void expectReplies(std::string_view id, const std::vector<ReplyCase>& cases)
{
    const auto sim = model(id);
    ASSERT_NE(sim, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << id << " command «" << c.command << "», " << c.scale);
        // The state is kept in a variable because the tare is read after respond has changed it.
        const auto state = c.scale.make();
        EXPECT_EQ(sim->respond(c.command, *state, c.unit, c.decimals), c.reply);
        // The comparison is exact: the tare must be the weight itself, not a rounded or printed
        // form of it.
        EXPECT_EQ(state->tare(), c.zeroes ? c.scale.weight : 0);
    }
}

inline SimReply lines(std::vector<std::string> lines)
{
    return SimReply(std::move(lines));
}

} // namespace tavro::test

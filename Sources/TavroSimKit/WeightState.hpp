#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

namespace tavro {

// The quantity behind a simulated instrument: a weight its owner sets, that settles from
// the old to the new value over a settling time with some scatter, that the instrument's
// commands can zero, and that reports overload on the gross weight. Shared between a
// simulator's queue and its owner's thread; every operation takes the weight's lock.
class WeightState {
public:
    using Clock = std::chrono::steady_clock;

    struct Reading {
        double value = 0; // tared
        bool stable = false;
        bool overload = false;
        friend bool operator==(const Reading&, const Reading&) = default;
    };

    // Starts settled at weight, with no tare and not forced unstable.
    WeightState(double weight, double noise, std::int64_t unstableMs, double overload);

    WeightState(const WeightState&) = delete;
    WeightState& operator=(const WeightState&) = delete;

    // The old target becomes the start of the settling ramp; now is when it was set.
    void set(double weight, Clock::time_point now = Clock::now());
    // The tare becomes the gross target and the settling time starts again; the ramp's
    // start stays where it was.
    void zero(Clock::time_point now = Clock::now());
    // The same as zero().
    void setTare(Clock::time_point now = Clock::now());

    // The tared value, whether it is stable and whether the gross target is an overload.
    // During the settling time after a set or zero the value ramps from the old to the
    // new target with scatter, and is never stable; afterwards it is the target (with
    // the noise, if any) and stable unless forced unstable.
    Reading read(Clock::time_point now) const;

    double noise() const;
    void setNoise(double noise);
    std::int64_t unstableMs() const;
    void setUnstableMs(std::int64_t unstableMs);
    double tare() const;
    // Replaces the tare without restarting the settling time (unlike setTare()).
    void setTareValue(double tare);
    bool forcedUnstable() const;
    void setForcedUnstable(bool forcedUnstable);
    double overload() const;
    void setOverload(double overload);

private:
    mutable std::mutex lock_;
    double target_;
    double previous_;
    // Empty until the first set or zero: "long ago", without arithmetic on a minimum
    // time point, which would overflow.
    std::optional<Clock::time_point> changedAt_;
    double noise_;
    std::int64_t unstableMs_;
    double tare_ = 0;
    bool forcedUnstable_ = false;
    double overload_;
};

} // namespace tavro

/*
 * Models a weight that takes time to settle. set() and zero() record a change and its time;
 * nothing runs in the background, and read() works out the value for the moment it is given.
 * Target, ramp start and overload limit are gross values, and the tare comes off at the end of a
 * reading.
 */
#include "TavroSimKit/WeightState.hpp"

#include "TavroSimKit/SimRandom.hpp"

#include <algorithm>
#include <cmath>

namespace tavro {

WeightState::WeightState(double weight, double noise, std::int64_t unstableMs, double overload)
    : target_(weight), previous_(weight), noise_(noise), unstableMs_(unstableMs), overload_(overload)
{
}

void WeightState::set(double weight, Clock::time_point now)
{
    std::lock_guard guard(lock_);
    // The ramp starts from the old target, not from the value last read, so a second set during
    // settling makes the reading jump.
    previous_ = target_;
    target_ = weight;
    changedAt_ = now;
}

void WeightState::zero(Clock::time_point now)
{
    std::lock_guard guard(lock_);
    tare_ = target_;
    changedAt_ = now;
}

void WeightState::setTare(Clock::time_point now)
{
    // Takes no lock of its own: zero() locks the mutex, which is not recursive, so locking here as
    // well would deadlock.
    zero(now);
}

WeightState::Reading WeightState::read(Clock::time_point now) const
{
    std::lock_guard guard(lock_);
    const double settlingMs = static_cast<double>(unstableMs_);
    const bool settling = changedAt_.has_value()
        && settlingMs > std::chrono::duration<double, std::milli>(now - *changedAt_).count();

    Reading reading;
    if (settling) {
        const double elapsedMs = std::chrono::duration<double, std::milli>(now - *changedAt_).count();
        // The lower bound of 1 keeps the divisor positive, and the clamp holds the ramp at its
        // start when now lies before the change.
        const double progress = std::clamp(elapsedMs / std::max(settlingMs, 1.0), 0.0, 1.0);
        // Going from 0 to 100 with noise 0.01, the amplitude is the larger of 0.2 and 1, so a
        // quarter of the way through the reading lies between 24 and 26.
        const double amplitude = std::max(noise_ * 20, std::fabs(target_ - previous_) * 0.01);
        reading.value = previous_ + progress * (target_ - previous_) + amplitude * SimRandom::closed(-1, 1);
        reading.stable = false;
    } else {
        reading.value = target_;
        if (noise_ > 0) {
            reading.value += SimRandom::closed(-noise_, noise_);
        }
        reading.stable = !forcedUnstable_;
    }
    reading.value -= tare_;
    // Judged by the target, so neither the tare, the scatter nor an unfinished ramp affects it.
    reading.overload = std::fabs(target_) > overload_;
    return reading;
}

double WeightState::noise() const
{
    std::lock_guard guard(lock_);
    return noise_;
}

void WeightState::setNoise(double noise)
{
    std::lock_guard guard(lock_);
    noise_ = noise;
}

std::int64_t WeightState::unstableMs() const
{
    std::lock_guard guard(lock_);
    return unstableMs_;
}

void WeightState::setUnstableMs(std::int64_t unstableMs)
{
    std::lock_guard guard(lock_);
    unstableMs_ = unstableMs;
}

double WeightState::tare() const
{
    std::lock_guard guard(lock_);
    return tare_;
}

void WeightState::setTareValue(double tare)
{
    std::lock_guard guard(lock_);
    tare_ = tare;
}

bool WeightState::forcedUnstable() const
{
    std::lock_guard guard(lock_);
    return forcedUnstable_;
}

void WeightState::setForcedUnstable(bool forcedUnstable)
{
    std::lock_guard guard(lock_);
    forcedUnstable_ = forcedUnstable;
}

double WeightState::overload() const
{
    std::lock_guard guard(lock_);
    return overload_;
}

void WeightState::setOverload(double overload)
{
    std::lock_guard guard(lock_);
    overload_ = overload;
}

} // namespace tavro

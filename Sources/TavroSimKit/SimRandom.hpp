#pragma once

namespace tavro::SimRandom {

// Uniform draws for the simulated instruments: scatter, injected errors, scanned codes.
// Each thread has its own generator seeded from the system's entropy source, so the
// simulator's queue and the owner's thread never share or lock one.

// A number in [0, 1).
double unit();

// A number in the closed interval [low, high].
double closed(double low, double high);

// An index in [0, count); count must be positive.
unsigned index(unsigned count);

} // namespace tavro::SimRandom

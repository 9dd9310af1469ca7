#include "TavroSimKit/SimRandom.hpp"

#include <cmath>
#include <limits>
#include <random>

namespace tavro::SimRandom {

namespace {

std::mt19937_64& generator()
{
    thread_local std::mt19937_64 engine{std::random_device{}()};
    return engine;
}

} // namespace

double unit()
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(generator());
}

double closed(double low, double high)
{
    if (!(low < high)) {
        return low;
    }
    // The distribution leaves out its upper end; the next double up puts high back in.
    const double above = std::nextafter(high, std::numeric_limits<double>::infinity());
    const double drawn = std::uniform_real_distribution<double>(low, above)(generator());
    return drawn > high ? high : drawn;
}

unsigned index(unsigned count)
{
    return std::uniform_int_distribution<unsigned>(0, count - 1)(generator());
}

} // namespace tavro::SimRandom

#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace tavro {

// Why a simulator could not start: the domain "sim" and the system error number of the
// failing call. what() reads "<step>: <system text> (sim error <n>)".
class SimError : public std::runtime_error {
public:
    SimError(std::string_view step, int code);

    static constexpr std::string_view domain = "sim";
    int code() const { return code_; }

private:
    int code_;
};

} // namespace tavro

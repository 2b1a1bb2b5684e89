#pragma once
#include <string>

namespace platform {

// What the ad SDK says went wrong: a code and a message. Passed with every failure event, and with the
// initialised event also on success (code 0).
struct AdError {
    int code = 0;
    std::string message;

    /// The text form, holding both: "AdError(code: 204, message: No fill)".
    std::string ToString() const {
        return "AdError(code: " + std::to_string(code) + ", message: " + message + ")";
    }
};

}  // namespace platform

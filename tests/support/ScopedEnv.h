#pragma once
// ScopedEnv: sets an environment variable for the life of the object, then puts back what was there
// (its old value, or no variable at all).
#include <optional>
#include <string>

namespace platform::test {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name;
    std::optional<std::string> previous;
};

}  // namespace platform::test

// Feeds arbitrary bytes to the script reader, and plays what it accepts for a while: reading must never
// crash, accept a time beyond a day or a name it does not hold, or quote a name whole in its error; the
// runner must never crash on what the reader accepted.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/app/Script.h"
#include "platform/app/ScriptRunner.h"

namespace {

constexpr double TICK = 1.0 / 240.0;

void Check(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    platform::ScriptError error;
    auto script = platform::Script::Parse(text, TICK, error);
    if (!script) {
        Check(error.line >= 1 && !error.message.empty());
        // A name is quoted in 60 bytes at most; the messages around it are short.
        Check(error.message.size() < 200);
        return 0;
    }
    const double aDay = platform::MAX_GAME_SECONDS / TICK;
    for (const platform::ScriptCommand& c : script->Commands()) {
        Check(c.line >= 1 && c.ticks >= 0 && c.ticks < aDay);
        Check(c.name < script->NameCount() && c.target < script->NameCount());
        Check(script->Name(c.name).size() <= platform::Script::MAX_LINE);
    }

    // Every name is found, at a point that moves with the name; a few thousand ticks of play.
    platform::ScriptRunner::Hooks hooks;
    std::size_t events = 0;
    hooks.pointer = [&](platform::PointerAction, platform::Vector2) { ++events; };
    hooks.locate = [](const std::string& name, platform::Vector2& at) {
        at = {static_cast<float>(name.size()), static_cast<float>(name.empty() ? 0 : name[0])};
        return name.size() % 5 != 4;
    };
    hooks.screenshot = [](const std::string&) {};
    platform::ScriptRunner runner(std::move(*script), "fuzz", hooks);
    for (int tick = 0; tick < 4000 && !runner.Finished() && !runner.QuitRequested(); ++tick) {
        if (!runner.BeforeTick()) {
            Check(!runner.Error().empty() && runner.Error().size() < 300);
            break;
        }
        runner.AfterTick();
    }
    return 0;
}

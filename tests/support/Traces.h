#pragma once
// The trace files the engine writes when asked (--audio-trace, --ads-trace), read back line by line.
#include <filesystem>
#include <string>
#include <vector>

namespace platform::test {

/// One line of the audio trace: "SAMPLE<TAB>start|stop<TAB>OBJECT PATH<TAB>CLIP", the sample being where
/// the command is heard.
struct AudioTraceLine {
    long long sample = 0;
    std::string what, path, clip;
};
std::vector<AudioTraceLine> ReadAudioTrace(const std::filesystem::path& path);

/// One line of the ad SDK's trace: "SECONDS<TAB>NAME<TAB>ARGUMENTS", split at the game time.
struct AdsTraceLine {
    double time = 0;
    std::string call;  // "NAME<TAB>ARGUMENTS"
};
std::vector<AdsTraceLine> ReadAdsTrace(const std::filesystem::path& path);

}  // namespace platform::test

/*
 * Turns tab-separated trace files into structs, one for each line and in the file's order. A line
 * whose first field does not start with a number makes the conversion throw, which fails the test
 * that reads it.
 */
#include "support/Traces.h"

#include <sstream>

#include "support/Files.h"

namespace platform::test {

std::vector<AudioTraceLine> ReadAudioTrace(const std::filesystem::path& path) {
    std::vector<AudioTraceLine> out;
    for (const std::string& line : ReadLines(path)) {
        std::istringstream fields(line);
        AudioTraceLine t;
        std::string sample;
        // Each getline takes one field up to the next tab; when a line ends early, the fields
        // after that stay empty.
        std::getline(fields, sample, '\t');
        std::getline(fields, t.what, '\t');
        std::getline(fields, t.path, '\t');
        std::getline(fields, t.clip, '\t');
        t.sample = std::stoll(sample);
        out.push_back(std::move(t));
    }
    return out;
}

std::vector<AdsTraceLine> ReadAdsTrace(const std::filesystem::path& path) {
    std::vector<AdsTraceLine> out;
    for (const std::string& line : ReadLines(path)) {
        const std::size_t tab = line.find('\t');
        // Split at the first tab only: "12.5<TAB>show<TAB>banner" gives the time 12.5 and the call
        // "show<TAB>banner".
        out.push_back({std::stod(line.substr(0, tab)), line.substr(tab + 1)});
    }
    return out;
}

}  // namespace platform::test

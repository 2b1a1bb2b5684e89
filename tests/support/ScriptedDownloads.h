#pragma once
// Downloads of asset groups whose progress a test sets: a fetch of a group that is not there starts it at
// nothing received of 1000 bytes, and the test moves it on (Set).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/files/AssetDownloads.h"

namespace platform::test {

struct ScriptedDownloads : AssetDownloads {
    std::map<std::string, DownloadProgress> groups;
    std::vector<std::string> fetched;

    DownloadProgress Progress(const std::string& group) const override {
        auto it = groups.find(group);
        return it == groups.end() ? DownloadProgress{} : it->second;
    }
    void Fetch(const std::string& group) override {
        fetched.push_back(group);
        DownloadProgress& p = groups[group];
        if (p.state == DownloadState::NOT_STARTED || p.state == DownloadState::FAILED)
            p = {DownloadState::DOWNLOADING, 0, 1000};
    }
    void Set(const std::string& group, DownloadState state, std::uint64_t received = 0) {
        groups[group] = {state, received, 1000};
    }
};

}  // namespace platform::test

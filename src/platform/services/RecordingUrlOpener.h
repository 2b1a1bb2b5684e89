#pragma once
#include <string>
#include <vector>

#include "platform/services/UrlOpener.h"

namespace platform {

// Opens nothing and remembers every URL it was given, in order; for tests.
class RecordingUrlOpener : public UrlOpener {
public:
    void Open(const std::string& url) override;
    const std::vector<std::string>& Urls() const { return urls; }

private:
    std::vector<std::string> urls;
};

}  // namespace platform

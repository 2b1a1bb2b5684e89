#pragma once
#include <string>
#include <vector>

#include "platform/services/UrlOpener.h"

namespace platform {

// Opens nothing and remembers every URL that passed the checks, in order; for tests.
class RecordingUrlOpener : public UrlOpener {
public:
    const std::vector<std::string>& Urls() const { return urls; }

protected:
    void HandOver(const std::string& url) override;

private:
    std::vector<std::string> urls;
};

}  // namespace platform

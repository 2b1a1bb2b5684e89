/*
 * Appends each handed-over URL to a list that tests read back.
 */
#include "support/RecordingUrlOpener.h"

namespace platform {

void RecordingUrlOpener::HandOver(const std::string& url) {
    urls.push_back(url);
}

}  // namespace platform

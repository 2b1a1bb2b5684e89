// Feeds arbitrary text to the game as a shared link: the decoder must never crash, hang or take more
// memory than its limits allow, whatever the text. What it accepts is a mix that passed the mix file's
// checks, so its link made again must open as the same mix; what it refuses comes with a reason and a
// notice for the player, found by the link's own reading before the mix file's could throw.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "mix/MixLink.h"

namespace {

constexpr std::array<int, 3> STAGES{1, 2, 4};

void Check(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte chooses safe mode; the rest is the link, given as it came and as a payload alone.
    const bool safeMode = size > 0 && (data[0] & 1) != 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0),
                                size > 0 ? size - 1 : 0);
    for (const std::string& link : {std::string(text), "mix=" + std::string(text)}) {
        const quibblo::MixLink::Opened opened = quibblo::MixLink::Open(link, STAGES, safeMode);
        if (!opened.mix) {
            Check(opened.fault != quibblo::MixLink::Fault::NONE && !opened.reason.empty());
            // What the mix file's reading would refuse by throwing (which stops the page) is refused first.
            Check(opened.reason.rfind(quibblo::MixLink::FILE_CHECK_REFUSED, 0) != 0);
            Check(std::string_view(quibblo::MixLink::Notice(opened.fault)).size() > 0);
            continue;
        }
        Check(opened.fault == quibblo::MixLink::Fault::NONE);
        const quibblo::MixLink::Opened again =
            quibblo::MixLink::Open("mix=" + quibblo::MixLink::Payload(*opened.mix), STAGES, safeMode);
        Check(again.mix.has_value() && again.mix->ToJson() == opened.mix->ToJson());
    }
    return 0;
}

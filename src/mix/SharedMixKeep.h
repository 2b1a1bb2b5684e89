#pragma once
// SharedMixKeep: the replay bar's Keep button on a shared mix (a link opened). A shared mix is played,
// never written among the player's mixes, unless the player presses Keep: then it is kept as a recording
// of theirs would be, once, and the button says so. A game that keeps nothing on the disk (a second copy
// on the same folder, a run in memory) keeps nothing and says that instead.
#include <string>

#include "mix/MixFile.h"
#include "platform/scene/ComponentRegistry.h"

namespace quibblo {

class SharedMixKeep : public platform::Component {
public:
    PLATFORM_COMPONENT(SharedMixKeep)

    static constexpr const char* KEPT = "Kept";

    /// The shared mix, as the link gave it.
    MixFile mix;

    /// Keeps the mix in the player's mixes (once); what the button then says in its label.
    void Keep();
    bool IsKept() const { return kept; }

protected:
    void Start() override;

private:
    bool kept = false;
};

}  // namespace quibblo

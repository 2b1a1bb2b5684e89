#pragma once
// LinkShortcut: opens a shared link once the main menu is up (the --open option, which the page passes
// its own address to when it was opened with "#mix=..."). The age gate is answered first, as on any
// visit, so that safe mode is known before the mix is looked at; then the stage's files are fetched where
// they are not on the device yet (the page), and the mix plays with the replay bar, whose button says
// "Make your own" and leaves the same stage to the player, empty. A link that cannot be played leaves the
// menu up with a short notice and one log line naming what was wrong. Nothing of a shared mix is written
// into the player's mixes unless they press the bar's Keep button (SharedMixKeep).
#include <string>

#include "mix/MixLink.h"
#include "platform/core/Routine.h"
#include "platform/scene/ComponentRegistry.h"

namespace quibblo {

class LinkShortcut : public platform::Component {
public:
    PLATFORM_COMPONENT(LinkShortcut)

    /// What the replay bar's button says on a shared mix.
    static constexpr const char* MAKE_YOUR_OWN = platform::TrNoop("Make your own");

    /// The link decoded (before safe mode is known): the mix, or why not.
    MixLink::Opened opened;
    /// Quits the program when the mix has played (a command-line run with no length of its own).
    bool quitWhenPlayed = false;

protected:
    void Start() override;

private:
    platform::Routine OpenWhenTheAgeIsKnown();
    void Refuse(MixLink::Fault fault, const std::string& reason, const std::string& notice = "");
    void Play(const MixFile& mix);
};

}  // namespace quibblo

#pragma once
// MixDesk: who is heard on the stage. A muted performer keeps its place and its beat and only its voice
// goes; a soloed one is the only performer heard until the solo ends (it is ended, or the soloist
// stops). The desk turns that into each performer's sources being muted or not and into the look of its
// badge, and tells what the player changed, so that a recording can keep it.
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/scene/ComponentRegistry.h"

namespace quibblo {

class Beatboxer;
class Stage;

class MixDesk : public platform::Component {
public:
    PLATFORM_COMPONENT(MixDesk)

    /// A performer was muted (true) or unmuted (false) by SetMuted.
    platform::Event<Beatboxer*, bool> onMuteChanged;
    /// A solo began (its soloist) or was ended by Solo(nullptr); not raised when the soloist stops.
    platform::Event<Beatboxer*> onSoloChanged;

    void SetMuted(Beatboxer& beatboxer, bool muted);
    /// Makes beatboxer the only one heard (a muted one is unmuted for it); null ends the solo.
    void Solo(Beatboxer* beatboxer);
    bool IsMuted(const Beatboxer& beatboxer) const;
    Beatboxer* Soloist() const { return soloist.Get(); }
    /// Not muted, and no solo of another performer.
    bool IsHeard(const Beatboxer& beatboxer) const;
    /// Whether anything other than the soloist should sound now (a stage's bonus loop, for one).
    bool OthersHeard() const { return !soloist; }

    /// Takes a performer under the desk (a drop does this, and so does its badge for one placed by the
    /// stage itself): it is silenced at once when another performer is soloed.
    void Join(Beatboxer& beatboxer);

protected:
    void Awake() override;

private:
    void HandleLoopDropped(Beatboxer* beatboxer);
    void HandleStopPerforming(Beatboxer* beatboxer);
    /// Sets every present performer's sources and badge from the state.
    void Apply();
    void Apply(Beatboxer& beatboxer);

    platform::Ref<Stage> stage;
    std::vector<platform::Ref<Beatboxer>> members;
    std::vector<platform::Ref<Beatboxer>> muted;
    platform::Ref<Beatboxer> soloist;
};

}  // namespace quibblo

/*
 * Decides which performers are heard, from a list of muted ones and at most one soloist, and
 * writes the result to their audio sources and badges. Performers join when their loop is dropped,
 * or at the latest when first muted or soloed, and leave when they stop performing. Each change
 * updates that state first and then calls Apply, which works everything out from it.
 */
#include "mix/MixDesk.h"

#include <algorithm>

#include "mix/MuteBadge.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "stage/Beatboxer.h"
#include "stage/Stage.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(MixDesk);

namespace {

bool Holds(const std::vector<platform::Ref<Beatboxer>>& list, const Beatboxer* beatboxer) {
    return std::find(list.begin(), list.end(), beatboxer) != list.end();
}

}  // namespace

void MixDesk::Awake() {
    stage = GetComponent<Stage>();
    if (stage)
        stage->onLoopDropped.Add(this, &MixDesk::HandleLoopDropped);
}

void MixDesk::HandleLoopDropped(Beatboxer* beatboxer) {
    Join(*beatboxer);
}

void MixDesk::Join(Beatboxer& beatboxer) {
    // Joining twice would subscribe the stop handler twice, so a known member is left alone.
    if (Holds(members, &beatboxer))
        return;
    std::erase_if(members, [](const platform::Ref<Beatboxer>& b) { return !b; });
    members.emplace_back(&beatboxer);
    beatboxer.onStopPerforming.Add(this, &MixDesk::HandleStopPerforming);
    // A newcomer under someone else's solo is silenced right away.
    Apply(beatboxer);
}

void MixDesk::HandleStopPerforming(Beatboxer* beatboxer) {
    // The leaver is taken off both lists first, so the Apply below no longer reaches it.
    std::erase(members, beatboxer);
    std::erase(muted, beatboxer);
    if (soloist == beatboxer) {
        // Everyone else comes back as the soloist leaves.
        soloist = nullptr;
        Apply();
    }
}

bool MixDesk::IsMuted(const Beatboxer& beatboxer) const {
    return Holds(muted, &beatboxer);
}

bool MixDesk::IsHeard(const Beatboxer& beatboxer) const {
    // A solo overrides the mutes without clearing them: with A soloed and B muted only A is heard,
    // and when the solo ends C returns while B stays silent.
    if (soloist)
        return soloist == &beatboxer;
    return !IsMuted(beatboxer);
}

void MixDesk::SetMuted(Beatboxer& beatboxer, bool mute) {
    if (mute == IsMuted(beatboxer) || !beatboxer.active)
        return;
    Join(beatboxer);
    if (mute)
        muted.emplace_back(&beatboxer);
    else
        std::erase(muted, &beatboxer);
    Apply(beatboxer);
    onMuteChanged.Invoke(&beatboxer, mute);
}

void MixDesk::Solo(Beatboxer* beatboxer) {
    if (beatboxer == soloist.Get() || (beatboxer && !beatboxer->active))
        return;
    if (beatboxer) {
        Join(*beatboxer);
        // Soloing lifts the performer's own mute, so it is still heard once the solo ends. A null
        // argument skips this and just ends the solo.
        std::erase(muted, beatboxer);
    }
    soloist = beatboxer;
    Apply();
    onSoloChanged.Invoke(beatboxer);
}

void MixDesk::Apply() {
    for (const platform::Ref<Beatboxer>& b : members)
        if (b)
            Apply(*b);
}

void MixDesk::Apply(Beatboxer& beatboxer) {
    const bool heard = IsHeard(beatboxer);
    if (beatboxer.audioSource_1)
        beatboxer.audioSource_1->mute = !heard;
    if (beatboxer.audioSource_2)
        beatboxer.audioSource_2->mute = !heard;
    if (MuteBadge* badge = beatboxer.GetGameObject().GetComponentInChildren<MuteBadge>(true)) {
        MuteBadge::Look look = MuteBadge::Look::HEARD;
        // The order matters: SILENCED is left for a performer that is not muted itself but is
        // quiet because of another's solo.
        if (soloist == &beatboxer)
            look = MuteBadge::Look::SOLO;
        else if (IsMuted(beatboxer))
            look = MuteBadge::Look::MUTED;
        else if (!heard)
            look = MuteBadge::Look::SILENCED;
        badge->Show(look);
    }
}

}  // namespace quibblo

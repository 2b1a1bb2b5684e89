#include "mix/SafeModeCut.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "mix/MixLibrary.h"
#include "stage/Stage.h"

namespace quibblo {

bool SafeModeCut::IsHorrorIcon(int stage, int icon) {
    return icon == Stage::HORROR_ICON_ID ||
           (stage == Stage::HORROR_STAGE && icon == Stage::HORROR_BEATBOXER_ID);
}

bool SafeModeCut::HasHorror(const MixFile& mix) {
    return mix.horrorGuy > 0 ||
           std::any_of(mix.start.performers.begin(), mix.start.performers.end(),
                       [&](const MixPerformer& p) { return IsHorrorIcon(mix.stage, p.icon); }) ||
           std::any_of(mix.actions.begin(), mix.actions.end(), [&](const MixAction& a) {
               return a.kind == MixAction::Kind::DROP && IsHorrorIcon(mix.stage, a.icon);
           });
}

SafeModeCut SafeModeCut::Of(const MixFile& original) {
    using Kind = MixAction::Kind;
    SafeModeCut cut;
    cut.mix = original;
    cut.mix.actions.clear();
    // The characters on which a performer left out stands, as the mix goes on.
    std::set<int> leftOn;
    if (original.horrorGuy > 0) {
        cut.horrorGuy = original.horrorGuy;
        cut.mix.horrorGuy = 0;
        leftOn.insert(original.horrorGuy);
    }
    // A horror performer standing at the start is left out with what the mix does to it later.
    cut.mix.start.performers.clear();
    for (const MixPerformer& p : original.start.performers) {
        if (IsHorrorIcon(original.stage, p.icon)) {
            cut.startLeftOut.push_back(p);
            leftOn.insert(p.guy);
        } else {
            cut.mix.start.performers.push_back(p);
        }
    }
    if (leftOn.count(cut.mix.start.solo) > 0)
        cut.mix.start.solo = 0;
    if (!cut.startLeftOut.empty())
        cut.mix.start.bonus = 0;  // its combo may have needed one left out; a whole one begins again
    for (const MixAction& action : original.actions) {
        bool leave = false;
        if (action.kind == Kind::DROP && IsHorrorIcon(original.stage, action.icon)) {
            leave = true;
            // The horror icon places no performer; the horror performer's icon does.
            if (action.icon != Stage::HORROR_ICON_ID)
                leftOn.insert(action.guy);
        } else if (action.kind == Kind::STOP || action.kind == Kind::MUTE || action.kind == Kind::UNMUTE ||
                   action.kind == Kind::SOLO) {
            leave = leftOn.count(action.guy) > 0;
            if (leave && action.kind == Kind::STOP)
                leftOn.erase(action.guy);  // the character is free again for a drop of the mix's
        }
        (leave ? cut.leftOut : cut.mix.actions).push_back(action);
    }
    return cut;
}

std::string SafeModeCut::Describe() const {
    std::vector<std::string> parts;
    if (horrorGuy > 0)
        parts.push_back(fmt::format("the horror performer it opens with on character {0}", horrorGuy));
    for (const MixPerformer& p : startLeftOut)
        parts.push_back(fmt::format("the horror performer singing on character {0} at its start", p.guy));
    for (const MixAction& a : leftOut) {
        const std::string at = MixLibrary::Clock(static_cast<double>(a.tick) / mix.tickRate);
        if (a.kind == MixAction::Kind::DROP)
            parts.push_back(fmt::format("drop of the {0} on character {1} at {2}",
                                        a.icon == Stage::HORROR_ICON_ID ? "horror icon" : "horror performer",
                                        a.guy, at));
        else
            parts.push_back(fmt::format("{0} on character {1} at {2}", MixAction::Name(a.kind), a.guy, at));
    }
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : ", ") + part;
    return text;
}

}  // namespace quibblo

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
    return mix.horrorGuy > 0 || std::any_of(mix.actions.begin(), mix.actions.end(), [&](const MixAction& a) {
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

#pragma once
// SafeModeCut: a kept mix as safe mode plays it. A mix made by a grown-up may hold what safe mode keeps
// off every stage: a drop of the horror icon (which would start horror mode), a drop of the horror
// performer (loop icon 20 of the stage horror mode rebuilds), or the horror performer a horror stage opens
// with ("horrorGuy"). Those are left out, and so is whatever the mix does later to a performer left out (a
// mute, a solo, its stop), and so is a horror performer singing at the mix's start; everything else plays
// as it was made. A mix with none of them is not touched.
#include <string>
#include <vector>

#include "mix/MixFile.h"

namespace quibblo {

class SafeModeCut {
public:
    /// The mix as safe mode plays it.
    MixFile mix;
    /// The character the horror performer the mix opened with stood on; 0 when it opened without one.
    int horrorGuy = 0;
    /// The actions left out, in the mix's order.
    std::vector<MixAction> leftOut;
    /// The horror performers standing at the mix's start, left out.
    std::vector<MixPerformer> startLeftOut;

    /// Whether a loop icon of the mix's stage is one that safe mode keeps off it.
    static bool IsHorrorIcon(int stage, int icon);
    /// Whether the mix holds anything safe mode leaves out.
    static bool HasHorror(const MixFile& mix);
    /// The mix without it.
    static SafeModeCut Of(const MixFile& mix);

    bool LeftNothingOut() const { return horrorGuy == 0 && leftOut.empty() && startLeftOut.empty(); }
    /// What was left out, for the log: "the horror performer it opens with on character 2, drop of the
    /// horror performer on character 5 at 0:04, mute on character 5 at 0:06".
    std::string Describe() const;
};

}  // namespace quibblo

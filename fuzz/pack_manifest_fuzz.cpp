// Feeds arbitrary bytes to the reader of a stage pack's pack.json: whatever the file holds, reading must
// never crash, hang or leak, and what it accepts must keep the format's limits, every path inside the
// pack by its spelling. A refused file has an error line in its report; an accepted one has none.
#include <cstdint>
#include <string_view>

#include "Holds.h"
#include "packs/PackManifest.h"
#include "packs/PackReport.h"
#include "platform/files/SafePath.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using quibblo::PackManifest;
    quibblo::PackReport report;
    const std::optional<PackManifest> m =
        PackManifest::Read(std::string_view(reinterpret_cast<const char*>(data), size), report);
    fuzz::Holds(m.has_value() == report.Playable());
    if (!m)
        return 0;
    fuzz::Holds(m->format == PackManifest::FORMAT);
    fuzz::Holds(m->tempo >= PackManifest::MIN_TEMPO && m->tempo <= PackManifest::MAX_TEMPO);
    fuzz::Holds(m->LoopSeconds() >= PackManifest::MIN_LOOP_SECONDS &&
                m->LoopSeconds() <= PackManifest::MAX_LOOP_SECONDS);
    fuzz::Holds(!m->groups.empty() && m->groups.size() <= PackManifest::MAX_GROUPS);
    fuzz::Holds(!m->performers.empty() && m->performers.size() <= PackManifest::MAX_PERFORMERS);
    fuzz::Holds(!m->backgrounds.empty() && m->backgrounds.size() <= PackManifest::MAX_BACKGROUNDS);
    std::size_t perGroup[PackManifest::MAX_GROUPS] = {};
    auto inside = [](const std::string& path) { fuzz::Holds(platform::SafePath::Problem(path).empty()); };
    inside(m->idle);
    for (const std::string& b : m->backgrounds)
        inside(b);
    for (const PackManifest::Performer& p : m->performers) {
        fuzz::Holds(p.group < m->groups.size());
        fuzz::Holds(++perGroup[p.group] <= PackManifest::PERFORMERS_PER_GROUP);
        inside(p.art);
        inside(p.icon);
        inside(p.loops[0]);
        inside(p.loops[1]);
    }
    return 0;
}

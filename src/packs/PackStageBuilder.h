#pragma once
// PackStageBuilder: makes a stage pack's stage out of our own stage 1, so that a pack stage is an
// ordinary stage: the same templates, and so the same classes, layout and motion, with the pack's tempo,
// colours, art and loops put in. Our performers' motion is drawn on the beat of stage 1's tempo; a pack's
// plays at the speed that puts it on the pack's beat. The templates, that motion and the loops' mouth
// envelopes are built in memory and added to the asset store under "packs/KEY/", where the game manager
// finds the stage template as it finds ours.
//
// The loop bar keeps our look, laid out for the pack: a plate per group that has performers (up to four,
// two a row), as wide as its icons, each row centred; the icon's ID is the performer's place in the
// pack's list. The stage records mixes as ours do, and they name the pack by its id and version.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {
class Assets;
class Template;
}  // namespace platform

namespace quibblo {

class StagePack;

class PackStageBuilder {
public:
    static constexpr const char* BASE_STAGE = "templates/stage_1.json";
    /// The name of the stage's root object.
    static constexpr const char* STAGE_NAME = "Pack Stage";

    /// Builds into `assets` under "packs/KEY/"; key must be unique among the packs of one asset store.
    PackStageBuilder(platform::Assets& assets, std::string key);

    /// The stage template of pack, or null after an error line (a base template that lacks a part).
    const platform::Template* Build(const StagePack& pack);

    /// How a kept mix names the pack: its folder's name, or its zip's without ".zip".
    static std::string IdOf(const StagePack& pack);
    /// The pack's version as a kept mix names it: the start of the digest of its pack.json.
    static std::string VersionOf(const StagePack& pack);

private:
    /// "packs/KEY/NAME".
    std::string Path(std::string_view name) const;
    /// Logs what the base templates lack; false.
    bool Fail(std::string_view what) const;
    /// A base template's tree, or null after an error line.
    const nlohmann::json* Base(const std::string& path) const;
    /// Adds a built tree as a template at Path(name); its path, or empty after an error line.
    std::string AddTemplate(std::string_view name, nlohmann::json tree);

    bool BuildMotion(const StagePack& pack, const nlohmann::json& performer, std::string& motion);
    std::string BuildIdle(const StagePack& pack, const std::string& basePath);
    std::string BuildPerformer(const StagePack& pack, std::size_t index, nlohmann::json tree,
                               const std::string& motion);
    bool BuildLoopBar(const StagePack& pack, nlohmann::json& bar) const;

    platform::Assets& assets;
    std::string key;
};

}  // namespace quibblo

/*
 * Builds a pack's stage by copying the JSON of our own stage, performer and idle character and
 * changing the copies. Build makes the motion first, then the performers that name it, then the
 * idle character, then lays out the loop bar inside the stage's copy, and adds the stage last,
 * since it names the others by path. What is made goes into assets under packs/KEY/, so two packs
 * need different keys. A step that fails logs a line and returns false, null or an empty text, and
 * Build then gives up.
 */
#include "packs/PackStageBuilder.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <utility>

#include "MouthEnvelope.h"
#include "packs/StagePack.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Log.h"
#include "platform/files/Sha256.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Template.h"
#include "stage/MouthSync.h"

namespace quibblo {

namespace {

using nlohmann::json;

// The group plates of our loop bar, in the bar's order, and where each layer of a character is drawn.
constexpr std::array<const char*, 4> GROUP_PLATES = {"Beats", "Effects", "Melodies", "Voices"};
// Both tables are indexed by StagePack's layer numbers and must keep their order. An empty place
// means that this character has nowhere to show the layer, and DressCharacter passes over it.
constexpr std::array<const char*, StagePack::LAYER_COUNT> PERFORMER_LAYERS = {"",
                                                                              "Figure/Body",
                                                                              "Figure/Eyes",
                                                                              "Figure/Pupils",
                                                                              "Figure/EyesClosed",
                                                                              "Figure/Mouth/Closed",
                                                                              "Figure/Mouth/Open",
                                                                              "Figure/Accessory"};
// The idle character has a single mouth, so the file that is a performer's closed mouth goes
// straight on Figure/Mouth and the open one has no place.
constexpr std::array<const char*, StagePack::LAYER_COUNT> IDLE_LAYERS = {"Figure/Highlight",
                                                                         "Figure/Body",
                                                                         "Figure/Eyes",
                                                                         "Figure/Pupils",
                                                                         "Figure/EyesClosed",
                                                                         "Figure/Mouth",
                                                                         "",
                                                                         "Figure/Accessory"};
// Group plates show the floor through them, as ours do.
constexpr float GROUP_PLATE_OPACITY = 0.6f;
// Our loop bar's measures: icons 104 apart, a plate 8 wider than its icons, 16 between plates, rows 54
// above and below the middle, the bar's plate 20 wider than its rows and as tall as one or two rows.
constexpr float ICON_STEP = 104, PLATE_MARGIN = 8, PLATE_GAP = 16, ROW_Y = 54, BAR_MARGIN = 20;
// The rows' middles are 2 x 54 = 108 apart, hence 122 + 108 = 230; a new ROW_Y needs a new height
// here.
constexpr float ONE_ROW_HEIGHT = 122, TWO_ROWS_HEIGHT = 230;

// The child of node at a path of names ("Figure/Mouth/Open"); null when there is none.
json* Child(json& node, std::string_view path) {
    // Takes one name off the path at each turn: "Figure/Mouth/Open" looks for Figure and leaves
    // "Mouth/Open". An empty path gives node itself, and of children with the same name the last
    // is taken. The result points at an element of a children array, so it is good only until that
    // array is changed.
    json* at = &node;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        json* found = nullptr;
        if (auto children = at->find("children"); children != at->end() && children->is_array())
            for (json& c : *children)
                if (c.is_object() && c.value("name", "") == name)
                    found = &c;
        if (!found)
            return nullptr;
        at = found;
    }
    return at;
}

bool RemoveChild(json& node, std::string_view path) {
    // "Figure/Accessory" is split into the parent Figure and the name Accessory, as erasing needs
    // the array that holds the child; a path without a slash is looked for in node itself.
    const std::size_t slash = path.rfind('/');
    json* parent = slash == std::string_view::npos ? &node : Child(node, path.substr(0, slash));
    const std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    if (!parent || !parent->contains("children"))
        return false;
    json& children = (*parent)["children"];
    for (std::size_t i = 0; i < children.size(); ++i)
        if (children[i].value("name", "") == name) {
            // Erasing moves the later children down, so the loop ends here and does not go on over
            // the shifted array.
            children.erase(i);
            return true;
        }
    return false;
}

// The first component of a type on node; null when there is none.
json* ComponentOf(json* node, std::string_view type) {
    // Null is let through so that a call can be wrapped around Child, with one test at the end for
    // a missing object or a missing component.
    if (!node)
        return nullptr;
    if (auto list = node->find("components"); list != node->end() && list->is_array())
        for (json& c : *list)
            if (c.is_object() && c.value("type", "") == type)
                return &c;
    return nullptr;
}

json Rgba(platform::Color c) {
    return json::array({c.r, c.g, c.b, c.a});
}

// Puts a character's layer files on the layers of a copy of one of our characters; a missing layer
// with no place of its own (an accessory) goes, one the pack need not draw (the glow) keeps ours.
bool DressCharacter(json& tree, const StagePack::Character& art,
                    const std::array<const char*, StagePack::LAYER_COUNT>& places) {
    for (std::size_t layer = 0; layer < places.size(); ++layer) {
        if (places[layer][0] == '\0')
            continue;
        if (art[layer].empty()) {
            if (layer == StagePack::ACCESSORY)
                RemoveChild(tree, places[layer]);
            continue;
        }
        // On false the tree may be dressed in part; both callers then drop it.
        json* image = ComponentOf(Child(tree, places[layer]), "Image");
        if (!image)
            return false;
        (*image)["sprite"] = art[layer];
    }
    return true;
}

}  // namespace

PackStageBuilder::PackStageBuilder(platform::Assets& assets, std::string key)
    : assets(assets), key(std::move(key)) {}

std::string PackStageBuilder::Path(std::string_view name) const {
    // With key "2", "stage.json" becomes "packs/2/stage.json".
    return "packs/" + key + "/" + std::string(name);
}

bool PackStageBuilder::Fail(std::string_view what) const {
    // The result is always false, so that a function returning bool can log and leave in one
    // statement.
    platform::Log::Error("Stage packs => cannot build the stage of pack " + key + ": " + std::string(what));
    return false;
}

// The JSON belongs to the template held by assets, which our own stages are made from too: callers
// copy it before they change a thing.
const json* PackStageBuilder::Base(const std::string& path) const {
    const platform::Template* base = assets.Load<platform::Template>(path);
    if (!base) {
        Fail("there is no template " + path + " to build it on");
        return nullptr;
    }
    return &base->Json();
}

// The path returned is what the caller writes into the JSON that refers to this template; an empty
// text means it was not added.
std::string PackStageBuilder::AddTemplate(std::string_view name, json tree) {
    const std::string path = Path(name);
    std::unique_ptr<platform::Template> t = platform::Template::FromJson(std::move(tree), path);
    if (!t || !assets.Add(path, std::move(t))) {
        Fail("the template " + path + " is there already");
        return "";
    }
    return path;
}

const platform::Template* PackStageBuilder::Build(const StagePack& pack) {
    // What the pack's stage is built of is kept with it, for the run, whoever asks for it.
    platform::Assets::Within outside(&assets, 0);
    const json* base = Base(BASE_STAGE);
    if (!base)
        return nullptr;
    json stage = *base;
    // These three point into the copy, so what is written through them lands in the new stage.
    // They must not be used once stage has been moved into AddTemplate.
    json* fields = ComponentOf(&stage, "Stage");
    json* bar = Child(stage, "LoopBar");
    json* background = ComponentOf(Child(stage, "Background"), "Image");
    // Asking for a missing key with [] adds a null, which is neither array nor string, so a
    // missing field ends here just like one of the wrong type. The test for an empty list guards
    // the [0] below.
    if (!fields || !bar || !background || !(*fields)["beatboxerPrefabs"].is_array() ||
        (*fields)["beatboxerPrefabs"].empty() || !(*fields)["idleGuyPrefab"].is_string()) {
        Fail(std::string(BASE_STAGE) + " lacks its Stage fields, its LoopBar or its Background");
        return nullptr;
    }
    // Our stage's first performer is the pattern for the whole pack; its others are not used. One
    // motion serves them all, since they sing at one tempo.
    const json* performer = Base((*fields)["beatboxerPrefabs"][0].get<std::string>());
    std::string motion;
    if (!performer || !BuildMotion(pack, *performer, motion))
        return nullptr;
    json prefabs = json::array();
    for (std::size_t i = 0; i < pack.performers.size(); ++i) {
        // The tree is taken by value, so each performer changes a copy of its own. The order is
        // the pack's, which the icons' IDs in BuildLoopBar count on.
        prefabs.push_back(BuildPerformer(pack, i, *performer, motion));
        if (prefabs.back() == "")
            return nullptr;
    }
    const std::string idle = BuildIdle(pack, (*fields)["idleGuyPrefab"].get<std::string>());
    if (idle.empty() || !BuildLoopBar(pack, *bar))
        return nullptr;
    // The stage's fields are written only now that its parts are made: the paths of our own
    // performer and idle character were read from these same fields above.
    stage["name"] = STAGE_NAME;
    (*fields)["tempo"] = pack.manifest.tempo;
    (*fields)["beatsPerLoop"] = pack.manifest.beatsPerLoop;
    (*fields)["idleGuyPrefab"] = idle;
    (*fields)["beatboxerPrefabs"] = std::move(prefabs);
    (*fields)["bgSprites"] = pack.backgrounds;
    fields->erase("horrorLoopIcon");  // horror mode rebuilds our own stage 2: no pack stage leads there
    // Our combos and their bonus loops are stage 1's (its die, its mute, its solo and its record button
    // are the same). Its mixes name the pack.
    if (json* combos = ComponentOf(&stage, "BonusCombos"))
        (*combos)["combos"] = json::array();
    if (json* recorder = ComponentOf(&stage, "MixRecorder")) {
        (*recorder)["stageName"] = pack.manifest.name;
        (*recorder)["packId"] = IdOf(pack);
        (*recorder)["packVersion"] = VersionOf(pack);
    }
    (*background)["sprite"] = pack.backgrounds.front();
    // Loaded back by path, so that the pointer returned is to the template assets holds and not to
    // something local.
    const std::string path = AddTemplate("stage.json", std::move(stage));
    return path.empty() ? nullptr : assets.Load<platform::Template>(path);
}

bool PackStageBuilder::BuildMotion(const StagePack& pack, const json& performer, std::string& motion) {
    // Copied only because ComponentOf wants a tree it may change; nothing of the copy is kept.
    json copy = performer;
    json* animator = ComponentOf(&copy, "Animator");
    json* fields = ComponentOf(&copy, "Beatboxer");
    std::string text;
    if (!animator || !fields || !(*animator)["controller"].is_string() || !(*fields)["tempo"].is_number())
        return Fail("our performer template lacks its Animator or its tempo");
    const std::string controller = (*animator)["controller"].get<std::string>();
    json states;
    // A controller that is not valid JSON throws; it is caught here so that the pack fails with a
    // log line and the game goes on.
    try {
        if (!platform::ReadTextFile(assets.FullPath(controller), text))
            return Fail("cannot read " + controller);
        states = json::parse(text);
    } catch (const json::exception& e) {
        return Fail(controller + " does not parse: " + e.what());
    }
    // The animations are timed for the tempo in our template, so they are sped up or slowed down
    // by the ratio. From 120 to a pack's 90 the factor is 0.75: a state with speed 2 then runs at
    // 1.5, and one that gives no speed, which counts as 1, at 0.75.
    const double speed = pack.manifest.tempo / (*fields)["tempo"].get<double>();
    for (json& state : states["states"])
        state["speed"] = state.value("speed", 1.0) * speed;
    motion = Path("beatboxer_motion.json");
    auto parsed = platform::AnimatorController::Parse(states.dump(), motion, &assets);
    if (!parsed || !assets.Add(motion, std::move(parsed)))
        return Fail("the motion " + motion + " cannot be made");
    return true;
}

std::string PackStageBuilder::BuildIdle(const StagePack& pack, const std::string& basePath) {
    const json* base = Base(basePath);
    if (!base)
        return "";
    json idle = *base;
    if (!DressCharacter(idle, pack.idle, IDLE_LAYERS)) {
        Fail(basePath + " lacks a layer of the idle character");
        return "";
    }
    return AddTemplate("idle_guy.json", std::move(idle));
}

std::string PackStageBuilder::BuildPerformer(const StagePack& pack, std::size_t index, json tree,
                                             const std::string& motion) {
    const StagePack::Performer& p = pack.performers[index];
    const std::string name = "beatboxer_" + std::to_string(index + 1);
    json* fields = ComponentOf(&tree, "Beatboxer");
    // MouthSync sits on Figure/Mouth itself, the parent of the Closed and Open layers that
    // DressCharacter fills.
    json* mouth = ComponentOf(Child(tree, "Figure/Mouth"), "MouthSync");
    if (!fields || !mouth || !DressCharacter(tree, p.art, PERFORMER_LAYERS)) {
        Fail("our performer template lacks its Beatboxer, its MouthSync or a layer");
        return "";
    }
    (*fields)["tempo"] = pack.manifest.tempo;
    (*fields)["beatsPerLoop"] = pack.manifest.beatsPerLoop;
    (*ComponentOf(&tree, "Animator"))["controller"] = motion;
    // For the first performer, k = 1 adds the envelope as beatboxer_1_loop2.env.json under the
    // pack's path, and sets loop_2 to the sound file and envelope_2 to that path. Sample rate and
    // length are the pack's, the same for each loop; only the mouth values differ.
    for (std::size_t k = 0; k < 2; ++k) {
        const std::string loop = "_loop" + std::to_string(k + 1);
        auto envelope = std::make_unique<Envelope>();
        envelope->frameRate = tools::MouthEnvelope::FRAME_RATE;
        envelope->sampleRate = pack.sampleRate;
        envelope->loopSamples = pack.loopFrames;
        envelope->values = p.loops[k].mouth;
        const std::string envelopePath = Path(name + loop + ".env.json");
        assets.Add(envelopePath, std::move(envelope));
        (*fields)["loop" + std::string(k == 0 ? "_1" : "_2")] = p.loops[k].file;
        (*mouth)["envelope" + std::string(k == 0 ? "_1" : "_2")] = envelopePath;
    }
    return AddTemplate(name + ".json", std::move(tree));
}

bool PackStageBuilder::BuildLoopBar(const StagePack& pack, json& bar) const {
    json* plateObject = Child(bar, "Plate");
    json* plate = ComponentOf(plateObject, "Image");
    if (!plate)
        return Fail("our loop bar has no Plate");
    (*plate)["color"] = Rgba(pack.manifest.barColour);
    // The bar is laid out for what the pack has: a plate for each group that has performers, as wide as
    // its icons, our rows of two (the first two groups above, the others below), each row centred, and
    // the bar's own plate around them; so a pack of few icons leaves no empty places or half.
    std::vector<std::size_t> used;  // the groups with performers, in the manifest's order
    // The manifest's reader admits at most MAX_GROUPS groups and no performer outside them, so
    // p.group is a valid index here.
    std::array<std::size_t, PackManifest::MAX_GROUPS> counts{};
    for (const PackManifest::Performer& p : pack.manifest.performers)
        ++counts[p.group];
    for (std::size_t g = 0; g < pack.manifest.groups.size(); ++g)
        if (counts[g] > 0)
            used.push_back(g);
    // Rows go by the place in used, not by the group's number: with groups 0, 2 and 3 in use, 0
    // and 2 stand above and 3 alone below.
    const std::size_t rows = used.size() > 2 ? 2 : 1;
    auto plateWidth = [&](std::size_t g) { return static_cast<float>(counts[g]) * ICON_STEP + PLATE_MARGIN; };
    std::array<float, PackManifest::MAX_GROUPS> plateX{}, plateY{};
    float widest = 0;
    for (std::size_t row = 0; row < rows; ++row) {
        const std::size_t first = row * 2, last = std::min(used.size(), first + 2);
        float width = 0;
        for (std::size_t k = first; k < last; ++k)
            width += plateWidth(used[k]) + (k > first ? PLATE_GAP : 0);
        widest = std::max(widest, width);
        // Groups of 3 and 2 icons have plates 320 and 216 wide, so the row is 320 + 16 + 216 = 552
        // and starts at x = -276. The first plate's middle is -276 + 160 = -116; x moves on by 336
        // to 60, and the second's middle is 60 + 108 = 168, its right edge at 276.
        float x = -width / 2;
        for (std::size_t k = first; k < last; ++k) {
            plateX[used[k]] = x + plateWidth(used[k]) / 2;
            plateY[used[k]] = rows == 1 ? 0 : (row == 0 ? ROW_Y : -ROW_Y);
            x += plateWidth(used[k]) + PLATE_GAP;
        }
    }
    if (plateObject->contains("rect"))
        (*plateObject)["rect"]["size"] = {widest + BAR_MARGIN, rows == 1 ? ONE_ROW_HEIGHT : TWO_ROWS_HEIGHT};
    // The new children are gathered apart, because the loops below still look up our plates and
    // icons in bar. What is not copied over, such as spare icons and the plates of unused groups,
    // is gone from the pack's bar.
    json children = json::array({*plateObject});
    for (std::size_t g : used) {
        // Picked by the group's index in the manifest, whatever its name: the second group always
        // takes the Effects plate.
        json* base = Child(bar, GROUP_PLATES[g]);
        if (!ComponentOf(base, "Image"))
            return Fail(std::string("our loop bar has no plate ") + GROUP_PLATES[g]);
        json groupPlate = *base;
        groupPlate["name"] = "Group " + std::to_string(g + 1);
        platform::Color colour = pack.manifest.groups[g].colour;
        // Multiplied, so that a pack's own transparency still counts: an alpha of 1 becomes 0.6
        // and one of 0.5 becomes 0.3.
        colour.a *= GROUP_PLATE_OPACITY;
        (*ComponentOf(&groupPlate, "Image"))["color"] = Rgba(colour);
        groupPlate["rect"]["pos"] = {plateX[g], plateY[g]};
        // Only the width is new; the height stays our plate's.
        groupPlate["rect"]["size"] = {plateWidth(g), groupPlate["rect"]["size"][1]};
        children.push_back(std::move(groupPlate));
    }
    // A performer's icon takes the next place of its group's plate, the places centred on it.
    std::array<std::size_t, PackManifest::MAX_GROUPS> taken{};
    for (std::size_t i = 0; i < pack.performers.size(); ++i) {
        const std::size_t group = pack.manifest.performers[i].group;
        // Our icons are numbered five to a group, from 1. The third performer of group 1 copies
        // LoopIcon 1 x 5 + 2 + 1 = 8. The limit of five in a group keeps this from running into
        // the next group's icons, and four groups end at 20.
        const std::size_t place = group * PackManifest::PERFORMERS_PER_GROUP + taken[group] + 1;
        json* base = Child(bar, "LoopIcon " + std::to_string(place));
        if (!ComponentOf(base, "LoopIcon") || !ComponentOf(base, "Image"))
            return Fail("our loop bar has no LoopIcon " + std::to_string(place));
        json icon = *base;
        // Renamed by the performer's place in the pack, which may differ from the number of the
        // icon copied: the pack's third performer gets LoopIcon 3 even when its pattern was
        // LoopIcon 8.
        const std::string name = "LoopIcon " + std::to_string(i + 1);
        icon["name"] = name;
        // Three icons stand at -104, 0 and 104 from the plate's middle, two at -52 and 52. The ++
        // takes the place, so taken must not be read for this icon after this line.
        const float offset =
            (static_cast<float>(taken[group]++) - (static_cast<float>(counts[group]) - 1) / 2) * ICON_STEP;
        icon["rect"]["pos"] = {plateX[group] + offset, plateY[group]};
        (*ComponentOf(&icon, "Image"))["sprite"] = pack.performers[i].icon;
        json& fields = *ComponentOf(&icon, "LoopIcon");
        fields["ID"] = i + 1;
        // This is a path to the icon object, so it has to follow the new name.
        fields["icon"] = "LoopBar/" + name;
        fields["enableColor"] = Rgba(pack.manifest.iconColour);
        fields["disableColor"] = Rgba(pack.manifest.iconUsedColour);
        children.push_back(std::move(icon));
    }
    // Frees the old children, and with them what plateObject and plate point at: neither may be
    // used from here on.
    bar["children"] = std::move(children);
    return true;
}

std::string PackStageBuilder::IdOf(const StagePack& pack) {
    // A pack has the same id zipped or not: "neon.zip" and "neon" both give "neon". Another ending
    // is part of the name, so "my.pack" stays whole.
    const std::filesystem::path label(pack.label);
    return label.extension() == ".zip" ? label.stem().string() : label.string();
}

std::string PackStageBuilder::VersionOf(const StagePack& pack) {
    // The version follows the bytes of pack.json alone: a new tempo changes it, a new picture
    // under the same file name does not.
    return platform::Sha256::OfFile(pack.folder / PackManifest::FILE_NAME).substr(0, 16);
}

}  // namespace quibblo

#pragma once
// StagePack: a stage pack that passed its check, with everything the stage builder needs found and
// measured: the full path of every picture and loop it plays (a loop that had to be fitted to the loop
// length, or that was not stereo at the mixer's rate, is a copy that is), and each loop's mouth envelope,
// measured as the build measures ours.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "packs/PackManifest.h"

namespace quibblo {

class StagePack {
public:
    /// A character's layers, as our own are drawn (assets/art/README.md), back to front. A layer file is
    /// "<folder>/<name>.png" or ".svg"; the idle character has no open mouth, and only it a highlight.
    enum Layer {
        HIGHLIGHT,
        BODY,
        EYES,
        PUPILS,
        EYES_CLOSED,
        MOUTH_CLOSED,
        MOUTH_OPEN,
        ACCESSORY,
        LAYER_COUNT
    };
    static constexpr std::array<const char*, LAYER_COUNT> LAYER_NAMES = {
        "highlight", "body", "eyes", "pupils", "eyes_closed", "mouth_closed", "mouth_open", "accessory"};
    /// Full paths of a character's layer files; empty for a layer it does not have.
    using Character = std::array<std::string, LAYER_COUNT>;

    struct Loop {
        std::string file;
        std::vector<float> mouth;  // the mouth envelope: how open, 60 values a second
    };
    struct Performer {
        Character art;
        std::string icon;
        std::array<Loop, 2> loops;
    };

    PackManifest manifest;
    /// How lines and the menu's log name the pack: its folder's or its zip's file name.
    std::string label;
    /// The folder its files are read from: the pack's own, or the unpacked copy of its zip.
    std::filesystem::path folder;
    Character idle;
    std::vector<Performer> performers;  // in the manifest's order
    std::vector<std::string> backgrounds;
    /// The rate its loops were decoded at (the mixer's), and one loop's length in frames at that rate.
    int sampleRate = 0;
    std::int64_t loopFrames = 0;
    /// What it takes: its files on disk (or in its zip, unpacked), and its pictures and loops decoded.
    std::uint64_t fileBytes = 0;
    std::uint64_t decodedBytes = 0;
};

}  // namespace quibblo

/*
 * Builds a list of ways to spoil a sound stage pack, each as data with a function that does the
 * damage on disk. A case's function gets a fixture whose files are already written, changes the
 * manifest through Rewrite, touches a file directly or packs a zip, and returns the path to check.
 * The damage stays in the fixture, so a case needs one of its own. Its folder must carry the
 * case's name, as the lines expected of the zip cases begin with it.
 */
#pragma once
// The table of broken and hostile stage packs: each case breaks a fresh PackFixture in one way, and
// names the report line the check must give for it (its start: a parse error goes on in the JSON
// library's words) and whether the pack is still playable (a warning) or not (an error).
#include <functional>
#include <string>
#include <vector>

#include "packs/PackFixture.h"

namespace packtest {

struct BrokenPack {
    const char* name;  // the pack's folder (or zip) name
    /// Breaks the fixture; the path to check, its folder or a zip made of it.
    std::function<fs::path(PackFixture&)> make;
    // True for two cases, where the check only warns: a loop 1% too long, which is trimmed, and an
    // unknown field in the manifest.
    bool playable;
    const char* line;
};

// Changes the manifest in memory, then writes it out; without the write the pack on disk would
// still be the sound one. The pack's other files stay as they were, so the manifest alone is at
// fault.
inline fs::path Rewrite(PackFixture& p, const std::function<void(nlohmann::json&)>& change) {
    change(p.manifest);
    p.WriteManifest();
    return p.folder;
}

inline std::vector<BrokenPack> BrokenPacks() {
    using J = nlohmann::json;
    return {
        {"bad-json",
         [](PackFixture& p) {
             // Written as raw text, since a JSON object cannot hold the doubled comma. The stream
             // is a temporary that closes at the end of the statement, so the text is on disk
             // before the path is returned.
             std::ofstream(p.folder / "pack.json") << R"({"format": 1, "name": "Test Tones",, })";
             return p.folder;
         },
         false, "pack.json: does not parse: "},
        {"wrong-types", [](PackFixture& p) { return Rewrite(p, [](J& m) { m["tempo"] = "fast"; }); }, false,
         "pack.json: tempo: expected a number from 40 to 240"},
        {"missing-field", [](PackFixture& p) { return Rewrite(p, [](J& m) { m.erase("author"); }); }, false,
         "pack.json: author: missing"},
        {"newer-format", [](PackFixture& p) { return Rewrite(p, [](J& m) { m["format"] = 2; }); }, false,
         "pack.json: format: 2 is not the format this game reads (1): update the game"},
        {"climbing-path",
         [](PackFixture& p) {
             return Rewrite(p, [](J& m) { m["performers"][0]["icon"] = "../../outside/kick.svg"; });
         },
         false,
         R"(pack.json: performers/0/icon: "../../outside/kick.svg" climbs out of its folder with "..")"},
        {"absolute-path",
         [](PackFixture& p) {
             return Rewrite(p, [](J& m) { m["performers"][0]["loops"][0] = "/etc/passwd"; });
         },
         false, R"(pack.json: performers/0/loops/0: "/etc/passwd" is an absolute path)"},
        {"link-out",
         [](PackFixture& p) {
             // Two levels above the pack's folder, so the target is outside it. A real SVG is put
             // there, which leaves the link itself as the only thing to refuse.
             const fs::path outside = p.folder.parent_path().parent_path() / "outside" / "kick.svg";
             WriteSvg(outside, 120, 120);
             // create_symlink fails when the name is taken, so the fixture's own icon has to go
             // first.
             fs::remove(p.folder / "icons/kick.svg");
             fs::create_symlink(outside, p.folder / "icons/kick.svg");
             return p.folder;
         },
         false, "icons/kick.svg: performers/0/icon: is a link that leads out of its folder"},
        {"zip-climbing",
         [](PackFixture& p) {
             return p.Zip("", {{"../evil.txt", "out of the pack"}});
         },
         false, R"(zip-climbing.zip: "../evil.txt": climbs out of its folder with "..")"},
        {"zip-bomb",
         [](PackFixture& p) {
             // 100u << 20 is 104,857,600 bytes, well over the 64 MB a zip may unpack to.
             return p.Zip("", {{"loops/bomb.wav", std::string(100u << 20, '\0')}});
         },
         false, R"(zip-bomb.zip: "loops/bomb.wav": the zip unpacks to more than 64 MB)"},
        {"loop-3-percent-short",
         [](PackFixture& p) {
             // The product comes before the division, as 97 / 100 alone is 0 in whole numbers. 97%
             // of a 2.000 s loop is 1.940 s, the length in the expected line.
             WriteLoop(p.folder / "loops/kick_a.wav", LOOP_FRAMES * 97 / 100,
                       SF_FORMAT_WAV | SF_FORMAT_PCM_16);
             return p.folder;
         },
         false,
         "loops/kick_a.wav: performers/0/loops/0: 1.940 s long, 3.0% short of a loop (2.000 s at 120 bpm and "
         "4 beats): make it one loop long"},
        {"loop-1-percent-long",
         [](PackFixture& p) {
             // 101% of 2.000 s is 2.020 s. Together with the case above, this shows that 1% over
             // is trimmed with a warning while 3% short is refused.
             WriteLoop(p.folder / "loops/kick_b.flac", LOOP_FRAMES * 101 / 100,
                       SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
             return p.folder;
         },
         true,
         "loops/kick_b.flac: performers/0/loops/1: 2.020 s long, 1.0% longer than a loop (2.000 s at 120 bpm "
         "and 4 beats): trimmed to one loop"},
        {"ten-minute-loop",
         [](PackFixture& p) {
             // 600 * 8000 is 4,800,000 frames at 8000 a second: 600 s, ten times the limit. One
             // channel of 8 bits keeps the file near 4.8 MB.
             WriteLoop(p.folder / "loops/kick_a.wav", 600 * 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8000, 1);
             return p.folder;
         },
         false,
         "loops/kick_a.wav: performers/0/loops/0: cannot be played: too long (600 s, the limit is 60 s)"},
        {"six-channel-loop",
         [](PackFixture& p) {
             // Exactly one loop long, so the channel count is all that is wrong.
             WriteLoop(p.folder / "loops/kick_b.flac", LOOP_FRAMES, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, RATE,
                       6);
             return p.folder;
         },
         false,
         "loops/kick_b.flac: performers/0/loops/1: cannot be played: unsupported channel count 6 (mono or "
         "stereo "
         "only)"},
        {"aiff-named-wav",
         [](PackFixture& p) {
             // The length and the file's ending are right but the contents are AIFF, so the check
             // must go by what the file holds.
             WriteLoop(p.folder / "loops/kick_a.wav", LOOP_FRAMES, SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
             return p.folder;
         },
         false,
         "loops/kick_a.wav: performers/0/loops/0: cannot be played: AIFF (Apple/SGI) audio, not WAV, FLAC, "
         "Ogg "
         "Vorbis or Ogg Opus"},
        {"truncated-ogg",
         [](PackFixture& p) {
             const fs::path ogg = p.folder / "loops/hum_a.ogg";
             // Half the file still begins as Ogg but breaks off early. The expected line stops
             // after the field, leaving the reason open.
             fs::resize_file(ogg, fs::file_size(ogg) / 2);
             return p.folder;
         },
         false, "loops/hum_a.ogg: performers/1/loops/0: "},
        {"huge-png",
         [](PackFixture& p) {
             WriteHugePng(p.folder / "backgrounds/sky.png", 20000, 20000);
             return p.folder;
         },
         false,
         "backgrounds/sky.png: backgrounds/0: is 20000x20000 pixels: a picture has at most 4096 pixels a "
         "side"},
        {"1000-performers",
         [](PackFixture& p) {
             return Rewrite(p, [](J& m) {
                 // A copy, not a reference: the next statement replaces the array it comes from.
                 const J one = m["performers"][0];
                 m["performers"] = J::array();
                 for (int i = 0; i < 1000; ++i)
                     m["performers"].push_back(one);
             });
         },
         false, "pack.json: performers: 1000 performers: expected from 1 to 20"},
        {"minute-loops",
         [](PackFixture& p) {
             return Rewrite(p, [](J& m) {
                 // 40 beats at 40 bpm last 60 s, which does not exceed the limit for a loop, and
                 // 20 performers are the most allowed. Only the sum of it all is too much.
                 m["tempo"] = 40;
                 m["beatsPerLoop"] = 40;
                 m["groups"] =
                     J::parse(R"([{"name": "A", "colour": "#FF0000"}, {"name": "B", "colour": "#00FF00"},
                                          {"name": "C", "colour": "#0000FF"}, {"name": "D", "colour": "#FFFF00"}])");
                 const J one = m["performers"][0];
                 m["performers"] = J::array();
                 for (int i = 0; i < 20; ++i) {
                     m["performers"].push_back(one);
                     // i / 5 runs from 0 to 3: performers 0 to 4 get group A, 5 to 9 B, 10 to 14 C
                     // and 15 to 19 D.
                     m["performers"].back()["group"] = std::string(1, static_cast<char>('A' + i / 5));
                 }
             });
         },
         false, "pack.json: performers: the pack decodes to more than 512 MB of pictures and loops"},
        {"missing-layer",
         [](PackFixture& p) {
             fs::remove(p.folder / "characters/hum/pupils.png");
             return p.folder;
         },
         false, "characters/hum/pupils.png: performers/1/art: missing: every character has this layer"},
        {"not-a-picture",
         [](PackFixture& p) {
             // Opening the stream empties the old picture, so the .png name now holds nothing but
             // text.
             std::ofstream(p.folder / "backgrounds/sky.png") << "a picture, they said";
             return p.folder;
         },
         false, "backgrounds/sky.png: backgrounds/0: is not a PNG or an SVG picture"},
        {"unknown-group",
         [](PackFixture& p) { return Rewrite(p, [](J& m) { m["performers"][1]["group"] = "Bass"; }); }, false,
         R"(pack.json: performers/1/group: "Bass" is not one of the groups)"},
        {"unknown-field", [](PackFixture& p) { return Rewrite(p, [](J& m) { m["mood"] = "sunny"; }); }, true,
         "pack.json: mood: unknown field"},
    };
}

}  // namespace packtest

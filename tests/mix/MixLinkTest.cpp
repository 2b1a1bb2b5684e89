// A shared link is a kept mix in a few hundred characters, and it is outside input: whatever a messenger,
// a hand or a hostile page makes of it, it opens as the mix that was shared, or it is refused whole with
// a reason and a notice, before anything plays.
#include "mix/MixLink.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "stage/Stage.h"

namespace {

using quibblo::MixAction;
using quibblo::MixFile;
using quibblo::MixLink;
using Fault = MixLink::Fault;
using Kind = MixAction::Kind;

// Stage 3 is left out on purpose: the unknown-stage case below names it and expects the refusal to
// list exactly 1, 2 and 4.
constexpr std::array<int, 3> STAGES{1, 2, 4};

// A mix with something of every kind: a start with a muted performer, a solo, a bonus, a name.
MixFile FullMix() {
    MixFile mix;
    mix.stage = 4;
    mix.stageName = "Moonlit Manor";
    mix.name = "Night Bus";
    // Above 2147483647, the largest signed 32-bit number, so a seed squeezed through a signed int
    // on its way would not come back the same.
    mix.seed = 4000000000u;
    mix.tickRate = 240;
    mix.lead = 96;
    mix.horrorGuy = 2;
    mix.start.loopTick = 1032;
    mix.start.solo = 3;
    mix.start.bonus = 1;
    mix.start.bonusTick = 2304;
    mix.start.performers = {{3, 1, 2, false}, {5, 11, 0, true}};
    // Each action is tick, kind, icon, character, with 0 where the kind has no use for one. The
    // two at tick 2000 share a moment, so their order counts: character 3 is stopped before the
    // new drop lands on it. The hostile cases change actions 0, 2 and the last by position, so a
    // new entry here shifts what they test.
    mix.actions = {{0, Kind::DROP, 16, 1},   {480, Kind::MUTE, 0, 5},    {481, Kind::UNMUTE, 0, 5},
                   {960, Kind::SOLO, 0, 1},  {1200, Kind::UNSOLO, 0, 0}, {2000, Kind::STOP, 0, 3},
                   {2000, Kind::DROP, 2, 3}, {5760, Kind::END, 0, 0}};
    return mix;
}

// The mix as the file says it, but for when it was made (a link does not carry it).
std::string Written(MixFile mix) {
    // The mix is taken by value, so clearing the time leaves the caller's mix as it was.
    mix.created.clear();
    return mix.ToJson();
}

// A player's mix of `seconds` with seven performers: they come on in the first bars, then every few
// seconds one is muted, unmuted, soloed, or swapped for another loop, at whatever tick the finger lands.
MixFile PlayedMix(double seconds, unsigned seed = 5) {
    std::mt19937 random(seed);
    MixFile mix;
    mix.stage = 1;
    mix.stageName = "Sunset Hills";
    mix.seed = random();
    mix.lead = 96;
    std::int64_t tick = 0;
    // Moves the shared `tick` on by a random step, both bounds included, and returns the new time.
    // Every step asked for is above zero, so two calls never give the same tick.
    auto later = [&](int least, int most) {
        return tick += std::uniform_int_distribution<int>(least, most)(random);
    };
    for (int guy = 1; guy <= 7; ++guy)
        mix.actions.push_back({later(200, 900), Kind::DROP, guy * 3, guy});
    const auto end = static_cast<std::int64_t>(seconds * mix.tickRate);
    // Eight slots so that characters 1 to 7 index it directly; slot 0 stays unused.
    std::vector<bool> muted(8, false);
    // The condition itself moves the time on, so each pass starts 700 to 2200 ticks after the last
    // action, and the first pass that would reach the end adds nothing.
    while (later(700, 2200) < end) {
        const int guy = std::uniform_int_distribution<int>(1, 7)(random);
        // Five equal draws: 0 and 1 toggle a mute, 2 is a solo and its release, 3 and 4 swap the
        // loop. Mutes and swaps thus come up twice as often as solos.
        switch (std::uniform_int_distribution<int>(0, 4)(random)) {
            case 0:
            case 1:
                mix.actions.push_back({tick, muted[guy] ? Kind::UNMUTE : Kind::MUTE, 0, guy});
                muted[guy] = !muted[guy];
                break;
            case 2:
                mix.actions.push_back({tick, Kind::SOLO, 0, guy});
                mix.actions.push_back({later(480, 1900), Kind::UNSOLO, 0, 0});
                break;
            default:
                mix.actions.push_back({tick, Kind::STOP, 0, guy});
                mix.actions.push_back(
                    {later(60, 400), Kind::DROP, std::uniform_int_distribution<int>(1, 19)(random), guy});
                // The newcomer starts unmuted, so the next toggle on this character must be a
                // mute, whatever the performer before it was.
                muted[guy] = false;
        }
    }
    mix.actions.push_back({end, Kind::END, 0, 0});
    return mix;
}

// Packs any bytes as unpadded base64url, so that tests can build payloads no real mix would give.
// Bits gather in `bits`, and `count` says how many at its low end are still to be written. The
// bytes 02 01 give 0, 32 and, from the last four bits, 4: "AgE".
std::string Base64Url(const std::string& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : bytes) {
        // Without the cast a byte from 0x80 up could be a negative char, and its sign bits would
        // overwrite the bits still waiting above it.
        bits = bits << 8 | static_cast<std::uint8_t>(c);
        for (count += 8; count >= 6; count -= 6)
            out += alphabet[(bits >> (count - 6)) & 63];
    }
    // Two or four bits can be left over; they are filled with zeros on the right to make a last
    // character.
    if (count > 0)
        out += alphabet[(bits << (6 - count)) & 63];
    return out;
}

// Compresses to a raw deflate stream: the negative window size leaves out zlib's header and
// checksum.
std::string Deflated(const std::string& bytes) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size, so one call with Z_FINISH has room for the whole
    // stream; the string is cut to the real length afterwards.
    std::string out(deflateBound(&z, bytes.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The head of a stored body: stage 1, seed 7, 240 ticks a second, lead 96, no horror, no names, no start;
// the number of actions comes next.
const std::string STORED_HEAD =
    std::string("\x01\x00", 2) + std::string("\x02\x07\xf0\x01\x60\x00\x00\x00\x00\x00\x00", 11);

// Each call changes a fresh FullMix, so cases cannot affect each other. The parameter is a plain
// function pointer: a lambda that captures anything will not convert to it.
MixFile With(void (*change)(MixFile&)) {
    MixFile mix = FullMix();
    change(mix);
    return mix;
}

TEST(MixLink, AMixComesBackAsItWasKeptFromEveryFormOfItsLink) {
    const MixFile mix = FullMix();
    const std::string payload = MixLink::Payload(mix);
    for (const std::string& link :
         {std::string(MixLink::PageAddress()) + "#mix=" + payload,
          "https://example.org/games/quibblo/#mix=" + payload, MixLink::SchemeForm(payload),
          "quibblo://mix=" + payload, "#mix=" + payload, "mix=" + payload,
          "  " + std::string(MixLink::PageAddress()) + "#mix=" + payload + "==\n",
          "https://example.org/#mix=" + payload + "&utm_source=chat"}) {
        const MixLink::Opened opened = MixLink::Open(link, STAGES, false);
        ASSERT_TRUE(opened.mix) << link << ": " << opened.reason;
        EXPECT_EQ(opened.fault, Fault::NONE);
        // Comparing the JSON covers whatever the file format writes, not just fields picked here.
        EXPECT_EQ(Written(*opened.mix), Written(mix)) << link;
    }
    // A stage pack's mix names its pack, and a mix of a silent start has none.
    MixFile pack = PlayedMix(20);
    // Stage 0 is not in STAGES, yet the link must open: the pack's name stands in for the number.
    pack.stage = 0;
    pack.packId = "coral-cove";
    pack.packVersion = "3f2a9c";
    const MixLink::Opened opened = MixLink::Open("mix=" + MixLink::Payload(pack), STAGES, false);
    ASSERT_TRUE(opened.mix) << opened.reason;
    EXPECT_EQ(Written(*opened.mix), Written(pack));
}

TEST(MixLink, MixesOfSevenPerformersFitInShortLinksAndTheLongestIsNotMade) {
    struct Length {
        double seconds;
        std::size_t most;
    };
    for (const Length length : {Length{30, 300}, Length{120, 600}, Length{600, 1000}}) {
        for (unsigned seed = 1; seed <= 5; ++seed) {
            const MixFile mix = PlayedMix(length.seconds, seed);
            std::string error;
            const std::optional<std::string> link = MixLink::Make(mix, MixLink::PageAddress(), error);
            ASSERT_TRUE(link) << error;
            // The limit is on the whole link, page address included, so a longer address eats into
            // it.
            EXPECT_LE(link->size(), length.most)
                << length.seconds << " s, " << mix.actions.size() << " actions";
            if (seed == 1)
                std::printf("a mix of %.0f s with seven performers, %zu actions: a link of %zu characters\n",
                            length.seconds, mix.actions.size(), link->size());
        }
    }
    // The most a link can hold: an hour, every action a character apart in time and place.
    MixFile longest;
    longest.stage = 1;
    // One drop short of MAX_ACTIONS, as the end takes the last place: the count is allowed, and
    // the length alone must cause the refusal. With 16384 actions the last drop is at 16382 * 52 =
    // 851864, before the end at 864000.
    for (std::size_t i = 0; i + 1 < MixLink::MAX_ACTIONS; ++i)
        longest.actions.push_back({static_cast<std::int64_t>(i * 52), Kind::DROP,
                                   static_cast<int>(i % 999 + 1), static_cast<int>(i * 7 % 64 + 1)});
    longest.actions.push_back({3600 * 240, Kind::END, 0, 0});
    std::string error;
    EXPECT_FALSE(MixLink::Make(longest, MixLink::PageAddress(), error));
    EXPECT_NE(error.find("This mix is too long to share as a link ("), std::string::npos) << error;
}

// One link that must be refused. `reason` is only a part of the expected message, looked for
// inside it.
struct Hostile {
    const char* what;
    std::string link;
    bool safeMode;
    Fault fault;
    const char* reason;
};

std::vector<Hostile> HostileLinks() {
    const std::string good = MixLink::Payload(PlayedMix(120));
    // The first byte is the format version. The body is not a mix at all, so the version has to be
    // judged before the body is read.
    std::string newer = "\x02\x01";
    newer += Deflated("anything at all");
    // Header, then a body that unpacks to a megabyte of nothing.
    const std::string bomb = std::string("\x01\x01", 2) + Deflated(std::string(1 << 20, '\0'));
    // The count is written in groups of seven bits, lowest first: 0x40 + (0x04 << 7) + (0x3d <<
    // 14) = 64 + 512 + 999424.
    std::string million = STORED_HEAD + "\xc0\x84\x3d";  // 1000000 actions
    // Only 300 actions follow, which keeps the payload at 1622 characters, under the 2000 limit,
    // so that the claimed count is what gets refused. The explicit length keeps the zero byte in
    // each.
    for (int i = 0; i < 300; ++i)
        million += std::string("\x00\x01\x01\x01", 4);
    // The head alone is 18 characters, so this goes over the limit by just that much.
    const std::string wide = Base64Url(STORED_HEAD) + std::string(MixLink::MAX_PAYLOAD_CHARS, 'A');
    // Nine characters are 54 bits, six bytes and six bits over, a length base64 cannot have. In
    // the "not base64" case 20 good characters come first, so the bad one is reported as the 21st,
    // counting from 1.
    return {
        {"cut short", "mix=" + good.substr(0, good.size() / 2), false, Fault::DAMAGED, "it is cut short"},
        {"cut in a byte", "mix=" + good.substr(0, 9), false, Fault::DAMAGED, "it is cut short"},
        {"not base64", "https://example.org/#mix=" + good.substr(0, 20) + "%2B!" + good.substr(22), false,
         Fault::DAMAGED, "it is not base64url (character 21"},
        {"no mix in it", "https://example.org/#level=3", false, Fault::NOT_A_LINK, "it holds no mix"},
        {"a newer version", "mix=" + Base64Url(newer), false, Fault::NEWER,
         "it was made by a newer Quibblo (link format 2; this one reads 1)"},
        {"a zip bomb", "mix=" + Base64Url(bomb), false, Fault::TOO_BIG, "it unpacks to more than 64 KB"},
        {"a million actions", "mix=" + Base64Url(million), false, Fault::TOO_BIG,
         "it says it has 1000000 actions (a link holds at most 16384)"},
        {"longer than a link", "mix=" + wide, false, Fault::TOO_BIG, "a link holds at most 2000"},
        {"a stage that does not exist", "mix=" + MixLink::Payload(With([](MixFile& m) { m.stage = 3; })),
         false, Fault::UNKNOWN_STAGE, "it names an unknown stage 3 (the stages are 1, 2 and 4)"},
        {"a drop on character 99", "mix=" + MixLink::Payload(With([](MixFile& m) { m.actions[0].guy = 99; })),
         false, Fault::NOT_A_MIX, "action 1: \"guy\" is 99, not from 1 to 64"},
        {"no end", "mix=" + MixLink::Payload(With([](MixFile& m) {
                       // Replaces the end at its own tick, so that the missing end is the only
                       // thing wrong.
                       m.actions.back() = {5760, Kind::STOP, 0, 3};
                   })),
         false, Fault::NOT_A_MIX, "its actions do not finish with an \"end\""},
        {"an end before the last action",
         "mix=" + MixLink::Payload(With([](MixFile& m) { m.actions[2].kind = Kind::END; })), false,
         Fault::NOT_A_MIX, "action 3 ends the mix before its last action"},
        {"two performers on one character at the start",
         "mix=" + MixLink::Payload(With([](MixFile& m) { m.start.performers[1].guy = 3; })), false,
         Fault::NOT_A_MIX, "performer 2 of its start stands on character 3, as another does"},
        {"a lead past a second", "mix=" + MixLink::Payload(With([](MixFile& m) { m.lead = 241; })), false,
         Fault::NOT_A_MIX, "\"lead\" is 241, not from 1 to 240"},
        {"the horror icon in safe mode", "mix=" + MixLink::Payload(With([](MixFile& m) {
                                             m.stage = 1;
                                             // Without this the mix would still open with a horror
                                             // performer, and the drop would not be the only
                                             // horror to find.
                                             m.horrorGuy = 0;
                                             m.actions[0].icon = quibblo::Stage::HORROR_ICON_ID;
                                         })),
         true, Fault::HORROR,
         "it holds horror (drop of the horror icon on character 1 at 0:00), and safe mode is on"},
        {"a horror stage's opening in safe mode", "mix=" + MixLink::Payload(FullMix()), true, Fault::HORROR,
         "the horror performer it opens with on character 2"},
    };
}

TEST(MixLink, AHostileLinkIsRefusedWholeWithItsReasonAndNotice) {
    for (const Hostile& c : HostileLinks()) {
        const MixLink::Opened opened = MixLink::Open(c.link, STAGES, c.safeMode);
        EXPECT_FALSE(opened.mix) << c.what;
        EXPECT_EQ(opened.fault, c.fault) << c.what << ": " << opened.reason;
        EXPECT_NE(opened.reason.find(c.reason), std::string::npos) << c.what << ": " << opened.reason;
        // Compares the text, not the pointers: every fault needs words to show the player.
        EXPECT_STRNE(MixLink::Notice(opened.fault), "") << c.what;
    }
    // Out of safe mode the horror plays, as a kept mix's does.
    EXPECT_TRUE(MixLink::Open("mix=" + MixLink::Payload(FullMix()), STAGES, false).mix);
}

TEST(MixLink, TheSharedTextNamesTheGameAndTheStage) {
    const std::string text = MixLink::ShareText(FullMix(), "https://example.org/#mix=AQ");
    EXPECT_EQ(text,
              "Listen to the mix I made on Moonlit Manor in Quibblo, and make your "
              "own!\nhttps://example.org/#mix=AQ");
}

}  // namespace

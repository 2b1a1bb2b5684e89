#pragma once
// MixLink: a kept mix as a link, so that a player can send what they made and anyone can play it: in the
// page, where the mix stands in the address's fragment ("https://HOST/PATH/#mix=...", which no server
// sees), or in the desktop game ("quibblo --open LINK", or its "quibblo:mix=..." form that the desktop
// entry hands the game).
//
// What follows "mix=" is base64url (no padding) of a small binary form of the mix file's fields: a version
// byte, a byte saying how the rest is packed (stored, or raw deflate), and then the stage, the seed, the
// tick rate, the lead, the horror character, the names (the stage's, the player's, a pack's id and
// version), the start and the actions, numbers as LEB128 varints and each action's tick as the ticks since
// the one before. A two-minute mix of seven performers with its mutes takes a few hundred characters.
//
// A link is outside input. It is measured before anything is decoded (at most MAX_PAYLOAD_CHARS
// characters, unpacking to at most MAX_UNPACKED_BYTES, at most MAX_ACTIONS actions), and what it holds is
// then read as a mix file is (MixFile::Parse: every action in range and in order, the stage known), so a
// link is refused whole, with a reason, before anything plays. The link's own reading measures every
// value against the mix file's bounds before the file's reading sees it, and throws nothing: the page's
// build catches no exceptions, so a throw there would stop the game.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "mix/MixFile.h"
#include "platform/i18n/Tr.h"

namespace quibblo {

class MixLink {
public:
    /// The format this game writes and the newest it reads.
    static constexpr int VERSION = 1;
    /// A link this long is the most a messenger or a browser's address bar keeps whole: a longer one is
    /// not made, and the part after "mix=" is refused unread past it.
    static constexpr std::size_t MAX_LINK_CHARS = 2000;
    static constexpr std::size_t MAX_PAYLOAD_CHARS = MAX_LINK_CHARS;
    /// What a payload may unpack to: a long mix takes a few kilobytes, a decompression bomb far more.
    static constexpr std::size_t MAX_UNPACKED_BYTES = 64 * 1024;
    /// No mix a link can hold has more actions than this.
    static constexpr std::size_t MAX_ACTIONS = 16384;
    /// Where the page lives, as the build was told (-DQUIBBLO_WEB_URL=...), ending in "/".
    static const char* PageAddress();
    /// How a reason begins when the mix file's own reading refused what the link's reading let through.
    static constexpr const char* FILE_CHECK_REFUSED = "the mix file's reading refused it: ";
    /// The desktop's form of a link: "quibblo:mix=...".
    static constexpr const char* SCHEME = "quibblo:";

    /// What was wrong with a link, each with its short notice for the player.
    enum class Fault {
        NONE,
        NOT_A_LINK,  // no "mix=" in it
        DAMAGED,     // not base64url, cut short, or its packed data does not unpack
        NEWER,       // made by a newer game
        TOO_BIG,     // longer than a link may be, unpacking past the limit, or too many actions
        NOT_A_MIX,   // what it holds fails a mix file's checks (a character out of range, out of order)
        UNKNOWN_STAGE,
        HORROR,  // it holds horror, and safe mode is on
    };

    struct Opened {
        std::optional<MixFile> mix;
        Fault fault = Fault::NONE;
        /// What was wrong, for the log line: "it is cut short (the actions end at 12 of 40)".
        std::string reason;
    };

    /// The part after "mix=".
    static std::string Payload(const MixFile& mix);
    /// What the player reads of a mix too long for a link.
    static constexpr const char* TOO_LONG = platform::TrNoop("This mix is too long to share as a link.");
    /// The page's link to the mix: base + "#mix=" + Payload; nothing, with the reason in `error` (TOO_LONG's
    /// words and the figures), when it would be longer than MAX_LINK_CHARS.
    static std::optional<std::string> Make(const MixFile& mix, const std::string& base, std::string& error);
    /// The same link in the desktop's form.
    static std::string SchemeForm(const std::string& payload) {
        return std::string(SCHEME) + "mix=" + payload;
    }
    /// A link in any of its forms (the page's address, the "quibblo:" form, "#mix=..." or the payload
    /// after "mix="), decoded and checked; `stages` are the stage numbers the game has. In safe mode a mix
    /// that holds horror is refused (Fault::HORROR).
    static Opened Open(std::string_view link, std::span<const int> stages, bool safeMode);
    /// What the player reads about a fault: one short sentence.
    static const char* Notice(Fault fault);
    /// The line of the game's own that goes with a shared link, {0} the stage's name.
    static constexpr const char* SHARE_TEXT =
        platform::TrNoop("Listen to the mix I made on {0} in Quibblo, and make your own!");
    /// The text that goes with a shared link: SHARE_TEXT naming the stage, then the link; in the language
    /// `world` shows, when it is given (English otherwise).
    static std::string ShareText(const MixFile& mix, const std::string& link,
                                 const platform::World* world = nullptr);
};

}  // namespace quibblo

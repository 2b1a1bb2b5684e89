/*
 * Turns a mix into the text of a link and back. Going out, the fields are written as
 * variable-length numbers and short texts, deflated when that makes them smaller, given two header
 * bytes and spelled in base64url. Coming in, the same steps run backwards, and the body becomes
 * mix-file JSON so that MixFile::Parse makes the final object. One Verdict is handed through the
 * incoming steps and keeps the first fault. Body and ReadBody must agree field by field, because
 * the bytes carry neither names nor tags.
 */
#include "mix/MixLink.h"

#include <fmt/format.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "mix/MixLibrary.h"
#include "mix/SafeModeCut.h"
#include "platform/core/NameText.h"

#ifndef QUIBBLO_WEB_URL
// Used only when the build defines no address of its own; this one reaches a page served on the
// same machine.
#define QUIBBLO_WEB_URL "http://127.0.0.1:8080/"
#endif

namespace quibblo {

using nlohmann::json;

namespace {

// How the bytes after the header are packed.
enum Packing : std::uint8_t { STORED = 0, DEFLATED = 1 };

// The names a link carries are at most this long (the mix file cleans and cuts them further).
constexpr std::size_t MAX_TEXT = 160;

// What is wrong with a link: the first fault found, which ends the reading. Nothing here throws: the
// page's build catches no exceptions, and a link from anyone must not stop the page.
struct Verdict {
    // NONE means that nothing has been refused so far; the reason is filled together with the
    // fault.
    MixLink::Fault fault = MixLink::Fault::NONE;
    std::string reason;

    bool Failed() const { return fault != MixLink::Fault::NONE; }
    // Later calls change nothing. After a fault the Reader hands out zeros and least values, and
    // those could trip further checks, so the first reason is the one that tells what was really
    // wrong.
    void Refuse(MixLink::Fault f, std::string why) {
        if (!Failed()) {
            fault = f;
            reason = std::move(why);
        }
    }
};

// A character's position is its six-bit value, for both directions. The last two are '-' and '_'
// where plain base64 has '+' and '/', which can need escaping in an address.
constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Three bytes become four characters; one or two bytes left over become two or three, with no '='
// padding. The single byte 1 gives the six-bit values 0 and 16, so "AQ".
std::string Base64Url(const std::string& bytes) {
    std::string out;
    out.reserve((bytes.size() * 4 + 2) / 3);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts to unsigned come first because a plain char may be negative, and its sign bits
        // would spill over the other two bytes.
        const std::uint32_t v = static_cast<std::uint8_t>(bytes[i]) << 16 |
                                static_cast<std::uint8_t>(bytes[i + 1]) << 8 |
                                static_cast<std::uint8_t>(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6)
            out += ALPHABET[(v >> shift) & 63];
    }
    // 0, 1 or 2 bytes remain here. The missing low bits stay zero, and the third character is
    // written only when a second byte put bits into it.
    const std::size_t left = bytes.size() - i;
    if (left > 0) {
        std::uint32_t v = static_cast<std::uint8_t>(bytes[i]) << 16;
        if (left == 2)
            v |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
        out += ALPHABET[(v >> 18) & 63];
        out += ALPHABET[(v >> 12) & 63];
        if (left == 2)
            out += ALPHABET[(v >> 6) & 63];
    }
    return out;
}

// Gives the bytes, or an empty string with a fault at the first character outside the alphabet. A
// text cut in the middle of a byte is refused too, though what was read is still returned, so the
// caller has to look at the verdict and not at the size.
std::string FromBase64Url(std::string_view text, Verdict& verdict) {
    // A padded copy (a messenger may add it) reads as the unpadded one.
    while (!text.empty() && text.back() == '=')
        text.remove_suffix(1);
    // One slot for each possible byte, with -1 for those not in the alphabet, so that any
    // character can be looked up without a range check.
    std::array<int, 256> value{};
    value.fill(-1);
    for (int i = 0; i < 64; ++i)
        value[static_cast<unsigned char>(ALPHABET[i])] = i;
    std::string out;
    out.reserve(text.size() * 3 / 4);
    std::uint32_t bits = 0;
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int v = value[static_cast<unsigned char>(text[i])];
        if (v < 0) {
            verdict.Refuse(MixLink::Fault::DAMAGED,
                           fmt::format("it is not base64url (character {0} is byte 0x{1:02x})", i + 1,
                                       static_cast<unsigned char>(text[i])));
            return {};
        }
        // The low `count` bits are those not yet written out; older ones move up and fall off the
        // top, which is harmless in an unsigned number. For "AQ" the values 0 and 16 make 12 bits,
        // the upper 8 give the byte 1, and the 4 left are dropped.
        bits = bits << 6 | static_cast<std::uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    // Groups of four characters hold three bytes, and a rest of two or three holds one or two. A
    // rest of one has just six bits, too few for a byte, so some of the text must be gone.
    if (text.size() % 4 == 1)
        verdict.Refuse(MixLink::Fault::DAMAGED, "it is cut short (its base64 ends in the middle of a byte)");
    return out;
}

// ---- the body: varints and texts ------------------------------------------------------------------------

class Writer {
public:
    // Seven bits to a byte, lowest first, with the top bit set while more follow. 300 is written
    // as 0xAC 0x02. The test stands at the end of the loop so that 0 still takes one byte.
    void Unsigned(std::uint64_t v) {
        do {
            std::uint8_t byte = v & 0x7F;
            v >>= 7;
            if (v != 0)
                byte |= 0x80;
            bytes += static_cast<char>(byte);
        } while (v != 0);
    }
    // Folds the sign into the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
    // become 0, 1, 2, 3. Written plainly as unsigned, -1 would take ten bytes.
    void Signed(std::int64_t v) {
        Unsigned((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
    }
    // The length goes first, in bytes. The cut keeps within what Reader::Text accepts, since a
    // longer text would get the whole link refused; it may split a UTF-8 character, which the
    // reader's cleaning has to deal with.
    void Text(const std::string& text) {
        const std::string cut = text.substr(0, MAX_TEXT);
        Unsigned(cut.size());
        bytes += cut;
    }
    std::string bytes;
};

// Reads the body; past a fault every read gives 0 or nothing, and the verdict keeps the first.
class Reader {
public:
    // Both are kept by reference, so the bytes and the verdict must outlive the Reader.
    Reader(const std::string& bytes, Verdict& verdict) : bytes(bytes), verdict(verdict) {}

    // Undoes Writer::Unsigned. After an earlier fault the loop does not run, the Refuse below
    // changes nothing and the result is 0, so callers may read several fields in a row before they
    // look at the verdict.
    std::uint64_t Unsigned(const char* what) {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64 && !verdict.Failed(); shift += 7) {
            if (at >= bytes.size()) {
                verdict.Refuse(MixLink::Fault::DAMAGED, fmt::format("it is cut short (in its {0})", what));
                return 0;
            }
            const auto byte = static_cast<std::uint8_t>(bytes[at++]);
            // The tenth byte starts at bit 63, where only one bit still fits. Any higher bit would
            // be lost in the shift, so it counts as an overflow; so does a tenth byte that says
            // another follows, which ends the loop.
            if (shift == 63 && (byte & 0x7E) != 0)
                break;
            v |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0)
                return v;
        }
        verdict.Refuse(MixLink::Fault::DAMAGED, fmt::format("its {0} is a number past 64 bits", what));
        return 0;
    }
    std::int64_t Signed(const char* what) {
        // The lowest bit is the sign: 3 gives 1 ^ -1, which is -2, and 2 gives 1 ^ 0, which is 1.
        const std::uint64_t v = Unsigned(what);
        return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
    }
    /// A number in [least, most]; `what` names it in the reason, as a mix file's reading names a field.
    std::int64_t Number(const char* what, std::int64_t least, std::int64_t most, bool isSigned = false) {
        // An unsigned value is compared before its conversion as well, because one of 2^63 or more
        // turns negative in an int64; the reason then shows the number as the link had it. `most`
        // must not be negative for an unsigned field.
        const std::uint64_t raw = isSigned ? 0 : Unsigned(what);
        const std::int64_t v = isSigned ? Signed(what) : static_cast<std::int64_t>(raw);
        if (!verdict.Failed() &&
            ((!isSigned && raw > static_cast<std::uint64_t>(most)) || v < least || v > most))
            verdict.Refuse(MixLink::Fault::NOT_A_MIX,
                           fmt::format("{0} is {1}, not from {2} to {3}", what,
                                       isSigned ? std::to_string(v) : std::to_string(raw), least, most));
        // A fault gives `least` and not 0, so that what callers derive from it stays in range: a
        // refused tick rate still reads as 1, which leaves "lead" the valid range 1 to 1.
        return verdict.Failed() ? least : v;
    }
    /// A text, cleaned as every name from outside is (valid UTF-8, one line).
    std::string Text(const char* what) {
        const std::uint64_t size = Unsigned(what);
        if (size > MAX_TEXT) {
            verdict.Refuse(MixLink::Fault::TOO_BIG,
                           fmt::format("its {0} is {1} bytes long (at most {2})", what, size, MAX_TEXT));
            return {};
        }
        // Compares with what remains, which cannot go below zero because `at` never passes the
        // end. After an earlier fault the new reason is ignored and the text is empty.
        if (verdict.Failed() || bytes.size() - at < size) {
            verdict.Refuse(MixLink::Fault::DAMAGED, fmt::format("it is cut short (in its {0})", what));
            return {};
        }
        const std::string_view text(bytes.data() + at, size);
        at += size;
        // The cleaning matters for more than looks: the JSON library's dump throws on invalid
        // UTF-8 by default, and Decode dumps the document that holds these texts.
        return platform::CleanName(text, MAX_TEXT);
    }
    bool AtEnd() const { return at == bytes.size(); }

private:
    const std::string& bytes;
    Verdict& verdict;
    std::size_t at = 0;
};

// What a kind of action carries after its tick.
bool HasGuy(MixAction::Kind kind) {
    // Body and ReadBody both ask this, so a kind that gains or loses its character changes the
    // writing and the reading together.
    return kind != MixAction::Kind::UNSOLO && kind != MixAction::Kind::END;
}

// Writes the fields in the exact order in which ReadBody takes them. Moving, adding or dropping
// one changes the meaning of every byte after it, and links already shared would no longer read
// correctly.
std::string Body(const MixFile& mix) {
    Writer w;
    w.Signed(mix.stage);
    w.Unsigned(mix.seed);
    w.Unsigned(static_cast<std::uint64_t>(mix.tickRate));
    w.Unsigned(static_cast<std::uint64_t>(mix.lead));
    w.Unsigned(static_cast<std::uint64_t>(mix.horrorGuy));
    w.Text(mix.stageName);
    w.Text(mix.name);
    w.Text(mix.packId);
    w.Text(mix.packVersion);
    // The start: a count of performers first, so that a recording from silence costs one byte.
    w.Unsigned(mix.start.performers.size());
    if (!mix.start.Empty()) {
        // Signed because ReadBody takes -1 here to mean that no rhythm is running.
        w.Signed(mix.start.loopTick);
        w.Unsigned(static_cast<std::uint64_t>(mix.start.solo));
        w.Unsigned(static_cast<std::uint64_t>(mix.start.bonus));
        w.Unsigned(static_cast<std::uint64_t>(mix.start.bonusTick));
        for (const MixPerformer& p : mix.start.performers) {
            w.Unsigned(static_cast<std::uint64_t>(p.guy));
            w.Unsigned(static_cast<std::uint64_t>(p.icon));
            // Loop and mute share one number: loop 2 muted is 5, loop 2 sounding is 4, loop 0
            // sounding is 0. ReadBody splits it with / 2 and & 1.
            w.Unsigned(static_cast<std::uint64_t>(p.loop * 2 + (p.muted ? 1 : 0)));
        }
    }
    w.Unsigned(mix.actions.size());
    std::int64_t last = 0;
    for (const MixAction& a : mix.actions) {
        w.Unsigned(static_cast<std::uint64_t>(a.kind));
        // Only the step since the previous action is kept, which is mostly a smaller number: ticks
        // 480, 480, 960 become 480, 0, 480. The actions must be in time order, for a step
        // backwards would wrap to a huge number that the reading refuses.
        w.Unsigned(static_cast<std::uint64_t>(a.tick - last));
        last = a.tick;
        if (HasGuy(a.kind))
            w.Unsigned(static_cast<std::uint64_t>(a.guy));
        if (a.kind == MixAction::Kind::DROP)
            w.Unsigned(static_cast<std::uint64_t>(a.icon));
    }
    return w.bytes;
}

// The body spelled as the mix file's JSON, for MixFile::Parse to read as it reads a file. Every value is
// measured here first against the same bounds and rules as a mix file's (MixFile's own limits), so that
// nothing the reading of a file would refuse by throwing reaches it from a link: in the page a throw
// would stop the game.
json ReadBody(const std::string& bytes, std::span<const int> stages, Verdict& verdict) {
    // The calls on this Reader follow Body's order, also where a value is left out of the document
    // afterwards; it must still be read to reach the next one.
    Reader r(bytes, verdict);
    using Limits = std::numeric_limits<int>;
    json doc = json::object();
    doc["game"] = "Quibblo";
    doc["version"] = MixFile::VERSION;
    const std::int64_t stage = r.Number("\"stage\"", Limits::min(), Limits::max(), true);
    doc["stage"] = stage;
    doc["seed"] = r.Number("\"seed\"", 0, std::numeric_limits<std::uint32_t>::max());
    // Read before "lead" and the tick limits, which are measured against it.
    const std::int64_t tickRate = r.Number("\"tickRate\"", 1, 100000);
    doc["tickRate"] = tickRate;
    doc["lead"] = r.Number("\"lead\"", 1, tickRate);
    if (const std::int64_t horror = r.Number("\"horrorGuy\"", 0, MixFile::MAX_GUYS); horror != 0)
        doc["horrorGuy"] = horror;
    doc["stageName"] = r.Text("stage's name");
    if (std::string name = r.Text("name"); !name.empty())
        doc["name"] = std::move(name);
    const std::string packId = r.Text("pack's id");
    const std::string packVersion = r.Text("pack's version");
    // The reads above need no checks of their own, but the rules below judge values, and after a
    // fault those are only fillers. Decode looks at the verdict before it uses the empty document.
    if (verdict.Failed())
        return {};
    // A pack's id decides which rule the stage follows: with one the stage must be 0 and the known
    // stages are not asked, without one it must be among them.
    if (!packId.empty()) {
        if (packId.size() > MixFile::MAX_PACK_NAME || packVersion.size() > MixFile::MAX_PACK_NAME)
            verdict.Refuse(MixLink::Fault::NOT_A_MIX, "its \"pack\" has an id or a version no pack has");
        else if (stage != 0)
            verdict.Refuse(
                MixLink::Fault::NOT_A_MIX,
                fmt::format("it names a stage pack and stage {0} (a pack's mix names stage 0)", stage));
        doc["pack"] = {{"id", packId}, {"version", packVersion}};
    } else if (std::find(stages.begin(), stages.end(), stage) == stages.end()) {
        std::string known;
        // Joins the numbers as a sentence would: 1, 2 and 3 come out as "1, 2 and 3".
        for (std::size_t i = 0; i < stages.size(); ++i)
            known += (i == 0 ? "" : i + 1 == stages.size() ? " and " : ", ") + std::to_string(stages[i]);
        verdict.Refuse(MixLink::Fault::UNKNOWN_STAGE,
                       fmt::format("it names an unknown stage {0} (the stages are {1})", stage, known));
    }
    // The longest mix in ticks of this mix's own rate; it bounds the start's ticks, each step and
    // the sum of the steps.
    const auto maxTick = static_cast<std::int64_t>(MixFile::MAX_SECONDS * static_cast<double>(tickRate));
    const std::int64_t performers = r.Number("number of performers at its start", 0, MixFile::MAX_GUYS);
    if (performers > 0 && !verdict.Failed()) {
        json start = json::object();
        // -1 leaves the key out of the document, and the performers below are then held to loop 0.
        const std::int64_t loopTick = r.Number("its start's \"loopTick\"", -1, maxTick, true);
        if (loopTick >= 0)
            start["loopTick"] = loopTick;
        start["solo"] = r.Number("its start's \"solo\"", 0, MixFile::MAX_GUYS);
        start["bonus"] = r.Number("its start's \"bonus\"", 0, MixFile::MAX_ICON_ID);
        start["bonusTick"] = r.Number("its start's \"bonusTick\"", 0, maxTick);
        json list = json::array();
        std::vector<std::int64_t> standing;
        for (std::int64_t i = 0; i < performers && !verdict.Failed(); ++i) {
            const std::string who = fmt::format("performer {0} of its start", i + 1);
            const std::int64_t guy = r.Number((who + ": \"guy\"").c_str(), 1, MixFile::MAX_GUYS);
            const std::int64_t icon = r.Number((who + ": \"icon\"").c_str(), 1, MixFile::MAX_ICON_ID);
            // Loop and mute in one number, as Body packs them: 0 to 5 covers loops 0 to 2, each
            // sounding or muted. 5 reads as loop 2, muted.
            const std::int64_t loop = r.Number((who + ": \"loop\"").c_str(), 0, 5);
            // No two performers may share a character. A failed read gives 1 for "guy", which may
            // match an earlier one, but the verdict then already holds the real reason.
            if (std::find(standing.begin(), standing.end(), guy) != standing.end())
                verdict.Refuse(MixLink::Fault::NOT_A_MIX,
                               fmt::format("{0} stands on character {1}, as another does", who, guy));
            else if (loop / 2 > 0 && loopTick < 0)
                verdict.Refuse(MixLink::Fault::NOT_A_MIX,
                               who + " sings with no rhythm running (no \"loopTick\")");
            standing.push_back(guy);
            list.push_back({{"guy", guy}, {"icon", icon}, {"loop", loop / 2}, {"muted", (loop & 1) != 0}});
        }
        start["performers"] = std::move(list);
        doc["start"] = std::move(start);
    }
    // Read without Number so that too many actions count as TOO_BIG rather than NOT_A_MIX. The
    // check comes before the loop, so a huge count costs no work.
    const std::uint64_t count = verdict.Failed() ? 0 : r.Unsigned("number of actions");
    if (count > MixLink::MAX_ACTIONS)
        verdict.Refuse(MixLink::Fault::TOO_BIG,
                       fmt::format("it says it has {0} actions (a link holds at most {1})", count,
                                   MixLink::MAX_ACTIONS));
    json actions = json::array();
    std::int64_t tick = 0;
    for (std::uint64_t i = 0; i < count && !verdict.Failed(); ++i) {
        const std::string what = fmt::format("action {0}", i + 1);
        // The kind travels as its enum value, so renumbering MixAction::Kind would change what
        // existing links say. END serves as the upper bound and has to stay the highest value.
        const std::int64_t kind =
            r.Number((what + " (its kind)").c_str(), 0, static_cast<int>(MixAction::Kind::END));
        const std::int64_t step = r.Number((what + " (its time)").c_str(), 0, maxTick);
        if (verdict.Failed())
            break;
        // Each step may be within the limit while their sum is not. With a limit of 1000 and the
        // tick at 900, a step of 100 passes and one of 101 is refused, so `tick` never exceeds the
        // limit.
        if (step > maxTick - tick) {
            verdict.Refuse(MixLink::Fault::NOT_A_MIX,
                           what + " is timed in the far future (a mix lasts at most an hour)");
            break;
        }
        tick += step;
        const auto k = static_cast<MixAction::Kind>(kind);
        // Together with the check after the loop this leaves exactly one END, in the last place.
        if (k == MixAction::Kind::END && i + 1 != count)
            verdict.Refuse(MixLink::Fault::NOT_A_MIX,
                           fmt::format("{0} ends the mix before its last action", what));
        json a = {{"tick", tick}, {"do", MixAction::Name(k)}};
        if (HasGuy(k))
            a["guy"] = r.Number((what + ": \"guy\"").c_str(), 1, MixFile::MAX_GUYS);
        if (k == MixAction::Kind::DROP)
            a["icon"] = r.Number((what + ": \"icon\"").c_str(), 1, MixFile::MAX_ICON_ID);
        actions.push_back(std::move(a));
    }
    // The test for an empty list comes first because back() needs an element; a count of 0 is
    // refused here.
    if (!verdict.Failed() && (actions.empty() || actions.back()["do"] != "end"))
        verdict.Refuse(MixLink::Fault::NOT_A_MIX, "its actions do not finish with an \"end\"");
    // Body writes nothing after the last action, so bytes left over mean that the two sides
    // disagree about the layout or the data was altered.
    if (!verdict.Failed() && !r.AtEnd())
        verdict.Refuse(MixLink::Fault::DAMAGED, "it has bytes after its last action");
    doc["actions"] = std::move(actions);
    return doc;
}

// ---- packing ---------------------------------------------------------------------------------------------

std::string Deflate(const std::string& bytes) {
    // Gives the packed bytes, or an empty string when zlib fails; Payload then stores the body
    // unpacked, so a failure costs length and not the link.
    z_stream z{};
    // Raw deflate: the link's own header says what it is, so zlib's two bytes and check would be waste.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound gives the largest size the result can take, so one call with Z_FINISH is enough
    // and no loop over output blocks is needed.
    std::string out(deflateBound(&z, bytes.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return result == Z_STREAM_END ? out : std::string();
}

// Unpacks at most MAX_UNPACKED_BYTES: past that the link is refused, however little of it was read.
std::string Inflate(const std::string& packed, Verdict& verdict) {
    z_stream z{};
    // The negative window size asks for raw deflate with no zlib header, and has to match what
    // Deflate used.
    if (inflateInit2(&z, -15) != Z_OK) {
        verdict.Refuse(MixLink::Fault::DAMAGED, "it cannot be unpacked (zlib would not start)");
        return {};
    }
    // The spare byte tells a body of exactly the limit, which passes, from a longer one, which
    // fills the buffer and is refused. Memory stays fixed however far the data would expand.
    std::string out(MixLink::MAX_UNPACKED_BYTES + 1, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&z, Z_FINISH);
    const std::size_t made = z.total_out;
    const std::size_t left = z.avail_in;
    inflateEnd(&z);
    // The size is judged before zlib's result: a body that overfills the buffer does not end with
    // Z_STREAM_END either, and would otherwise be reported as cut short.
    if (made > MixLink::MAX_UNPACKED_BYTES)
        verdict.Refuse(MixLink::Fault::TOO_BIG,
                       fmt::format("it unpacks to more than {0} KB (a mix takes a few)",
                                   MixLink::MAX_UNPACKED_BYTES / 1024));
    else if (result == Z_DATA_ERROR)
        verdict.Refuse(MixLink::Fault::DAMAGED, "its packed data is damaged");
    else if (result != Z_STREAM_END)
        verdict.Refuse(MixLink::Fault::DAMAGED, "it is cut short (its packed data stops before its end)");
    else if (left != 0)
        verdict.Refuse(MixLink::Fault::DAMAGED, "it has bytes after its packed data");
    out.resize(verdict.Failed() ? 0 : made);
    return out;
}

// The payload from any of a link's forms, or nothing.
std::optional<std::string_view> PayloadOf(std::string_view link) {
    // White space picked up when the link was copied is no part of it; at the end it would fail as
    // a character outside base64url.
    while (!link.empty() &&
           (link.front() == ' ' || link.front() == '\n' || link.front() == '\r' || link.front() == '\t'))
        link.remove_prefix(1);
    while (!link.empty() &&
           (link.back() == ' ' || link.back() == '\n' || link.back() == '\r' || link.back() == '\t'))
        link.remove_suffix(1);
    constexpr std::string_view KEY = "mix=";
    // The key may stand anywhere, so any address, and even words before it, are passed over.
    // Everything after it is returned as a view into the caller's text, which must outlive it.
    if (const std::size_t hash = link.find("#mix="); hash != std::string_view::npos)
        return link.substr(hash + 1 + KEY.size());
    std::string_view rest = link;
    // substr shortens itself to what is there, so a link shorter than the scheme compares unequal
    // and does not throw. After the scheme, slashes, '#' and '?' are skipped before the key is
    // looked for; a bare "mix=..." is accepted too.
    if (rest.substr(0, std::string_view(MixLink::SCHEME).size()) == MixLink::SCHEME) {
        rest.remove_prefix(std::string_view(MixLink::SCHEME).size());
        while (!rest.empty() && (rest.front() == '/' || rest.front() == '#' || rest.front() == '?'))
            rest.remove_prefix(1);
    }
    if (rest.substr(0, KEY.size()) == KEY)
        return rest.substr(KEY.size());
    return std::nullopt;
}

// Runs the steps from cheap to costly and stops at the first fault, so each one can rely on what
// the earlier ones checked. Each return without a mix leaves a fault in the verdict.
std::optional<MixFile> Decode(std::string_view link, std::span<const int> stages, Verdict& verdict) {
    const std::optional<std::string_view> found = PayloadOf(link);
    if (!found) {
        verdict.Refuse(MixLink::Fault::NOT_A_LINK, "it holds no mix (no \"mix=\")");
        return std::nullopt;
    }
    // '&' is not in the base64url alphabet, so cutting there cannot lose a part of the mix.
    std::string_view payload = *found;
    // A messenger may add more after the fragment: what follows the payload is no part of it.
    if (const std::size_t end = payload.find('&'); end != std::string_view::npos)
        payload = payload.substr(0, end);
    // Measured before decoding, so that an overlong text costs neither time nor memory for its
    // bytes.
    if (payload.size() > MixLink::MAX_PAYLOAD_CHARS) {
        verdict.Refuse(MixLink::Fault::TOO_BIG,
                       fmt::format("its mix is {0} characters long (a link holds at most {1})",
                                   payload.size(), MixLink::MAX_PAYLOAD_CHARS));
        return std::nullopt;
    }
    const std::string bytes = FromBase64Url(payload, verdict);
    if (!verdict.Failed() && bytes.size() < 2)
        verdict.Refuse(MixLink::Fault::DAMAGED, "it is cut short (it has no header)");
    if (verdict.Failed())
        return std::nullopt;
    // Two header bytes: the link format, then the packing. The cast keeps a format of 128 or more
    // from reading as negative where char is signed.
    const int version = static_cast<std::uint8_t>(bytes[0]);
    const auto packing = static_cast<std::uint8_t>(bytes[1]);
    // The format is judged before the packing, because a newer format may pack in a way unknown
    // here, and the player should then hear of the newer game and not of damage.
    if (version == 0)
        verdict.Refuse(MixLink::Fault::DAMAGED, "it says it is of link format 0, which no game wrote");
    else if (version > MixLink::VERSION)
        verdict.Refuse(MixLink::Fault::NEWER,
                       fmt::format("it was made by a newer Quibblo (link format {0}; this one reads {1})",
                                   version, MixLink::VERSION));
    else if (packing != STORED && packing != DEFLATED)
        verdict.Refuse(MixLink::Fault::DAMAGED,
                       fmt::format("it is packed in no way this game knows ({0})", packing));
    if (verdict.Failed())
        return std::nullopt;
    const std::string body = packing == STORED ? bytes.substr(2) : Inflate(bytes.substr(2), verdict);
    if (verdict.Failed())
        return std::nullopt;
    const json doc = ReadBody(body, stages, verdict);
    if (verdict.Failed())
        return std::nullopt;
    std::string error;
    // Going through text lets a link and a mix file share one reader, so the rules for building a
    // MixFile stand in one place.
    std::optional<MixFile> mix = MixFile::Parse(doc.dump(), stages, error);
    // The reading above lets nothing through that this refuses (the fuzzer holds it to that).
    if (!mix)
        verdict.Refuse(MixLink::Fault::NOT_A_MIX, std::string(MixLink::FILE_CHECK_REFUSED) + error);
    return mix;
}

}  // namespace

const char* MixLink::PageAddress() {
    return QUIBBLO_WEB_URL;
}

// Packs the body, puts the header before it and spells the whole in base64url. Packing has to win
// by at least one byte; at equal size, or when Deflate failed and gave nothing, the body is stored
// as it is.
std::string MixLink::Payload(const MixFile& mix) {
    const std::string body = Body(mix);
    const std::string packed = Deflate(body);
    std::string bytes;
    bytes += static_cast<char>(VERSION);
    // A very short mix may come out smaller as it is.
    if (!packed.empty() && packed.size() < body.size()) {
        bytes += static_cast<char>(DEFLATED);
        bytes += packed;
    } else {
        bytes += static_cast<char>(STORED);
        bytes += body;
    }
    return Base64Url(bytes);
}

// The mix goes after the '#', a part of an address that browsers do not send to the server. The
// limit covers the whole link, so a longer `base` leaves less room for the mix; `error` is written
// only on failure.
std::optional<std::string> MixLink::Make(const MixFile& mix, const std::string& base, std::string& error) {
    std::string link = base + "#mix=" + Payload(mix);
    if (link.size() > MAX_LINK_CHARS) {
        error = fmt::format("This mix is too long to share as a link ({0} characters; a link holds {1}).",
                            link.size(), MAX_LINK_CHARS);
        return std::nullopt;
    }
    return link;
}

// Never hands out both a mix and a fault: either the mix is there and the fault is NONE, or the
// mix is gone and the reason says why.
MixLink::Opened MixLink::Open(std::string_view link, std::span<const int> stages, bool safeMode) {
    Verdict verdict;
    Opened opened;
    opened.mix = Decode(link, stages, verdict);
    // Horror can be judged only on a complete mix, so this comes last, and a damaged link is
    // reported as damaged whether safe mode is on or not.
    if (opened.mix && safeMode && SafeModeCut::HasHorror(*opened.mix))
        verdict.Refuse(Fault::HORROR, "it holds horror (" + SafeModeCut::Of(*opened.mix).Describe() +
                                          "), and safe mode is on");
    if (verdict.Failed())
        opened.mix.reset();
    opened.fault = verdict.fault;
    opened.reason = std::move(verdict.reason);
    return opened;
}

// The short sentence for the player; the detail stays in Opened::reason. The texts come back in
// English, marked by TrNoop for the caller to translate.
const char* MixLink::Notice(Fault fault) {
    switch (fault) {
        case Fault::NONE:
            return "";
        case Fault::NOT_A_LINK:
            return platform::TrNoop("This is not a link to a mix.");
        case Fault::DAMAGED:
            return platform::TrNoop("This link to a mix is damaged or cut short.");
        case Fault::NEWER:
            return platform::TrNoop("This mix was made by a newer Quibblo: update the game to play it.");
        case Fault::TOO_BIG:
            return platform::TrNoop("This link is too long to be a mix.");
        case Fault::NOT_A_MIX:
            return platform::TrNoop("This link's mix cannot be played: it is not a mix the game can make.");
        case Fault::UNKNOWN_STAGE:
            return platform::TrNoop("This mix is on a stage this game does not have.");
        case Fault::HORROR:
            return platform::TrNoop("This mix has horror in it, and safe mode is on.");
    }
    // Reached only by a value outside the enum. With no default in the switch, a compiler can warn
    // when a new fault has no text.
    return "";
}

// The link stands last, on its own line. PayloadOf takes all that follows "#mix=", so words after
// the link would spoil it when the whole message is pasted, while words before it do no harm.
std::string MixLink::ShareText(const MixFile& mix, const std::string& link, const platform::World* world) {
    const std::string stage = MixLibrary::StageName(mix);
    // Without a World there is no language to ask for, and the English pattern is filled directly.
    // fmt::runtime puts off the check of the pattern until the call, so its placeholders must fit
    // the one argument.
    if (!world)
        return fmt::format(fmt::runtime(SHARE_TEXT), stage) + "\n" + link;
    return platform::Tr(*world, SHARE_TEXT, std::string(platform::TrText(*world, stage))) + "\n" + link;
}

}  // namespace quibblo

#include "mix/MixLink.h"

#include <fmt/format.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "mix/MixLibrary.h"
#include "mix/SafeModeCut.h"

#ifndef QUIBBLO_WEB_URL
#define QUIBBLO_WEB_URL "http://127.0.0.1:8080/"
#endif

namespace quibblo {

using nlohmann::json;

namespace {

// How the bytes after the header are packed.
enum Packing : std::uint8_t { STORED = 0, DEFLATED = 1 };

// The largest tick a link may spell before the mix file's own checks refuse what is past an hour; it keeps
// the sum of the ticks' steps far from overflowing.
constexpr std::uint64_t MAX_TICK = std::uint64_t{1} << 40;
// The names a link carries are at most this long (the mix file cleans and cuts them further).
constexpr std::size_t MAX_TEXT = 160;

struct Refusal : std::runtime_error {
    Refusal(MixLink::Fault fault, const std::string& why) : std::runtime_error(why), fault(fault) {}
    MixLink::Fault fault;
};

[[noreturn]] void Refuse(MixLink::Fault fault, const std::string& why) {
    throw Refusal(fault, why);
}

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string Base64Url(const std::string& bytes) {
    std::string out;
    out.reserve((bytes.size() * 4 + 2) / 3);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t v = static_cast<std::uint8_t>(bytes[i]) << 16 |
                                static_cast<std::uint8_t>(bytes[i + 1]) << 8 |
                                static_cast<std::uint8_t>(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6)
            out += ALPHABET[(v >> shift) & 63];
    }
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

std::string FromBase64Url(std::string_view text) {
    // A padded copy (a messenger may add it) reads as the unpadded one.
    while (!text.empty() && text.back() == '=')
        text.remove_suffix(1);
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
        if (v < 0)
            Refuse(MixLink::Fault::DAMAGED,
                   fmt::format("it is not base64url (character {0} is byte 0x{1:02x})", i + 1,
                               static_cast<unsigned char>(text[i])));
        bits = bits << 6 | static_cast<std::uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    if (text.size() % 4 == 1)
        Refuse(MixLink::Fault::DAMAGED, "it is cut short (its base64 ends in the middle of a byte)");
    return out;
}

// ---- the body: varints and texts ------------------------------------------------------------------------

class Writer {
public:
    void Unsigned(std::uint64_t v) {
        do {
            std::uint8_t byte = v & 0x7F;
            v >>= 7;
            if (v != 0)
                byte |= 0x80;
            bytes += static_cast<char>(byte);
        } while (v != 0);
    }
    void Signed(std::int64_t v) {
        Unsigned((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
    }
    void Text(const std::string& text) {
        const std::string cut = text.substr(0, MAX_TEXT);
        Unsigned(cut.size());
        bytes += cut;
    }
    std::string bytes;
};

class Reader {
public:
    explicit Reader(const std::string& bytes) : bytes(bytes) {}

    std::uint64_t Unsigned(const char* what) {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (at >= bytes.size())
                Refuse(MixLink::Fault::DAMAGED, fmt::format("it is cut short (in {0})", what));
            const auto byte = static_cast<std::uint8_t>(bytes[at++]);
            if (shift == 63 && (byte & 0x7E) != 0)
                Refuse(MixLink::Fault::DAMAGED, fmt::format("its {0} is a number past 64 bits", what));
            v |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0)
                return v;
        }
        Refuse(MixLink::Fault::DAMAGED, fmt::format("its {0} is a number past 64 bits", what));
    }
    std::int64_t Signed(const char* what) {
        const std::uint64_t v = Unsigned(what);
        return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
    }
    std::string Text(const char* what) {
        const std::uint64_t size = Unsigned(what);
        if (size > MAX_TEXT)
            Refuse(MixLink::Fault::TOO_BIG,
                   fmt::format("its {0} is {1} bytes long (at most {2})", what, size, MAX_TEXT));
        if (bytes.size() - at < size)
            Refuse(MixLink::Fault::DAMAGED, fmt::format("it is cut short (in {0})", what));
        std::string text = bytes.substr(at, size);
        at += size;
        return text;
    }
    bool AtEnd() const { return at == bytes.size(); }

private:
    const std::string& bytes;
    std::size_t at = 0;
};

// What a kind of action carries after its tick.
bool HasGuy(MixAction::Kind kind) {
    return kind != MixAction::Kind::UNSOLO && kind != MixAction::Kind::END;
}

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
        w.Signed(mix.start.loopTick);
        w.Unsigned(static_cast<std::uint64_t>(mix.start.solo));
        w.Unsigned(static_cast<std::uint64_t>(mix.start.bonus));
        w.Unsigned(static_cast<std::uint64_t>(mix.start.bonusTick));
        for (const MixPerformer& p : mix.start.performers) {
            w.Unsigned(static_cast<std::uint64_t>(p.guy));
            w.Unsigned(static_cast<std::uint64_t>(p.icon));
            w.Unsigned(static_cast<std::uint64_t>(p.loop * 2 + (p.muted ? 1 : 0)));
        }
    }
    w.Unsigned(mix.actions.size());
    std::int64_t last = 0;
    for (const MixAction& a : mix.actions) {
        w.Unsigned(static_cast<std::uint64_t>(a.kind));
        w.Unsigned(static_cast<std::uint64_t>(a.tick - last));
        last = a.tick;
        if (HasGuy(a.kind))
            w.Unsigned(static_cast<std::uint64_t>(a.guy));
        if (a.kind == MixAction::Kind::DROP)
            w.Unsigned(static_cast<std::uint64_t>(a.icon));
    }
    return w.bytes;
}

// The body spelled as the mix file's JSON, for MixFile::Parse to check as it checks a file.
json ReadBody(const std::string& bytes) {
    Reader r(bytes);
    json doc = json::object();
    doc["game"] = "Quibblo";
    doc["version"] = MixFile::VERSION;
    doc["stage"] = r.Signed("stage");
    doc["seed"] = r.Unsigned("seed");
    doc["tickRate"] = r.Unsigned("tick rate");
    doc["lead"] = r.Unsigned("lead");
    if (const std::uint64_t horror = r.Unsigned("horror character"); horror != 0)
        doc["horrorGuy"] = horror;
    doc["stageName"] = r.Text("stage's name");
    if (std::string name = r.Text("name"); !name.empty())
        doc["name"] = std::move(name);
    std::string packId = r.Text("pack's id");
    std::string packVersion = r.Text("pack's version");
    if (!packId.empty())
        doc["pack"] = {{"id", std::move(packId)}, {"version", std::move(packVersion)}};
    const std::uint64_t performers = r.Unsigned("number of performers");
    if (performers > static_cast<std::uint64_t>(MixFile::MAX_GUYS))
        Refuse(MixLink::Fault::NOT_A_MIX,
               fmt::format("its start has {0} performers; a stage has at most {1} characters", performers,
                           MixFile::MAX_GUYS));
    if (performers > 0) {
        json start = json::object();
        if (const std::int64_t loopTick = r.Signed("start's loop tick"); loopTick >= 0)
            start["loopTick"] = loopTick;
        else if (loopTick != -1)
            Refuse(MixLink::Fault::NOT_A_MIX, fmt::format("its start's loop tick is {0}", loopTick));
        start["solo"] = r.Unsigned("start's solo");
        start["bonus"] = r.Unsigned("start's bonus");
        start["bonusTick"] = r.Unsigned("start's bonus tick");
        json list = json::array();
        for (std::uint64_t i = 0; i < performers; ++i) {
            json p = json::object();
            p["guy"] = r.Unsigned("start's performers");
            p["icon"] = r.Unsigned("start's performers");
            const std::uint64_t loop = r.Unsigned("start's performers");
            p["loop"] = loop / 2;
            p["muted"] = (loop & 1) != 0;
            list.push_back(std::move(p));
        }
        start["performers"] = std::move(list);
        doc["start"] = std::move(start);
    }
    const std::uint64_t count = r.Unsigned("number of actions");
    if (count > MixLink::MAX_ACTIONS)
        Refuse(MixLink::Fault::TOO_BIG, fmt::format("it says it has {0} actions (a link holds at most {1})",
                                                    count, MixLink::MAX_ACTIONS));
    json actions = json::array();
    std::uint64_t tick = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t kind = r.Unsigned("actions");
        if (kind > static_cast<std::uint64_t>(MixAction::Kind::END))
            Refuse(MixLink::Fault::NOT_A_MIX,
                   fmt::format("its action {0} is of no kind a mix has ({1})", i + 1, kind));
        const std::uint64_t step = r.Unsigned("actions");
        if (step > MAX_TICK || tick + step > MAX_TICK)
            Refuse(MixLink::Fault::NOT_A_MIX,
                   fmt::format("its action {0} is timed in the far future (a mix lasts at most an hour)",
                               i + 1));
        tick += step;
        const auto k = static_cast<MixAction::Kind>(kind);
        json a = {{"tick", tick}, {"do", MixAction::Name(k)}};
        if (HasGuy(k))
            a["guy"] = r.Unsigned("actions");
        if (k == MixAction::Kind::DROP)
            a["icon"] = r.Unsigned("actions");
        actions.push_back(std::move(a));
    }
    doc["actions"] = std::move(actions);
    if (!r.AtEnd())
        Refuse(MixLink::Fault::DAMAGED, "it has bytes after its last action");
    return doc;
}

// ---- packing ---------------------------------------------------------------------------------------------

std::string Deflate(const std::string& bytes) {
    z_stream z{};
    // Raw deflate: the link's own header says what it is, so zlib's two bytes and check would be waste.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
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
std::string Inflate(const std::string& packed) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK)
        Refuse(MixLink::Fault::DAMAGED, "it cannot be unpacked (zlib would not start)");
    std::string out(MixLink::MAX_UNPACKED_BYTES + 1, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&z, Z_FINISH);
    const std::size_t made = z.total_out;
    const std::size_t left = z.avail_in;
    inflateEnd(&z);
    if (made > MixLink::MAX_UNPACKED_BYTES)
        Refuse(MixLink::Fault::TOO_BIG, fmt::format("it unpacks to more than {0} KB (a mix takes a few)",
                                                    MixLink::MAX_UNPACKED_BYTES / 1024));
    if (result == Z_DATA_ERROR)
        Refuse(MixLink::Fault::DAMAGED, "its packed data is damaged");
    if (result != Z_STREAM_END)
        Refuse(MixLink::Fault::DAMAGED, "it is cut short (its packed data stops before its end)");
    if (left != 0)
        Refuse(MixLink::Fault::DAMAGED, "it has bytes after its packed data");
    out.resize(made);
    return out;
}

// The payload from any of a link's forms, or nothing.
std::optional<std::string_view> PayloadOf(std::string_view link) {
    while (!link.empty() &&
           (link.front() == ' ' || link.front() == '\n' || link.front() == '\r' || link.front() == '\t'))
        link.remove_prefix(1);
    while (!link.empty() &&
           (link.back() == ' ' || link.back() == '\n' || link.back() == '\r' || link.back() == '\t'))
        link.remove_suffix(1);
    constexpr std::string_view KEY = "mix=";
    if (const std::size_t hash = link.find("#mix="); hash != std::string_view::npos)
        return link.substr(hash + 1 + KEY.size());
    std::string_view rest = link;
    if (rest.substr(0, std::string_view(MixLink::SCHEME).size()) == MixLink::SCHEME) {
        rest.remove_prefix(std::string_view(MixLink::SCHEME).size());
        while (!rest.empty() && (rest.front() == '/' || rest.front() == '#' || rest.front() == '?'))
            rest.remove_prefix(1);
    }
    if (rest.substr(0, KEY.size()) == KEY)
        return rest.substr(KEY.size());
    return std::nullopt;
}

MixFile Decode(std::string_view link, std::span<const int> stages) {
    const std::optional<std::string_view> found = PayloadOf(link);
    if (!found)
        Refuse(MixLink::Fault::NOT_A_LINK, "it holds no mix (no \"mix=\")");
    std::string_view payload = *found;
    // A messenger may add more after the fragment: what follows the payload is no part of it.
    if (const std::size_t end = payload.find('&'); end != std::string_view::npos)
        payload = payload.substr(0, end);
    if (payload.size() > MixLink::MAX_PAYLOAD_CHARS)
        Refuse(MixLink::Fault::TOO_BIG,
               fmt::format("its mix is {0} characters long (a link holds at most {1})", payload.size(),
                           MixLink::MAX_PAYLOAD_CHARS));
    const std::string bytes = FromBase64Url(payload);
    if (bytes.size() < 2)
        Refuse(MixLink::Fault::DAMAGED, "it is cut short (it has no header)");
    const int version = static_cast<std::uint8_t>(bytes[0]);
    if (version == 0)
        Refuse(MixLink::Fault::DAMAGED, "it says it is of link format 0, which no game wrote");
    if (version > MixLink::VERSION)
        Refuse(MixLink::Fault::NEWER,
               fmt::format("it was made by a newer Quibblo (link format {0}; this one reads {1})", version,
                           MixLink::VERSION));
    const auto packing = static_cast<std::uint8_t>(bytes[1]);
    std::string body;
    if (packing == STORED) {
        body = bytes.substr(2);
    } else if (packing == DEFLATED) {
        body = Inflate(bytes.substr(2));
    } else {
        Refuse(MixLink::Fault::DAMAGED, fmt::format("it is packed in no way this game knows ({0})", packing));
    }
    const json doc = ReadBody(body);
    std::string error;
    std::optional<MixFile> mix = MixFile::Parse(doc.dump(), stages, error);
    if (!mix) {
        const bool unknownStage =
            !doc.contains("pack") && doc["stage"].is_number_integer() &&
            std::find(stages.begin(), stages.end(), doc["stage"].get<std::int64_t>()) == stages.end();
        Refuse(unknownStage ? MixLink::Fault::UNKNOWN_STAGE : MixLink::Fault::NOT_A_MIX, error);
    }
    return *mix;
}

}  // namespace

const char* MixLink::PageAddress() {
    return QUIBBLO_WEB_URL;
}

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

std::optional<std::string> MixLink::Make(const MixFile& mix, const std::string& base, std::string& error) {
    std::string link = base + "#mix=" + Payload(mix);
    if (link.size() > MAX_LINK_CHARS) {
        error = fmt::format("This mix is too long to share as a link ({0} characters; a link holds {1}).",
                            link.size(), MAX_LINK_CHARS);
        return std::nullopt;
    }
    return link;
}

MixLink::Opened MixLink::Open(std::string_view link, std::span<const int> stages, bool safeMode) {
    Opened opened;
    try {
        MixFile mix = Decode(link, stages);
        if (safeMode && SafeModeCut::HasHorror(mix))
            Refuse(Fault::HORROR,
                   "it holds horror (" + SafeModeCut::Of(mix).Describe() + "), and safe mode is on");
        opened.mix = std::move(mix);
    } catch (const Refusal& refusal) {
        opened.fault = refusal.fault;
        opened.reason = refusal.what();
    } catch (const std::exception& e) {
        // A mix too large for the memory it would take is refused as a link too large.
        opened.fault = Fault::TOO_BIG;
        opened.reason = std::string("it cannot be read (") + e.what() + ")";
    }
    return opened;
}

const char* MixLink::Notice(Fault fault) {
    switch (fault) {
        case Fault::NONE:
            return "";
        case Fault::NOT_A_LINK:
            return "This is not a link to a mix.";
        case Fault::DAMAGED:
            return "This link to a mix is damaged or cut short.";
        case Fault::NEWER:
            return "This mix was made by a newer Quibblo: update the game to play it.";
        case Fault::TOO_BIG:
            return "This link is too long to be a mix.";
        case Fault::NOT_A_MIX:
            return "This link's mix cannot be played: it is not a mix the game can make.";
        case Fault::UNKNOWN_STAGE:
            return "This mix is on a stage this game does not have.";
        case Fault::HORROR:
            return "This mix has horror in it, and safe mode is on.";
    }
    return "";
}

std::string MixLink::ShareText(const MixFile& mix, const std::string& link) {
    return fmt::format("Listen to the mix I made on {0} in Quibblo, and make your own!",
                       MixLibrary::StageName(mix)) +
           "\n" + link;
}

}  // namespace quibblo

#pragma once
// A small stage pack written into a folder, playable as it stands: two groups with one performer each,
// loops of one loop (4 beats at 120 bpm: two seconds) in WAV, FLAC and Ogg, PNG layers and SVG ones.
// A test breaks it in one way (its pack.json is `manifest`, written again by WriteManifest) and makes
// the loops, pictures and zips of its case with the writers here.
#include <SDL.h>
#include <SDL_image.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/SoundFiles.h"

namespace packtest {

namespace fs = std::filesystem;

constexpr int RATE = 48000;
/// One loop of the fixture: 4 beats at 120 bpm.
constexpr std::int64_t LOOP_FRAMES = 96000;

/// A tone `frames` long (format: SF_FORMAT_WAV | SF_FORMAT_PCM_16, and so on).
inline void WriteLoop(const fs::path& path, std::int64_t frames, int format, int rate = RATE,
                      int channels = 2) {
    fs::create_directories(path.parent_path());
    if (!platform::test::WriteSound(path.string(), format, rate, channels, static_cast<long>(frames),
                                    platform::test::Sine(220, rate, 0.3f)))
        throw std::runtime_error("cannot write " + path.string());
}

/// A real PNG of one colour, w x h pixels.
inline void WritePng(const fs::path& path, int w, int h, Uint32 argb = 0xff3080c0) {
    fs::create_directories(path.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, argb);
    const int saved = IMG_SavePNG(s, path.string().c_str());
    SDL_FreeSurface(s);
    if (saved != 0)
        throw std::runtime_error("cannot write " + path.string());
}

/// A real grey PNG of w x h pixels, one bit a pixel, deflated a row at a time: 20000x20000 pixels take
/// about 50 KB on disk, and 1.6 GB once decoded to the four bytes a pixel a game draws.
inline void WriteHugePng(const fs::path& path, std::uint32_t w, std::uint32_t h) {
    std::string idat;
    z_stream z{};
    deflateInit(&z, 9);
    const std::string row(1 + (w + 7) / 8, '\0');  // filter byte, then the row's bits
    unsigned char out[1 << 16];
    for (std::uint32_t y = 0; y <= h; ++y) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
        z.avail_in = y < h ? static_cast<uInt>(row.size()) : 0;
        do {
            z.next_out = out;
            z.avail_out = sizeof out;
            deflate(&z, y < h ? Z_NO_FLUSH : Z_FINISH);
            idat.append(reinterpret_cast<char*>(out), sizeof out - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    auto be = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    auto chunk = [&](const std::string& type, const std::string& data) {
        const std::string body = type + data;
        const auto crc =
            crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
        return be(static_cast<std::uint32_t>(data.size())) + body + be(static_cast<std::uint32_t>(crc));
    };
    const std::string ihdr = be(w) + be(h) + std::string{1, 0, 0, 0, 0};  // 1-bit grey, no interlace
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8) << chunk("IHDR", ihdr)
                                          << chunk("IDAT", idat) << chunk("IEND", "");
}

/// An SVG of w x h units: a rounded shape in one colour.
inline void WriteSvg(const fs::path& path, int w, int h, const std::string& colour = "#E4572E") {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h
                        << "\"><rect x=\"2\" y=\"2\" width=\"" << w - 4 << "\" height=\"" << h - 4
                        << "\" rx=\"8\" fill=\"" << colour << "\"/></svg>\n";
}

struct ZipEntry {
    std::string name;
    std::string data;
    bool link = false;  // stored as a link to the path in data
};

/// Writes a zip of the entries, deflated, in order; libzip takes any name it is given, so a test can
/// write the names a hostile zip would hold.
inline void WriteZip(const fs::path& path, const std::vector<ZipEntry>& entries) {
    int error = 0;
    zip_t* z = zip_open(path.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        throw std::runtime_error("cannot write " + path.string());
    for (const ZipEntry& e : entries) {
        zip_source_t* s = zip_source_buffer(z, e.data.data(), e.data.size(), 0);
        const zip_int64_t i = zip_file_add(z, e.name.c_str(), s, ZIP_FL_ENC_UTF_8);
        if (i < 0)
            throw std::runtime_error("cannot add " + e.name + ": " + zip_strerror(z));
        zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 1);
        if (e.link)
            zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
    if (zip_close(z) != 0)
        throw std::runtime_error("cannot finish " + path.string() + ": " + zip_strerror(z));
}

/// Every file below folder as zip entries named prefix + its relative path.
inline std::vector<ZipEntry> EntriesOf(const fs::path& folder, const std::string& prefix) {
    std::vector<ZipEntry> entries;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
        if (!e.is_regular_file())
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        entries.push_back({prefix + fs::relative(e.path(), folder).generic_string(),
                           std::string(std::istreambuf_iterator<char>(in), {})});
    }
    return entries;
}

/// The pack itself.
class PackFixture {
public:
    explicit PackFixture(fs::path where) : folder(std::move(where)) {
        for (const char* layer : {"body", "eyes", "eyes_closed", "pupils", "mouth_closed"})
            WritePng(folder / "characters/idle" / (std::string(layer) + ".png"), 20, 30);
        WriteSvg(folder / "characters/kick/body.svg", 200, 300);
        for (const char* layer :
             {"eyes", "eyes_closed", "pupils", "mouth_closed", "mouth_open", "accessory"}) {
            WritePng(folder / "characters/kick" / (std::string(layer) + ".png"), 20, 30);
            WritePng(folder / "characters/hum" / (std::string(layer) + ".png"), 20, 30);
        }
        WritePng(folder / "characters/hum/body.png", 20, 30);
        fs::remove(folder / "characters/hum/accessory.png");  // a character need not have one
        WriteSvg(folder / "icons/kick.svg", 120, 120);
        WritePng(folder / "icons/hum.png", 24, 24);
        WritePng(folder / "backgrounds/sky.png", 64, 36);
        WriteLoop(folder / "loops/kick_a.wav", LOOP_FRAMES, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        WriteLoop(folder / "loops/kick_b.flac", LOOP_FRAMES, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
        WriteLoop(folder / "loops/hum_a.ogg", LOOP_FRAMES, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
        WriteLoop(folder / "loops/hum_b.flac", LOOP_FRAMES, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
        manifest = nlohmann::json::parse(R"({
          "format": 1, "name": "Test Tones", "author": "The tests", "tempo": 120, "beatsPerLoop": 4,
          "groups": [{"name": "Drums", "colour": "#FF4F79"}, {"name": "Voices", "colour": "#7B61FF"}],
          "backgrounds": ["backgrounds/sky.png"],
          "idle": "characters/idle",
          "performers": [
            {"name": "Kick", "group": "Drums", "loops": ["loops/kick_a.wav", "loops/kick_b.flac"],
             "art": "characters/kick", "icon": "icons/kick.svg"},
            {"name": "Hum", "group": "Voices", "loops": ["loops/hum_a.ogg", "loops/hum_b.flac"],
             "art": "characters/hum", "icon": "icons/hum.png"}]})");
        WriteManifest();
    }

    void WriteManifest() const { std::ofstream(folder / "pack.json") << manifest.dump(2); }
    /// The pack as a zip beside its folder, which goes: name.zip, its files under prefix.
    fs::path Zip(const std::string& prefix, std::vector<ZipEntry> more = {}) const {
        std::vector<ZipEntry> entries = EntriesOf(folder, prefix);
        for (ZipEntry& e : more)
            entries.push_back(std::move(e));
        const fs::path zip = folder.parent_path() / (folder.filename().string() + ".zip");
        WriteZip(zip, entries);
        fs::remove_all(folder);
        return zip;
    }

    fs::path folder;
    nlohmann::json manifest;
};

}  // namespace packtest

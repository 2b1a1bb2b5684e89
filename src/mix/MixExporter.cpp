/*
 * Renders a mix to a song file in a child process and follows its progress. Start launches the
 * child, Update reads its output and moves the state from RENDERING to DONE or FAILED, and Cancel
 * kills it. Unless Update is told to run until done, it must be called repeatedly. RemoveLeftovers
 * works apart from any render, clearing unfinished songs from a folder.
 */
#include "mix/MixExporter.h"

#include <cstdlib>
#include <optional>
#include <set>

#include "mix/MixLibrary.h"
#include "platform/audio/ExportRenderer.h"
#include "platform/core/Log.h"

#include "platform/services/FileReplacer.h"

namespace quibblo {

namespace fs = std::filesystem;

bool MixExporter::Start(const fs::path& mix, const fs::path& songPath, const std::string& assets) {
    // song still names the previous render's target here, so Cancel must run before it is
    // replaced.
    Cancel();
    song = songPath;
    progress = 0;
    error.clear();
    std::vector<std::string> args{"--export", mix.string(), song.string(), "--progress"};
    if (safeMode)
        args.push_back("--safe-mode");
    if (!assets.empty())
        args.insert(args.begin(), {"--assets", assets});
    if (program.empty()) {
        error = "the game cannot find its own program to render with";
    } else if (child.Start(program, args, error)) {
        state = State::RENDERING;
        return true;
    }
    state = State::FAILED;
    return false;
}

void MixExporter::Update(bool untilDone) {
    while (state == State::RENDERING) {
        lines.clear();
        const bool more = child.Poll(lines, untilDone);
        // The lines are handled before Finish, so an error printed last still counts. "progress
        // 0.42" gives 0.42 once the nine characters of its prefix are skipped.
        for (const std::string& line : lines) {
            if (line.rfind("progress ", 0) == 0)
                progress = std::strtod(line.c_str() + 9, nullptr);
            else if (line.rfind("[error] ", 0) == 0)
                error = line.substr(8);
        }
        if (!more)
            Finish();
        if (!untilDone)
            return;
    }
}

void MixExporter::Finish() {
    std::error_code ec;
    // An exit status of 0 is not enough: the song must also exist as a regular file.
    if (child.ExitStatus() == 0 && fs::is_regular_file(song, ec)) {
        state = State::DONE;
        progress = 1;
        return;
    }
    state = State::FAILED;
    if (error.empty())
        error = "the render stopped (status " + std::to_string(child.ExitStatus()) + ")";
}

void MixExporter::Cancel() {
    if (state == State::RENDERING) {
        // The child is killed before the cleanup, so that it does not go on writing the files
        // being removed.
        child.Kill();
        // The render writes beside the song and renames it only when whole: what it left goes too.
        platform::FileReplacer::RemoveLeftovers(song, false);
    }
    state = State::IDLE;
}

int MixExporter::RemoveLeftovers(const fs::path& folder) {
    // Several leftovers may belong to one song, so a set keeps each target once; removal waits
    // until the folder has been walked.
    std::set<fs::path> songs;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::optional<fs::path> song = platform::FileReplacer::TargetOf(it->path());
        if (song && song->filename().string().rfind(MixLibrary::SONG_PREFIX, 0) == 0 &&
            platform::ExportRenderer::FormatOf(*song))
            songs.insert(*song);
    }
    int removed = 0;
    for (const fs::path& song : songs)
        removed += platform::FileReplacer::RemoveLeftovers(song, true);
    if (removed > 0)
        platform::Log::Info("MixExporter => removed {0} unfinished song files from {1}", removed,
                            folder.string());
    return removed;
}

}  // namespace quibblo

// artgen: draws a stage's characters and loop icons as SVG from its look book (assets/art/<stage>/looks.txt).
// A file is written only when its drawing changed, so the rasteriser reruns only for what changed.

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "CharacterArt.h"
#include "IconArt.h"
#include "LookBook.h"

namespace {

// Compares the whole stored file with the new text and returns without touching it when they
// match, so its modification time stays. Both streams are binary, since newline translation could
// make equal drawings look different.
void WriteIfChanged(const std::filesystem::path& path, const std::string& text) {
    std::ifstream existing(path, std::ios::binary);
    if (existing) {
        std::ostringstream old;
        old << existing.rdbuf();
        if (old.str() == text) {
            return;
        }
    }
    std::filesystem::create_directories(path.parent_path());
    // The text goes to a neighbour such as icon_p07.svg.part first, so a failed open throws before
    // the previous drawing is replaced.
    const std::filesystem::path temporary = path.string() + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) {
            throw std::runtime_error(path.string() + ": cannot write");
        }
    }
    // The block above has closed the stream by now, so its buffer is flushed before the file takes
    // its final name.
    std::filesystem::rename(temporary, path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: artgen LOOKS_FILE OUTPUT_DIR\n";
        return 2;
    }
    try {
        std::ifstream in(argv[1]);
        if (!in) {
            throw std::runtime_error(std::string(argv[1]) + ": cannot open");
        }
        std::ostringstream text;
        text << in.rdbuf();
        // The whole book is parsed before anything is written, so a bad line leaves the output
        // folder as it was.
        const auto book = quibblo::tools::LookBook::Parse(text.str(), argv[1]);
        const std::filesystem::path out(argv[2]);
        for (const auto& look : book.looks) {
            for (const auto& file : quibblo::tools::CharacterArt::Draw(look, book)) {
                WriteIfChanged(out / file.path, file.text);
            }
            const std::string& n = look.name;
            // Only 'p' and two digits count as a performer: p07 gives id 7 and gets icons, while
            // idle gets just its character drawings. With both digits checked, stoi cannot throw.
            if (n.size() == 3 && n[0] == 'p' && std::isdigit(static_cast<unsigned char>(n[1])) &&
                std::isdigit(static_cast<unsigned char>(n[2]))) {
                const int id = std::stoi(n.substr(1));
                if (id < 1 || id > 20) {
                    throw std::runtime_error(look.name + ": performers are numbered p01 to p20");
                }
                for (const auto& file : quibblo::tools::IconArt::Draw(id, book)) {
                    WriteIfChanged(out / file.path, file.text);
                }
            }
        }
        for (const auto& file : quibblo::tools::IconArt::DrawHorror(book)) {
            WriteIfChanged(out / file.path, file.text);
        }
    } catch (const std::exception& e) {
        std::cerr << "artgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

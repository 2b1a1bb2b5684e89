#pragma once
// PackReport: what checking one stage pack found, a line each. Every line names the file at fault and,
// where the fault comes from the manifest, the field that names it:
//     error: music/p03_loop1.flac: performers/2/loops/0: 9.31 s long, 3.0% short of a loop (9.600 s)
//     warning: pack.json: colours/shade: unknown field
// A pack with any error is not offered; warnings are for its author.
#include <string>
#include <string_view>
#include <vector>

namespace quibblo {

class PackReport {
public:
    struct Line {
        bool error;
        std::string text;  // "FILE: FIELD: MESSAGE", or "FILE: MESSAGE" for a file as a whole
    };

    void Error(std::string_view file, std::string_view field, std::string_view message);
    void Warning(std::string_view file, std::string_view field, std::string_view message);
    /// A line already written as "FILE: FIELD: MESSAGE" (the JSON loader's).
    void Add(bool error, std::string text);

    const std::vector<Line>& Lines() const { return lines; }
    int Errors() const { return errors; }
    int Warnings() const { return static_cast<int>(lines.size()) - errors; }
    bool Playable() const { return errors == 0; }
    /// "2 errors, 1 warning: not playable", "no errors, 1 warning: ready to play".
    std::string Summary() const;

private:
    std::vector<Line> lines;
    int errors = 0;
};

}  // namespace quibblo

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quibblo::tools {

// One accessory a character wears, with its colour.
struct Accessory {
    std::string kind;  // cap, beanie, tophat, crown, party, bow, headphones, sunglasses, roundglasses, mask,
                       // headband, flower, antenna, mohawk, bowtie, scarf, horns, stitches
    std::string colour;
};

// How one character looks: a shared body shape in its own colours, its eyes and what it wears.
struct Look {
    std::string name;  // "idle", or "p01".."p20" for the performers
    std::string body;  // bean, round, box, pear, tall
    std::string colour;
    std::string belly;
    std::string eyes;  // round, big, oval, small, wide
    std::vector<Accessory> accessories;
};

// A stage's character book, read from assets/art/<stage>/looks.txt (format in assets/art/README.md).
struct LookBook {
    std::vector<Look> looks;
    std::vector<std::string> groupColours{"#E4572E", "#A259C9", "#1FA187", "#F2A922"};
    std::string horrorColour = "#2B1B3A";
    std::string ink = "#3B2A24";  // outlines, pupils and closed-eye lines

    // Throws std::runtime_error naming the file and line.
    static LookBook Parse(std::string_view text, const std::string& fileName);
};

}  // namespace quibblo::tools

#pragma once
// SvgMeasure: what drawing an SVG will cost, read from its text by a small streaming scan of our own before
// any SVG library sees it, so that a drawing from outside that would take gigabytes or minutes is refused
// with the element at fault named ("line 7, <feTurbulence>: ..."). It counts the elements drawn with every
// reference followed (a <use>, a url(#id)), the depth of the layers a renderer draws apart and composites
// (opacity, masks, clipping, blending), and measures each embedded picture (a data: URI of a PNG or a JPEG)
// from its header. Refused outright are the features whose cost has no bound in the text: filters, patterns
// and markers (drawn once for every tile or vertex), entity declarations and inclusions (text the scan
// cannot see), style sheets that load others or hide names behind escapes. A picture named by a path or an
// address is not drawn (SvgImage loads nothing beyond the text), which `notes` says.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class SvgMeasure {
public:
    /// Elements drawn, every reference followed.
    static constexpr int MAX_ELEMENTS = 10000;
    /// Elements inside one another.
    static constexpr int MAX_DEPTH = 64;
    /// Layers (elements drawn apart and composited) inside one another: each holds a picture-sized buffer.
    static constexpr int MAX_LAYER_DEPTH = 8;
    /// Layers in all: each is a picture-sized buffer cleared, drawn and composited.
    static constexpr int MAX_LAYERS = 1000;
    /// An embedded picture's side, and the embedded pictures of one drawing decoded (4 bytes a pixel).
    static constexpr int MAX_IMAGE_SIDE = 4096;
    static constexpr std::uint64_t MAX_IMAGE_BYTES = 256ull << 20;

    /// Scans `text`; false, with `error` naming the line and the element, when drawing it could cost
    /// without bound or it is not an XML document the scan can read.
    static bool Scan(std::string_view text, SvgMeasure& out, std::string& error);

    int elements = 0;    // drawn, every reference followed
    int layerDepth = 0;  // the deepest nesting of layers
    int layers = 0;
    std::uint64_t imageBytes = 0;
    /// What is in the text and will not be drawn: one line each.
    std::vector<std::string> notes;
};

}  // namespace platform

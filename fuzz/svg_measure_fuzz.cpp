// Feeds arbitrary text to the measure of an SVG from outside: whatever it holds, the scan must never
// crash, hang or leak, and a drawing it passes keeps to every limit it promises.
#include <cstdint>
#include <string>
#include <string_view>

#include "Holds.h"
#include "platform/media/SvgMeasure.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using platform::SvgMeasure;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SvgMeasure measure;
    std::string error;
    const bool passed = SvgMeasure::Scan(text, measure, error);
    fuzz::Holds(passed == error.empty());
    if (!passed) {
        fuzz::Holds(error.rfind("line ", 0) == 0);
        return 0;
    }
    fuzz::Holds(measure.elements >= 1 && measure.elements <= SvgMeasure::MAX_ELEMENTS);
    fuzz::Holds(measure.layerDepth <= SvgMeasure::MAX_LAYER_DEPTH &&
                measure.layers <= SvgMeasure::MAX_LAYERS);
    fuzz::Holds(measure.imageBytes <= SvgMeasure::MAX_IMAGE_BYTES);
    // The same text measures the same: nothing of one scan is kept for the next.
    SvgMeasure again;
    fuzz::Holds(SvgMeasure::Scan(text, again, error) && again.elements == measure.elements &&
                again.imageBytes == measure.imageBytes && again.notes == measure.notes);
    return 0;
}

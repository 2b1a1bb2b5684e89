// SvgImage's browser back end. For now an SVG is refused with the reason, so that a pack with SVG art
// says why its pictures are missing.
#ifdef __EMSCRIPTEN__

#include "platform/media/SvgImage.h"

namespace platform {

struct SvgImage::Drawing {};

SvgImage::SvgImage() = default;
SvgImage::~SvgImage() = default;

bool SvgImage::Open(const std::string&, std::string& error) {
    error = "is an SVG, which the browser build cannot draw yet";
    return false;
}

bool SvgImage::Draw(SDL_Surface*, double, std::string& error) const {
    error = "is an SVG, which the browser build cannot draw yet";
    return false;
}

}  // namespace platform

#endif

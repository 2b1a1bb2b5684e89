#pragma once
// Screenshots: what an SDL renderer has drawn, written as a PNG file. Call after drawing and before
// presenting (a window's back buffer is undefined after a present).
#include <string>

struct SDL_Renderer;
struct SDL_Surface;

namespace platform {

/// Writes the renderer's whole output to path as an opaque PNG; false after an error line.
bool SaveScreenshot(SDL_Renderer* renderer, const std::string& path);
/// The renderer's whole output as a new ARGB8888 surface (the caller frees it); null after an error line.
SDL_Surface* ReadRendererPixels(SDL_Renderer* renderer);

}  // namespace platform

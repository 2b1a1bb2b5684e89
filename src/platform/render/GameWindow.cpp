#include "platform/render/GameWindow.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/threading.h>
#endif

#include <cstring>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/media/Sprite.h"

namespace platform {

namespace {
constexpr const char* RUN_HEADLESS = "; run with --headless, or set DISPLAY to a display to open it on";

// SDL's drivers that draw to no screen. SDL falls back on them when it finds no display, and the game
// would run in a window nobody can see.
bool DrawsToNoScreen(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}
// On a machine without a GPU, OpenGL is drawn by the CPU (Mesa's llvmpipe): it takes some 80 ms and 80 MB
// to start and draws this game's frames no faster than SDL's own software renderer, which needs neither.
bool HasGpu() {
#ifdef __linux__
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0)
            return true;
    return false;
#else
    return true;
#endif
}
}  // namespace

GameWindow::GameWindow(const std::string& title, int width, int height, bool vsync) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error("GameWindow: cannot open the window, SDL finds no display ({0}){1}", SDL_GetError(),
                   RUN_HEADLESS);
        return;
    }
    videoStarted = true;
    // Chosen on purpose (SDL_VIDEODRIVER), such a driver is the caller's business.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (DrawsToNoScreen(driver) && !SDL_GetHint(SDL_HINT_VIDEODRIVER)) {
        Log::Error(
            "GameWindow: cannot open the window, there is no display (SDL found only its \"{0}\" "
            "driver){1}",
            driver, RUN_HEADLESS);
        return;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // The software renderer draws straight into the window's own pixels, not through OpenGL. Chosen only
    // when SDL_RENDER_DRIVER leaves the choice to the game.
    const bool software = !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && !HasGpu();
    if (software)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        Log::Error("GameWindow: cannot open the window: {0}{1}", SDL_GetError(), RUN_HEADLESS);
        return;
    }
    Uint32 flags = (software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED) |
                   (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    renderer = SDL_CreateRenderer(window, -1, flags);
    if (!renderer && !software) {
        Log::Warning(std::string("GameWindow: no accelerated renderer (") + SDL_GetError() +
                     "), drawing in software");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    SDL_RendererInfo info{};
    if (!renderer)
        Log::Error("GameWindow: cannot make a renderer: {0}", SDL_GetError());
    else if (SDL_GetRendererInfo(renderer, &info) == 0) {
        Log::Info("GameWindow => drawing with SDL's {0} renderer", info.name);
        drawsInSoftware = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
}

GameWindow::~GameWindow() {
    if (renderer) {
        Sprite::ReleaseTextures(renderer);
        SDL_DestroyRenderer(renderer);
    }
    if (window)
        SDL_DestroyWindow(window);
    if (videoStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool GameWindow::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            quitRequested = true;
            return true;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE && window &&
                e.window.windowID == SDL_GetWindowID(window)) {
                quitRequested = true;
                return true;
            }
            // The window's pixels were lost or are stale: the next frame is drawn whatever it shows.
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED)
                pixelsLost = true;
            return false;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_ESCAPE) {
                quitRequested = true;
                return true;
            }
            if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
                ToggleFullscreen();
                return true;
            }
            return false;
        default:
            return false;
    }
}

#ifdef __EMSCRIPTEN__
// SDL's own full screen in a page resizes the canvas to sizes of its own choosing (a blurry 800x600); the
// browser's, on the element that holds the canvas, keeps the page's layout and only makes it larger.
void GameWindow::ToggleFullscreen() {
    if (!window)
        return;
    const bool next = !IsFullscreen();
    MAIN_THREAD_EM_ASM(
        {
            const screen = Module["quibbloScreen"];
            if (screen)
                screen.setFullscreen($0 != 0);
        },
        next ? 1 : 0);
}

bool GameWindow::IsFullscreen() const {
    return MAIN_THREAD_EM_ASM_INT({
               const screen = Module["quibbloScreen"];
               return screen && screen.isFullscreen() ? 1 : 0;
           }) != 0;
}
#else
void GameWindow::ToggleFullscreen() {
    if (!window)
        return;
    bool next = !fullscreen;
    if (next)
        SDL_GetWindowSize(window, &windowedWidth, &windowedHeight);
    if (SDL_SetWindowFullscreen(window, next ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(std::string("GameWindow: cannot switch full screen: ") + SDL_GetError());
        return;
    }
    fullscreen = next;
    // Back from full screen, a window manager (or none, as under a bare X server) may give the window its
    // old size without telling SDL, whose renderer then goes on drawing the full screen's layout into it,
    // cropped, until the window is resized by hand. Setting the size tells SDL and its renderer at once.
    if (!next && windowedWidth > 0 && windowedHeight > 0)
        SDL_SetWindowSize(window, windowedWidth, windowedHeight);
}

bool GameWindow::IsFullscreen() const {
    return fullscreen;
}
#endif

int GameWindow::PixelWidth() const {
    int w = 0, h = 0;
    if (renderer)
        SDL_GetRendererOutputSize(renderer, &w, &h);
    return w;
}

int GameWindow::PixelHeight() const {
    int w = 0, h = 0;
    if (renderer)
        SDL_GetRendererOutputSize(renderer, &w, &h);
    return h;
}

float GameWindow::PixelDensity() const {
    if (!window)
        return 1.0f;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    int pw = PixelWidth();
    return ww > 0 && pw > 0 ? static_cast<float>(pw) / static_cast<float>(ww) : 1.0f;
}

void GameWindow::Flush() {
    if (renderer)
        SDL_RenderFlush(renderer);
}

void GameWindow::Present(const std::vector<SDL_Rect>& parts) {
    if (!renderer)
        return;
    if (parts.empty() || !drawsInSoftware) {
        SDL_RenderPresent(renderer);
        return;
    }
    // The software renderer draws into the window's own pixels, and presenting them hands them to the
    // display: only the parts drawn are handed over.
    SDL_RenderFlush(renderer);
    SDL_UpdateWindowSurfaceRects(window, parts.data(), static_cast<int>(parts.size()));
}

}  // namespace platform

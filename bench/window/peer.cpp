// The peer the window measurement compares the game with: what a developer would write first with
// SDL_mixer. A 60 fps frame loop reads its input once a frame; a drag that ends anywhere drops the next
// performer (the next of those given, in order), a click stops them all. The first performer on a silent
// stage starts at once; the others, and every performer's next loop, start when the frame loop sees that a
// loop's time has passed (the overshoot carried, so that the loops do not drift), each on the next 512-frame
// chunk the mixer renders.
//
//     window_peer LOOP_SECONDS P1_LOOP1 P1_LOOP2 [P2_LOOP1 P2_LOOP2 ...]
//
// It writes one line per start to standard output ("start PERFORMER LOOP SECONDS"), for reading along.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int RATE = 48000;
constexpr int CHUNK = 512;
constexpr double FRAME = 1.0 / 60.0;
constexpr int FADE_MS = 200;

struct Performer {
    Mix_Chunk* loops[2] = {nullptr, nullptr};
    bool playing = false;
    int next = 0;  // the loop it plays at the next boundary
};

double Now() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

// Loop `which` of performer `index` on its own pair of channels; loop 1 fades as loop 2 begins.
void PlayLoop(std::vector<Performer>& performers, int index, double t0) {
    Performer& p = performers[static_cast<std::size_t>(index)];
    const int which = p.next;
    if (which == 1)
        Mix_FadeOutChannel(2 * index, FADE_MS);
    Mix_Volume(2 * index + which, MIX_MAX_VOLUME);
    Mix_PlayChannel(2 * index + which, p.loops[which], 0);
    p.next = 1 - which;
    std::printf("start %d %d %.4f\n", index + 1, which + 1, Now() - t0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || (argc - 2) % 2 != 0) {
        std::fprintf(stderr, "usage: window_peer LOOP_SECONDS P1_LOOP1 P1_LOOP2 [P2_LOOP1 P2_LOOP2 ...]\n");
        return 1;
    }
    const double loopSeconds = std::atof(argv[1]);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0 ||
        Mix_OpenAudioDevice(RATE, AUDIO_F32SYS, 2, CHUNK, nullptr, 0) != 0) {
        std::fprintf(stderr, "window_peer: %s\n", SDL_GetError());
        return 1;
    }
    std::vector<Performer> performers(static_cast<std::size_t>((argc - 2) / 2));
    Mix_AllocateChannels(static_cast<int>(performers.size()) * 2);
    for (std::size_t i = 0; i < performers.size(); ++i) {
        for (int l = 0; l < 2; ++l) {
            performers[i].loops[l] = Mix_LoadWAV(argv[2 + 2 * i + static_cast<std::size_t>(l)]);
            if (!performers[i].loops[l]) {
                std::fprintf(stderr, "window_peer: %s\n", Mix_GetError());
                return 1;
            }
        }
    }
    // A plain software frame loop: the window's own pixels, no OpenGL behind them.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* window =
        SDL_CreateWindow("peer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "window_peer: %s\n", SDL_GetError());
        return 1;
    }
    std::fflush(stdout);

    const double t0 = Now();
    int dropped = 0;
    bool rhythm = false;
    double loopStart = 0;
    int pressX = 0, pressY = 0;
    bool running = true;
    double nextFrame = Now();
    while (running) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE)) {
                running = false;
            } else if (e.type == SDL_MOUSEBUTTONDOWN) {
                pressX = e.button.x;
                pressY = e.button.y;
            } else if (e.type == SDL_MOUSEBUTTONUP) {
                const bool drag = std::abs(e.button.x - pressX) + std::abs(e.button.y - pressY) > 10;
                if (drag && dropped < static_cast<int>(performers.size())) {
                    performers[static_cast<std::size_t>(dropped)].playing = true;
                    if (!rhythm) {
                        rhythm = true;
                        loopStart = Now();
                        PlayLoop(performers, dropped, t0);
                    }
                    ++dropped;
                } else if (!drag) {
                    for (std::size_t i = 0; i < performers.size(); ++i) {
                        performers[i] = Performer{performers[i].loops[0], performers[i].loops[1]};
                        Mix_FadeOutChannel(static_cast<int>(2 * i), FADE_MS);
                        Mix_FadeOutChannel(static_cast<int>(2 * i + 1), FADE_MS);
                    }
                    rhythm = false;
                }
            }
        }
        if (rhythm && Now() - loopStart >= loopSeconds) {
            loopStart += loopSeconds;
            for (int i = 0; i < static_cast<int>(performers.size()); ++i)
                if (performers[static_cast<std::size_t>(i)].playing)
                    PlayLoop(performers, i, t0);
            std::fflush(stdout);
        }
        SDL_SetRenderDrawColor(renderer, 40, 20, 60, 255);
        SDL_RenderClear(renderer);
        SDL_SetRenderDrawColor(renderer, 200, 120, 220, 255);
        for (int i = 0; i < dropped; ++i) {
            SDL_Rect r{140 + i * 147, 400, 110, 140};
            SDL_RenderFillRect(renderer, &r);
        }
        SDL_RenderPresent(renderer);
        nextFrame += FRAME;
        const double wait = nextFrame - Now();
        if (wait > 0)
            SDL_Delay(static_cast<Uint32>(std::lround(wait * 1000.0)));
        else
            nextFrame = Now();
    }
    Mix_CloseAudio();
    SDL_Quit();
    return 0;
}

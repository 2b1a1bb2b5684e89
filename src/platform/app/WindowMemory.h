#pragma once
// WindowMemory: the window comes back as the player left it, at its size, in its place and full screen
// when it was, from int keys of its own in the preference store ("WindowX", "WindowY", "WindowWidth",
// "WindowHeight", "WindowFullscreen"). A place that no display shows any more (a monitor unplugged, a
// laptop off its dock) is not used: the window opens centred on the first display instead.
//
// It is also the World's full-screen switch for the game (its settings). Headless there is no window:
// the switch is only stored, so that the setting works and can be tested the same way. In the page it
// remembers nothing: the browser sizes and places the canvas, a page cannot go full screen without a tap,
// and a size stored by an older page is left unread.
#include <vector>

namespace platform {

class GameWindow;
class PreferenceStore;

class WindowMemory {
public:
    static constexpr const char* X_KEY = "WindowX";
    static constexpr const char* Y_KEY = "WindowY";
    static constexpr const char* WIDTH_KEY = "WindowWidth";
    static constexpr const char* HEIGHT_KEY = "WindowHeight";
    static constexpr const char* FULLSCREEN_KEY = "WindowFullscreen";
    /// After a change, the store is saved this long after the last one (a drag of the window is many).
    static constexpr double SAVE_AFTER_SECONDS = 1.0;

    /// A rectangle of the desktop, in window points.
    struct Box {
        int x = 0, y = 0, width = 0, height = 0;
    };

    /// window may be null (headless). Both must outlive this.
    WindowMemory(PreferenceStore& prefs, GameWindow* window);

    /// Gives the window its stored size (unless keepSize: the command line chose one), its stored place
    /// when a display still shows it, and full screen when it was.
    void Restore(bool keepSize);
    /// Once a frame: notes a window the player moved, resized or switched (F11), and saves the store
    /// SAVE_AFTER_SECONDS after the last change, so that a game that is killed still has it.
    void Update(double wallSeconds);

    bool IsFullscreen() const;
    /// Switches full screen and stores and saves the switch at once.
    void SetFullscreen(bool on);

    /// Whether a window stored at `stored` can be seen and grabbed on one of `displays`: a strip along its
    /// top (where the title bar is), at least MIN_VISIBLE points wide, lies on one of them.
    static bool OnADisplay(const Box& stored, const std::vector<Box>& displays);
    static constexpr int MIN_VISIBLE = 100;

private:
    void Note(double wallSeconds);
    static std::vector<Box> Displays();

    PreferenceStore& prefs;
    GameWindow* window;
    Box last{};
    bool lastFullscreen = false;
    bool dirty = false;
    double changedAt = 0;
    double settledAt = 0;  // until then the window is switching full screen
};

}  // namespace platform

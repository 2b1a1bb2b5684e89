#pragma once
// TestAdOverlay: what the stand-in ad SDK draws over the game. Its test ads are UI objects on a canvas
// of their own above every canvas of the game, so they are drawn, hit-tested and found by name (scripts
// tap "AdCloseButton") like the game's own. A full-screen ad's backdrop takes every pointer event, so
// nothing under it is touched while it is shown.
//
// Sizes follow the ad networks' density-independent units (dp): the window is 360 dp tall, as a phone
// held sideways, so a standard 320x50 banner takes the same share of the window at any size. In canvas
// units (1920x1080) a dp is three units. Native views are placed in canvas units.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/services/ads/BannerView.h"

namespace platform {

class Button;
class Image;
class Text;
class World;

class TestAdOverlay {
public:
    static constexpr int SORTING_ORDER = 30000;
    static constexpr float UNITS_PER_DP = 3.0f;

    struct Size {
        int width = 0;
        int height = 0;
    };
    /// A banner size kind in dp: 320x50, 320x100, 300x250, and the full width (640 dp at 16:9) for the
    /// smart (32 dp) and adaptive (50 dp) kinds.
    static Size BannerSizeDp(BannerSize size);

    /// What the player's presses on the test ads lead to.
    struct Handlers {
        std::function<void()> onClose;          // AdCloseButton of the full-screen ad
        std::function<void(int)> onBannerTap;   // a banner, by its view id
        std::function<void()> onDebuggerClose;  // AdDebuggerCloseButton
    };

    TestAdOverlay(World& world, Handlers handlers);
    /// Takes everything off the screen.
    ~TestAdOverlay();
    TestAdOverlay(const TestAdOverlay&) = delete;
    TestAdOverlay& operator=(const TestAdOverlay&) = delete;

    void ShowBanner(int id, BannerSize size, int position, const std::string& privacyLine);
    /// offset and size in canvas units; offset leads from the position's edges toward the middle.
    void ShowNative(int id, int position, Vector2 offset, Vector2 size, Color background,
                    const std::string& placement, const std::string& privacyLine);
    /// Takes a banner or native view's test ad off the screen.
    void Remove(int id);
    bool IsShown(int id) const;

    /// A full-screen test ad over the whole window with its close control. A rewarded one shows its
    /// reward countdown.
    void ShowFullScreen(const std::string& title, bool rewarded, const std::string& placement,
                        const std::string& privacyLine);
    /// fraction of the countdown done, whole seconds left (0: the reward is earned).
    void SetRewardProgress(float fraction, int secondsLeft);
    void HideFullScreen();
    bool IsFullScreenShown() const { return static_cast<bool>(fullScreen); }

    void ShowDebugger(const std::string& text);
    void SetDebuggerText(const std::string& text);
    void HideDebugger();
    bool IsDebuggerShown() const { return static_cast<bool>(debugger); }

private:
    struct Shown {
        int id;
        Ref<GameObject> object;
    };

    GameObject& Root();
    /// Deactivates an object at once (it stops drawing and catching the pointer) and destroys it.
    void TakeDown(Ref<GameObject>& object);
    GameObject* BuildCard(GameObject& parent, const std::string& title, bool rewarded,
                          const std::string& placement, const std::string& privacyLine);
    void BuildRewardBar(GameObject& card);
    void BuildCloseControl(GameObject& parent, bool rewarded);

    World& world;
    Handlers handlers;
    Ref<GameObject> root;
    std::vector<Shown> views;
    Ref<GameObject> fullScreen;
    Ref<Image> rewardFill;
    Ref<Text> rewardLabel;
    Ref<Text> closeCaption;
    int rewardSecondsShown = -1;
    Ref<GameObject> debugger;
    Ref<Text> debuggerText;
};

}  // namespace platform

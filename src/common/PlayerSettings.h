#pragma once
// PlayerSettings: what the player chose in the settings beyond the audio manager's levels: safe mode
// ("SafeMode": no horror on any stage), reduced motion ("ReducedMotion": no glances, fades for the big
// slides), the latency calibration ("AudioLatencyOffset": how many seconds later than the engine
// knows this player hears the sound, through their speakers or headphones) and whether the first-run
// guide has been seen ("TutorialDone"). Each is stored and saved the moment it changes, so that a game
// that is killed keeps it. The combos the player has found are kept here too, one int a combo under its
// stage's name ("FoundCombo/Sunset Hills/Campfire Band": 1).
//
// One sits in the scene and is the World's service. The static accessors ask it, or the preference store
// when there is none (a stage built alone in a test), except HeardDelay, which runs every frame and
// allocates nothing: without the service it leaves the calibration out.
#include <optional>
#include <string>

#include "platform/core/Event.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {
class World;
}

namespace quibblo {

class PlayerSettings : public platform::Component {
public:
    PLATFORM_COMPONENT(PlayerSettings)

    static constexpr const char* SAFE_MODE_KEY = "SafeMode";
    static constexpr const char* REDUCED_MOTION_KEY = "ReducedMotion";
    static constexpr const char* AUDIO_LATENCY_OFFSET_KEY = "AudioLatencyOffset";
    /// 1 once the first-run guide was finished or skipped; 0 (or absent) shows it on the next stage.
    static constexpr const char* TUTORIAL_DONE_KEY = "TutorialDone";
    /// The calibration is kept within this many seconds either way: beyond it a measurement is a mistake.
    static constexpr float MAX_LATENCY_OFFSET = 0.5f;
    /// The age gate switches safe mode on for a player younger than this.
    static constexpr int SAFE_MODE_BELOW_AGE = 13;
    /// The age the player gave at the gate, and whether the gate was answered (any value but 0).
    static constexpr const char* AGE_KEY = "PLAYER_YEAR_OLD";
    static constexpr const char* AGE_ANSWERED_KEY = "GDPR";
    /// The ages the gate offers; a stored age outside them is not an age the player gave.
    static constexpr int MIN_AGE = 4;
    static constexpr int MAX_AGE = 100;

    /// The key a found combo is kept under: its stage's name, then its own.
    static constexpr const char* FOUND_COMBO_KEY = "FoundCombo/{0}/{1}";

    /// Raised with the new state whenever safe mode is switched.
    platform::Event<bool> onSafeModeChanged;
    /// Raised whenever an age is stored: the gate answered, or the age corrected later.
    platform::Event<> onAgeChanged;
    /// Raised with the new state whenever the guide is marked seen, or asked for again.
    platform::Event<bool> onTutorialDoneChanged;

    bool SafeMode() const { return safeMode; }
    bool ReducedMotion() const { return reducedMotion; }
    float AudioLatencyOffset() const { return audioLatencyOffset; }
    bool TutorialDone() const { return tutorialDone; }
    void SetSafeMode(bool on);
    void SetReducedMotion(bool on);
    /// Clamped to +-MAX_LATENCY_OFFSET.
    void SetAudioLatencyOffset(float seconds);
    /// Stored and saved as 1 or 0; raises onTutorialDoneChanged when it changes.
    void SetTutorialDone(bool done);

    /// The World's settings, or null.
    static PlayerSettings* Of(platform::World& world);
    static bool IsSafeMode(platform::World& world);
    static bool IsReducedMotion(platform::World& world);
    /// Any stored value but 0 counts as seen: a hand-edited file never brings the guide back by mistake.
    static bool IsTutorialDone(platform::World& world);
    /// The guide seen (or asked for again), through the service when there is one; stored and saved.
    static void StoreTutorialDone(platform::World& world, bool done);
    /// Safe mode on, through the service when there is one (the age gate, for a young player); stored,
    /// saved with the caller's next save.
    static void SwitchSafeModeOn(platform::World& world);
    /// The age the player gave, or none while it is not known: the gate not answered yet, or a stored
    /// value that is not a whole number from MIN_AGE to MAX_AGE. An unknown age is a child's for
    /// everything that asks (ads, safe mode), never an adult's.
    static std::optional<int> KnownAge(platform::World& world);
    /// Stores the age and that the gate was answered, switches safe mode on below SAFE_MODE_BELOW_AGE,
    /// saves, and raises onAgeChanged (through the service, when there is one).
    static void AcceptAge(platform::World& world, int age);
    /// Whether the player has found this combo of the stage.
    static bool IsComboFound(platform::World& world, const std::string& stage, const std::string& combo);
    /// Keeps the combo as found and saves at once; false (and nothing written) when it was found before.
    static bool StoreComboFound(platform::World& world, const std::string& stage, const std::string& combo);
    /// Seconds from a tick to the moment its sound is heard: the engine's own output latency plus this
    /// player's calibration. What is drawn to follow the beat is drawn that much later.
    static double HeardDelay(platform::World& world);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Store(const char* key, int value);

    bool safeMode = false;
    bool reducedMotion = false;
    float audioLatencyOffset = 0;
    bool tutorialDone = false;
};

}  // namespace quibblo

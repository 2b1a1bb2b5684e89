#pragma once
// RecordButton: the stage's record button. A press starts a recording of the mix and a second press
// ends it; while it records, its light pulses and the time recorded counts up beside it, and a kept mix
// is said for a moment ("Mix kept!").
#include <filesystem>

#include "platform/core/Ref.h"
#include "platform/scene/ComponentRegistry.h"

namespace platform {
class Button;
class GameObject;
class Image;
class Sprite;
class Text;
}  // namespace platform

namespace quibblo {

class MixRecorder;

class RecordButton : public platform::Component {
public:
    PLATFORM_COMPONENT(RecordButton)

    /// How long "Mix kept!" stays up.
    static constexpr float KEPT_NOTICE_SECONDS = 2.5f;

    platform::Ref<MixRecorder> recorder;
    /// The button's face, showing idleSprite or recordingSprite.
    platform::Ref<platform::Image> face;
    platform::Sprite* idleSprite = nullptr;
    platform::Sprite* recordingSprite = nullptr;
    /// The light that pulses while recording.
    platform::Ref<platform::Image> light;
    /// The time recorded, shown while recording; may be absent.
    platform::Ref<platform::Text> timeText;
    /// Shown for a moment when a mix was kept; may be absent.
    platform::Ref<platform::GameObject> keptNotice;

    void Reflect(platform::Reflector& r) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void HandleClick();
    void HandleRecordingChanged(bool recording);
    void HandleKept(const std::filesystem::path& path);
    void ShowRecording(bool recording);

    platform::Ref<platform::Button> button;
    long long shownSecond = -1;
    int keptNotices = 0;
};

}  // namespace quibblo

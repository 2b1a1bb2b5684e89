/*
 * Each object starts two endless coroutine tasks and turns a little on every update, and the
 * constructor ticks the world until this load has settled.
 */
#include "BusyObjects.h"

#include "common/Utils.h"

using namespace platform;

namespace bench {

namespace {

class Busy : public Component {
public:
    int calls = 0;

protected:
    void Start() override {
        StartTask(Bob());
        StartTask(Pulse());
    }
    void Update() override { GetTransform().localRotation += Time::DeltaTime(); }

private:
    Routine Bob() {
        for (bool up = true;; up = !up) {
            // The wait lasts as long as the tween, so each object starts a new one about when the
            // last ends.
            GetWorld().Tweens().AnchoredPosition(GetGameObject(), {0, up ? 10.0f : -10.0f}, 0.5f);
            co_await WaitSeconds{0.5f};
        }
    }
    Routine Pulse() {
        for (;;) {
            quibblo::Utils::DelayedCall(this, 0.25f, [this] { ++calls; });
            // At 240 ticks a second, 60 frames are the same quarter second as the delay above.
            for (int i = 0; i < 60; ++i)
                co_await WaitFrame{};
        }
    }
};

}  // namespace

BusyObjects::BusyObjects() {
    GameObject* root = world.CreateGameObject("root");
    for (int i = 0; i < 200; ++i)
        world.CreateGameObject("o", root)->AddComponent<Busy>();
    for (int i = 0; i < 2400; ++i)
        world.Tick();
}

}  // namespace bench

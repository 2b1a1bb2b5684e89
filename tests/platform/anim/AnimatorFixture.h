#pragma once
// Shared by the animator tests: a World with one animated object and controllers from inline JSON.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/World.h"

namespace platform::test {

// A tick that adds up exactly in binary, so that "after 0.25 s" is exactly four ticks.
constexpr float STEP = 1.0f / 16.0f;

// A controller of one state "S" playing the given clip.
inline std::string OneStateController(const std::string& clip) {
    return R"({ "states": [ { "name": "S", "clip": )" + clip + " } ] }";
}

class AnimatorFixture : public ::testing::Test {
protected:
    std::unique_ptr<AnimatorController> controller;
    World world;
    GameObject* object = world.CreateGameObject("Guy");
    Animator* animator = nullptr;

    // Loads the controller and puts an animator that plays it on the object.
    void Use(const std::string& json) {
        controller = AnimatorController::Parse(json, "test_controller.json", nullptr);
        ASSERT_NE(controller, nullptr);
        animator = object->AddComponent<Animator>();
        animator->controller = controller.get();
    }
    void Run(float seconds, float dt = STEP) {
        const int ticks = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < ticks; ++i)
            world.Tick(dt);
    }
};

}  // namespace platform::test

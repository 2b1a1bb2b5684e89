#pragma once
// Shared by the animator tests: a World with one animated object, controllers from inline JSON, and a
// scratch asset folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/World.h"

namespace platform::test {

// A tick that adds up exactly in binary, so that "after 0.25 s" is exactly four ticks.
constexpr float STEP = 1.0f / 16.0f;

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class AnimTempFolder {
public:
    AnimTempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quibblo-anim-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data()))
            throw std::runtime_error("cannot make a temporary folder");
        path = buffer.data();
    }
    ~AnimTempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    AnimTempFolder(const AnimTempFolder&) = delete;
    AnimTempFolder& operator=(const AnimTempFolder&) = delete;

    std::string Path() const { return path.string(); }
    void Write(const std::string& relative, const std::string& text) const {
        std::filesystem::create_directories((path / relative).parent_path());
        std::ofstream out(path / relative, std::ios::binary | std::ios::trunc);
        out << text;
    }

private:
    std::filesystem::path path;
};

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

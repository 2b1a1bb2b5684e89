#pragma once
// AndroidBridge: the game's way to the Android platform's own classes: get a class by name, create an
// object, read a static field, call a method, and find the activity the game runs in. The Android build
// supplies the implementation (over JNI); elsewhere the World has none, and RecordingAndroidBridge
// (tests/support) stands in for it in tests, writing down every call.
//
// Objects on the other side are held by JavaObject handles; the bridge owns what they refer to for as
// long as the game runs (a share builds a handful of them).
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace platform {

/// A handle to a class or an object on the Android side; 0 is none.
struct JavaObject {
    std::uint64_t handle = 0;
    explicit operator bool() const { return handle != 0; }
    bool operator==(const JavaObject&) const = default;
};

/// An argument of a constructor or a method: a string or an object.
using JavaValue = std::variant<std::string, JavaObject>;

class AndroidBridge {
public:
    /// The activity class of the engine's Android player, and its static field holding the activity.
    static constexpr const char* PLAYER_ACTIVITY_CLASS = "org.libsdl.app.SDLActivity";
    static constexpr const char* CURRENT_ACTIVITY_FIELD = "mSingleton";

    virtual ~AndroidBridge() = default;

    /// The class of that name ("android.content.Intent").
    virtual JavaObject GetClass(const std::string& className) = 0;
    /// A new object of the named class, made with the constructor that takes these arguments.
    virtual JavaObject NewObject(const std::string& className, const std::vector<JavaValue>& args) = 0;
    virtual std::string GetStaticStringField(JavaObject javaClass, const std::string& field) = 0;
    virtual JavaObject GetStaticObjectField(JavaObject javaClass, const std::string& field) = 0;
    /// Calls a method that returns an object (which may be ignored).
    virtual JavaObject CallObjectMethod(JavaObject target, const std::string& method,
                                        const std::vector<JavaValue>& args) = 0;
    /// Calls a method that returns nothing.
    virtual void CallVoidMethod(JavaObject target, const std::string& method,
                                const std::vector<JavaValue>& args) = 0;

    /// The activity the game runs in: the player activity class's static field that holds it.
    JavaObject CurrentActivity();
};

}  // namespace platform

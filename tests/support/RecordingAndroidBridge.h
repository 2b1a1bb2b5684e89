#pragma once
#include <string>
#include <vector>

#include "platform/services/AndroidBridge.h"

namespace platform {

// Writes down every call made to the bridge, one line each, for tests; hands out new handles (#1, #2,
// ...) for the classes and objects asked for, and "<Class.FIELD>" for a static string field. Lines:
//   GetClass android.content.Intent -> #1
//   NewObject android.content.Intent() -> #2
//   GetStaticStringField #1 ACTION_SEND -> "<android.content.Intent.ACTION_SEND>"
//   GetStaticObjectField #3 mSingleton -> #4
//   CallObjectMethod #2 setAction("<android.content.Intent.ACTION_SEND>") -> #5
//   CallVoidMethod #4 startActivity(#2)
class RecordingAndroidBridge : public AndroidBridge {
public:
    JavaObject GetClass(const std::string& className) override;
    JavaObject NewObject(const std::string& className, const std::vector<JavaValue>& args) override;
    std::string GetStaticStringField(JavaObject javaClass, const std::string& field) override;
    JavaObject GetStaticObjectField(JavaObject javaClass, const std::string& field) override;
    JavaObject CallObjectMethod(JavaObject target, const std::string& method,
                                const std::vector<JavaValue>& args) override;
    void CallVoidMethod(JavaObject target, const std::string& method,
                        const std::vector<JavaValue>& args) override;

    const std::vector<std::string>& Calls() const { return calls; }

private:
    JavaObject Next();
    static std::string Describe(JavaObject object);
    static std::string Describe(const std::vector<JavaValue>& args);

    std::vector<std::string> calls;
    std::vector<std::string> classNames;  // by handle - 1, for the fields' stand-in values
    std::uint64_t lastHandle = 0;
};

}  // namespace platform

/*
 * Answers Java calls with made-up values and records each as a line of text in `calls`. Calls that
 * return an object take a fresh handle from Next, and the line shows it after the arrow, so a test
 * can follow an object from the call that made it to the calls that use it. Void calls use up no
 * handle.
 */
#include "support/RecordingAndroidBridge.h"

namespace platform {

JavaObject RecordingAndroidBridge::Next() {
    // Every handle gets an entry, left empty for objects that are not classes, so that the name
    // for handle h stays at index h - 1.
    classNames.emplace_back();
    return JavaObject{++lastHandle};
}

std::string RecordingAndroidBridge::Describe(JavaObject object) {
    return "#" + std::to_string(object.handle);
}

std::string RecordingAndroidBridge::Describe(const std::vector<JavaValue>& args) {
    std::string out = "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0)
            out += ", ";
        // Quotes keep the string "#3" apart from the object #3 in the recorded line.
        if (const auto* text = std::get_if<std::string>(&args[i]))
            out += "\"" + *text + "\"";
        else
            out += Describe(std::get<JavaObject>(args[i]));
    }
    return out + ")";
}

JavaObject RecordingAndroidBridge::GetClass(const std::string& className) {
    JavaObject c = Next();
    // Next has just added the empty entry for this handle, so the last one is the right one to
    // fill.
    classNames.back() = className;
    calls.push_back("GetClass " + className + " -> " + Describe(c));
    return c;
}

JavaObject RecordingAndroidBridge::NewObject(const std::string& className,
                                             const std::vector<JavaValue>& args) {
    JavaObject o = Next();
    calls.push_back("NewObject " + className + Describe(args) + " -> " + Describe(o));
    return o;
}

std::string RecordingAndroidBridge::GetStaticStringField(JavaObject javaClass, const std::string& field) {
    // The check comes before the subtraction so that a handle outside the list gives "?" and is
    // not used as an index. A handle of an object that is not a class gives an empty owner.
    std::string owner =
        javaClass && javaClass.handle <= classNames.size() ? classNames[javaClass.handle - 1] : "?";
    // The value names its origin: field F of class a.B gives "<a.B.F>", which can be recognised
    // when it is passed on as an argument.
    std::string value = "<" + owner + "." + field + ">";
    calls.push_back("GetStaticStringField " + Describe(javaClass) + " " + field + " -> \"" + value + "\"");
    return value;
}

JavaObject RecordingAndroidBridge::GetStaticObjectField(JavaObject javaClass, const std::string& field) {
    JavaObject o = Next();
    calls.push_back("GetStaticObjectField " + Describe(javaClass) + " " + field + " -> " + Describe(o));
    return o;
}

JavaObject RecordingAndroidBridge::CallObjectMethod(JavaObject target, const std::string& method,
                                                    const std::vector<JavaValue>& args) {
    JavaObject o = Next();
    calls.push_back("CallObjectMethod " + Describe(target) + " " + method + Describe(args) + " -> " +
                    Describe(o));
    return o;
}

void RecordingAndroidBridge::CallVoidMethod(JavaObject target, const std::string& method,
                                            const std::vector<JavaValue>& args) {
    calls.push_back("CallVoidMethod " + Describe(target) + " " + method + Describe(args));
}

}  // namespace platform

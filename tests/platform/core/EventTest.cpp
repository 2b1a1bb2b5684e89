// Callback lists: identity, order, snapshot invocation and the do-nothing first subscriber.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/World.h"

using namespace platform;

namespace {

// Exercises Event through a text log that callbacks append to, or through a global counter. An
// entry is kept under an owner pointer, with a method pointer beside it when one is given, and
// removal matches on those. Invoke walks the list as it stood when the call began, so changes made
// by a callback show up in the next call, a nested one included. Entries owned by a component are
// passed over once that component has been destroyed.
struct Listener {
    std::vector<std::string>* out;
    std::string name;
    void Hear(int v) { out->push_back(name + std::to_string(v)); }
    void Other(int v) { out->push_back(name + "other" + std::to_string(v)); }
};

TEST(EventTest, StartsWithOneSubscriberThatDoesNothing) {
    Event<int> e;
    EXPECT_EQ(e.Count(), 1u);
    e.Invoke(3);  // nothing to see, nothing to crash
}

TEST(EventTest, AddsAndRemovesByIdentityInOrder) {
    std::vector<std::string> out;
    Listener a{&out, "a"}, b{&out, "b"};
    Event<int> e;
    e.Add(&a, &Listener::Hear);
    e.Add(&b, &Listener::Hear);
    e.Add(&a, &Listener::Other);
    e.Invoke(1);
    EXPECT_EQ(out, (std::vector<std::string>{"a1", "b1", "aother1"}));
    out.clear();
    e.Remove(&a, &Listener::Hear);   // only this pair goes: a's other method stays
    e.Remove(&b, &Listener::Other);  // never added: nothing happens
    e.Invoke(2);
    EXPECT_EQ(out, (std::vector<std::string>{"b2", "aother2"}));
    // Three adds beside the do-nothing entry make 4, and just one of the two removals found a
    // match, so 3 remain.
    EXPECT_EQ(e.Count(), 3u);
}

TEST(EventTest, InvocationIsASnapshot) {
    std::vector<std::string> out;
    Event<> e;
    Listener late{&out, "late"};
    Event<int> inner;
    inner.Add(&late, &Listener::Hear);
    bool removeLate = false;
    // The first subscriber adds a new one and removes the second during the call.
    e.Add(&out, [&] {
        out.push_back("first");
        e.Add(&late, [&] { out.push_back("added"); });
        // The flag's address doubles as the owner key of the second callback, which is how
        // RemoveAll finds it.
        if (removeLate)
            e.RemoveAll(&removeLate);
    });
    e.Add(&removeLate, [&] { out.push_back("second"); });
    removeLate = true;
    e.Invoke();
    EXPECT_EQ(out, (std::vector<std::string>{"first", "second"})) << "this call sees the list as it began";
    out.clear();
    // The list now holds the do-nothing entry, "first" and one "added". The coming call appends
    // another "added", which its own snapshot leaves out, so the log shows it once.
    removeLate = false;
    e.Invoke();
    EXPECT_EQ(out, (std::vector<std::string>{"first", "added"})) << "the next call sees both changes";
}

TEST(EventTest, ANestedInvocationAfterARemovalDoesNotCallTheRemoved) {
    std::vector<std::string> out;
    Event<> e;
    bool nested = false;
    bool once = false;
    int token = 0;
    e.Add(&out, [&] {
        if (once)
            return;
        // Set before the nested Invoke, which enters this same callback again and would otherwise
        // recurse without end.
        once = true;
        e.RemoveAll(&token);
        nested = true;
        e.Invoke();
        nested = false;
    });
    e.Add(&token, [&] { out.push_back(nested ? "inner" : "outer"); });
    e.Invoke();
    // The outer call still holds the token's callback in its snapshot and reaches it after nested
    // is false again. The inner call took its snapshot after the removal, so no "inner" appears.
    EXPECT_EQ(out, (std::vector<std::string>{"outer"}));
}

// Kept outside the component so that the count can still be read after the component is gone.
int gHeard = 0;
class Subscriber : public Component {
public:
    void Handle() { ++gHeard; }
};

TEST(EventTest, ADestroyedComponentIsSkipped) {
    World world;
    GameObject* g = world.CreateGameObject("g");
    auto* s = g->AddComponent<Subscriber>();
    Event<> e;
    e.Add(s, &Subscriber::Handle);
    gHeard = 0;
    e.Invoke();
    EXPECT_EQ(gHeard, 1);
    world.Destroy(g);
    // Destroy only takes effect at the end of a tick, so without this the component would still be
    // there and be called.
    world.Tick(0.1f);
    e.Invoke();  // calling the gone subscriber would touch freed memory
    EXPECT_EQ(gHeard, 1);
}

}  // namespace

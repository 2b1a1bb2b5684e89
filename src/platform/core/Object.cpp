/*
 * Keeps the process-wide table that turns an object's id into a pointer. Constructing an Object
 * claims a slot, reusing freed ones first, and destroying it empties the slot; Resolve answers
 * null once that slot has been emptied or taken over by another object.
 */
#include "platform/core/Object.h"

#include <cstddef>
#include <vector>

namespace platform {

namespace {
// Slot 0 is never used, so that a default id is the null id.
struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 0;
};
struct ObjectTable {
    std::vector<Slot> slots{Slot{}};
    std::vector<std::uint32_t> freeSlots;
    std::size_t live = 0;
};
ObjectTable& Table() {
    static ObjectTable table;
    return table;
}
}  // namespace

Object::Object() {
    ObjectTable& t = Table();
    std::uint32_t slot;
    if (!t.freeSlots.empty()) {
        slot = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(t.slots.size());
        t.slots.push_back({});
    }
    Slot& s = t.slots[slot];
    s.object = this;
    // The count outlives each owner of the slot: the first object in slot 5 gets {5, 1}, the next
    // {5, 2}, and a handle still holding {5, 1} no longer matches.
    ++s.generation;
    id = {slot, s.generation};
    ++t.live;
}

Object::~Object() {
    ObjectTable& t = Table();
    t.slots[id.slot].object = nullptr;
    t.freeSlots.push_back(id.slot);
    --t.live;
}

Object* Object::Resolve(ObjectId id) {
    const ObjectTable& t = Table();
    if (id.slot == 0 || id.slot >= t.slots.size())
        return nullptr;
    const Slot& s = t.slots[id.slot];
    return s.generation == id.generation ? s.object : nullptr;
}

std::size_t Object::LiveCount() {
    return Table().live;
}

}  // namespace platform

#pragma once
// Base of everything that lives in a World (game objects and components): a (slot, generation) id that
// stays unique for the life of the process, so that a stale handle is caught even when its slot is reused.
#include <cstddef>
#include <cstdint>

namespace platform {

/// Handle to an Object: a slot in the object table and the generation that owned it.
struct ObjectId {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    constexpr bool operator==(const ObjectId&) const = default;
    constexpr bool IsNull() const { return slot == 0; }
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId Id() const { return id; }

    /// The live object behind an id, or null once it has been destroyed.
    static Object* Resolve(ObjectId id);
    /// Number of live objects in the process (for leak checks in tests).
    static std::size_t LiveCount();

private:
    ObjectId id;
};

}  // namespace platform

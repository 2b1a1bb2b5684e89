#pragma once
// WriteCoalescer: keeps something that may change many times a second (a dragged level, a count) from
// being written more often than once an interval, while its last change is always written. The first
// change after a quiet interval is written at once; a change within the interval is held, and written
// when the interval since the last write has passed (Due, asked every frame) or when its owner goes
// (TakeHeld). It only keeps the times: what is written, and where, is its owner's.
namespace quibblo {

class WriteCoalescer {
public:
    /// How often at most one writer writes the preference file (a slider dragged, a count that grows).
    static constexpr float PREFERENCES_INTERVAL = 0.15f;

    explicit WriteCoalescer(double interval = PREFERENCES_INTERVAL) : interval(interval) {}

    /// A change at game time `now`: true when it is to be written at once, false when it is held.
    bool Changed(double now);
    /// True, once, when a held change's turn has come at `now`: write it then.
    bool Due(double now);
    /// True when a change was held: it is to be written now, whatever the time.
    bool TakeHeld(double now);
    bool Held() const { return held; }

private:
    double interval;
    double writtenAt = -1;  // -1: never written
    bool held = false;
};

}  // namespace quibblo

#pragma once
// Motion: the game's big slides (a performer leaving the stage, a character rising into the row) and, for
// a player who asked for reduced motion, fades in their place. A fade keeps the slide's timing to the
// tick, its end position and its completion, so that nothing else of the game can tell them apart; only
// what is drawn differs.
#include "common/Utils.h"
#include "platform/core/Routine.h"

namespace quibblo {

class Motion {
public:
    Motion() = delete;

    /// Utils::DoLocalMove; with reduced motion the element fades out where it is over `time` instead,
    /// and is put at `position` once it is unseen.
    static platform::Routine SlideAway(platform::RectTransform& rectTransform, platform::Vector2 position,
                                       float time, float delayAfterMoved, Action onComplete);
    /// Utils::DoLocalMove; with reduced motion the element is put at `position` at once and fades in
    /// over `time` instead.
    static platform::Routine SlideIn(platform::RectTransform& rectTransform, platform::Vector2 position,
                                     float time, float delayAfterMoved, Action onComplete);
    /// The element's alpha (a CanvasGroup on it) from `from` to `to` over `time`, a step a tick.
    static platform::Routine Fade(platform::GameObject& element, float from, float to, float time);
    /// Whether the player asked for reduced motion.
    static bool Reduced(platform::World& world);
};

}  // namespace quibblo

#pragma once
// GrownUpGate: asks for a grown-up before a setting that keeps a child safe is loosened (safe mode
// switched off, the age corrected). It asks a multiplication of two numbers from 6 to 12, new ones each
// time, answered in digits with the on-screen keys or the keyboard's; a right answer closes it and lets
// the caller go on, a wrong one says so and asks another, and the third wrong one closes it with nothing
// changed. It keeps out a young child who taps at random; a child who can multiply gets through, and the
// panel's words say no more than that.
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "ui/PopUpPanel.h"

namespace platform {
class Button;
class Text;
}  // namespace platform

namespace quibblo {

class GrownUpGate : public PopUpPanel {
public:
    PLATFORM_COMPONENT(GrownUpGate)

    static constexpr int MIN_FACTOR = 6;
    static constexpr int MAX_FACTOR = 12;
    /// Wrong answers before the gate closes.
    static constexpr int TRIES = 3;
    /// The longest answer (12 x 12 = 144); a further digit is not taken.
    static constexpr std::size_t MAX_DIGITS = 3;

    /// Shows the gate with a new question; `why` is the whole sentence that says what the grown-up is
    /// asked for ("To turn safe mode off, a grown-up answers this:"), in English. onPassed runs once, after
    /// the gate has closed on a right answer; never otherwise.
    void Ask(const std::string& why, Action onPassed);
    /// Adds a digit to the answer; anything else, or a digit past MAX_DIGITS, is not taken (false).
    bool Type(char typed);
    /// Takes back the last digit.
    void Erase();
    /// Checks the typed answer; an empty answer is not counted.
    void Answer();

    const std::string& Typed() const { return typed; }
    int FirstFactor() const { return first; }
    int SecondFactor() const { return second; }
    int WrongAnswers() const { return wrong; }

    /// Leaves the question unanswered: the caller's action is dropped.
    void Hide(Action onCompleted = {}) override;

    void Reflect(platform::Reflector& r) override;

protected:
    void Start() override;
    void Update() override;
    /// The keyboard starts on OK, so that the digits and Return answer as they do on a phone's keypad.
    platform::GameObject* FirstFocus() override;

private:
    void NewQuestion();
    void ShowTyped();

    platform::Ref<platform::Text> reasonText;
    platform::Ref<platform::Text> questionText;
    platform::Ref<platform::Text> answerText;
    platform::Ref<platform::Text> statusText;
    /// The on-screen keys 0 to 9, in that order.
    std::vector<platform::Ref<platform::Button>> digitButtons;
    platform::Ref<platform::Button> eraseButton;
    platform::Ref<platform::Button> okButton;

    Action onPassed;
    std::string typed;
    int first = 0;
    int second = 0;
    int wrong = 0;
};

}  // namespace quibblo

/*
 * Lets the caller's action run only after a right answer to a multiplication. Ask stores the
 * action, draws a question and shows the panel; the on-screen keys and the keyboard both feed
 * Type, Erase and Answer, which share the typed digits. Answer compares them with the product,
 * then closes and runs the action, asks again, or closes after the last try. Hide drops the stored
 * action, so Answer has to take it out first.
 */
#include "ui/GrownUpGate.h"

#include <fmt/format.h>

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/i18n/Tr.h"
#include "platform/scene/Reflector.h"
#include "platform/ui/Button.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/Input.h"
#include "platform/ui/Text.h"

namespace quibblo {

PLATFORM_REGISTER_COMPONENT(GrownUpGate);

void GrownUpGate::Reflect(platform::Reflector& r) {
    PopUpPanel::Reflect(r);
    r.Field("reasonText", reasonText);
    r.Field("questionText", questionText);
    r.Field("answerText", answerText);
    r.Field("statusText", statusText);
    r.Field("digitButtons", digitButtons);
    r.Field("eraseButton", eraseButton);
    r.Field("okButton", okButton);
}

void GrownUpGate::Start() {
    // A button's place in the list is its digit, so the order matters: entry 7 types 7. Entries
    // past the tenth are ignored and empty ones skipped.
    for (std::size_t digit = 0; digit < digitButtons.size() && digit < 10; ++digit)
        if (platform::Button* key = digitButtons[digit].Get())
            key->onClick.Add(this, [this, digit] { Type(static_cast<char>('0' + digit)); });
    if (eraseButton)
        eraseButton->onClick.Add(this, &GrownUpGate::Erase);
    if (okButton)
        okButton->onClick.Add(this, &GrownUpGate::Answer);
}

void GrownUpGate::Ask(const std::string& why, Action passed) {
    onPassed = std::move(passed);
    wrong = 0;
    if (reasonText)
        reasonText->SetText(why);
    if (statusText)
        statusText->SetText(platform::TrNoop("Type the answer, then OK."));
    NewQuestion();
    Show();
}

void GrownUpGate::NewQuestion() {
    // Never the answer of the question before, so that an answer seen over a shoulder opens nothing.
    const int before = first * second;
    // Before the first question both factors are 0 and no product drawn is below 36, so the first
    // draw stands. Later, 6 x 12 is refused after 8 x 9, since both make 72.
    do {
        first = platform::Random::Range(MIN_FACTOR, MAX_FACTOR + 1);
        second = platform::Random::Range(MIN_FACTOR, MAX_FACTOR + 1);
    } while (first * second == before);
    typed.clear();
    if (questionText)
        questionText->SetText(fmt::format("{0} \u00D7 {1} =", first, second));
    ShowTyped();
}

void GrownUpGate::ShowTyped() {
    if (answerText)
        answerText->SetText(typed);
}

bool GrownUpGate::Type(char digit) {
    if (!isShown() || digit < '0' || digit > '9' || typed.size() >= MAX_DIGITS)
        return false;
    typed.push_back(digit);
    ShowTyped();
    return true;
}

void GrownUpGate::Erase() {
    if (typed.empty())
        return;
    typed.pop_back();
    ShowTyped();
}

void GrownUpGate::Answer() {
    if (!isShown() || typed.empty())
        return;
    // Only digits are ever taken, at most three: the answer is a small whole number.
    int given = 0;
    // Typed 1, 4, 4 gives 1, then 14, then 144.
    for (char digit : typed)
        given = given * 10 + (digit - '0');
    if (given == first * second) {
        // Hide clears onPassed, so the action is moved out before it. Running it last also lets it
        // call Ask again without the new action being dropped.
        Action passed = std::move(onPassed);
        onPassed = nullptr;
        Hide();
        if (passed)
            passed();
        return;
    }
    if (++wrong >= TRIES) {
        Hide();
        return;
    }
    const int left = TRIES - wrong;
    if (statusText)
        statusText->SetTextFormat(left == 1
                                      ? platform::TrNoop("Not quite. Here is a new one ({0} try left).")
                                      : platform::TrNoop("Not quite. Here is a new one ({0} tries left)."),
                                  {std::to_string(left)});
    NewQuestion();
}

void GrownUpGate::Hide(Action onCompleted) {
    if (!isShown())
        return;
    onPassed = nullptr;
    typed.clear();
    ShowTyped();
    PopUpPanel::Hide(std::move(onCompleted));
}

platform::GameObject* GrownUpGate::FirstFocus() {
    return okButton ? &okButton->GetGameObject() : nullptr;
}

void GrownUpGate::Update() {
    if (!isShown())
        return;
    using platform::Input;
    using platform::KeyCode;
    // Relies on the codes from NUM_0 to NUM_9 being consecutive. Digits are read before Return, so
    // one pressed in the same frame still counts in the answer.
    for (int digit = 0; digit < 10; ++digit)
        if (Input::GetKeyDown(static_cast<KeyCode>(static_cast<int>(KeyCode::NUM_0) + digit)))
            Type(static_cast<char>('0' + digit));
    if (Input::GetKeyDown(KeyCode::BACKSPACE))
        Erase();
    // Return on one of the gate's own keys is that key's (the focus navigator presses it); anywhere else
    // it is OK.
    if (Input::GetKeyDown(KeyCode::RETURN)) {
        const platform::FocusNavigator* focus = platform::FocusNavigator::Of(GetWorld());
        const platform::GameObject* focused = focus ? focus->Focused() : nullptr;
        // Climbs from the focused object through its parents; meeting the gate's content means the
        // focus is inside it. With nothing focused, Return answers.
        bool onOwnKey = false;
        for (const platform::GameObject* g = focused; g && !onOwnKey; g = g->GetParent())
            onOwnKey = g == content.Get();
        if (!onOwnKey)
            Answer();
    }
}

}  // namespace quibblo

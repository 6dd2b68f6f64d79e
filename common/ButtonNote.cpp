#include "common/ButtonNote.h"

#include <algorithm>

#include "platform/runtime.h"

namespace bowlful {

void ButtonNote::say(const platform::GameObject& pressed, std::string_view english,
                     std::initializer_list<std::string_view> args, Side side) {
    platform::GameObject& self = gameObject();
    if (label) label->say(english, args);
    const platform::Vec3 at = pressed.position();
    const platform::GameObject* canvas = self.parent();
    const float halfWidth = self.size.x / 2;
    float x = at.x;
    const float reach = pressed.size.y / 2 + kButtonNoteGap + self.size.y / 2;
    float y = side == Side::Above ? at.y + reach : at.y - reach;
    if (canvas && canvas->size.x > 2 * halfWidth) x = std::clamp(x, halfWidth, canvas->size.x - halfWidth);
    if (canvas && canvas->size.y > self.size.y) y = std::clamp(y, self.size.y / 2, canvas->size.y - self.size.y / 2);
    self.setPosition({x, y, at.z});
    self.SetActive(true);
    left_ = kButtonNoteSeconds;
}

void ButtonNote::sayCoinsMissing(const platform::GameObject& pressed, int price, int balance, Side side) {
    // Any price against any balance: the difference of two ints needs more than an int.
    const long long missing = std::max(1LL, static_cast<long long>(price) - balance);
    const std::string count = std::to_string(missing);
    say(pressed, missing == 1 ? "Need {} more coin" : "Need {} more coins", {count}, side);
}

void ButtonNote::Update() {
    if (left_ <= 0) return;
    left_ -= platform::Time::deltaTime();
    if (left_ <= 0) gameObject().SetActive(false);
}

}  // namespace bowlful

#include "common/ButtonNote.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime.h"

namespace bowlful {

namespace {

struct Box {
    float left, right, bottom, top;
};

Box boxAt(platform::Vec3 at, platform::Vec2 size) {
    return {at.x - size.x / 2, at.x + size.x / 2, at.y - size.y / 2, at.y + size.y / 2};
}

bool overlap(const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
}

// Its size as drawn: what a fitted panel holds is drawn smaller or larger than its points.
platform::Vec2 drawnSize(const platform::GameObject& o) {
    const float k = o.drawnScale();
    return {o.size.x * k, o.size.y * k};
}

void addBox(std::vector<Box>& boxes, const platform::GameObject& o) {
    if (o.activeInHierarchy() && o.size.x > 0 && o.size.y > 0) boxes.push_back(boxAt(o.position(), drawnSize(o)));
}

}  // namespace

// The pill grows by a line for each line break in what it says.
void ButtonNote::fitToLines() {
    if (!label) return;
    const auto lines = 1 + std::count(label->text.begin(), label->text.end(), '\n');
    const float height = kButtonNoteLineHeight + static_cast<float>(lines - 1) * kButtonNoteNextLine;
    const float rim = gameObject().size.y - label->gameObject().size.y;  // the pill's edge round the words
    gameObject().size.y = height;
    label->gameObject().size.y = height - rim;
}

void ButtonNote::say(const platform::GameObject& pressed, std::string_view english,
                     std::initializer_list<std::string_view> args, Side side) {
    platform::GameObject& self = gameObject();
    if (label) label->say(english, args);
    // Drawn at the scale of what holds the button: by a button of a panel fitted smaller on a
    // wide screen, the pill, its words and its gap shrink with the panel's own. The pill is
    // sized in its own points, then drawn at that scale (its words through its content scale).
    const float k = pressed.drawnScale() / self.drawnScale();
    self.size = {self.size.x / self.contentScale(), self.size.y / self.contentScale()};
    fitToLines();
    self.size = {self.size.x * k, self.size.y * k};
    self.setContentScale(k);
    const float gap = kButtonNoteGap * k;
    const platform::Vec3 at = pressed.position();
    const platform::GameObject* canvas = self.parent();
    const float halfWidth = self.size.x / 2, halfHeight = self.size.y / 2;
    float x = at.x;
    if (canvas && canvas->size.x > 2 * halfWidth) x = std::clamp(x, halfWidth, canvas->size.x - halfWidth);
    const auto inCanvas = [&](float y) {
        return canvas && canvas->size.y > self.size.y ? std::clamp(y, halfHeight, canvas->size.y - halfHeight) : y;
    };

    // What the note must leave in view: the button pressed, and whatever the scene keeps clear.
    std::vector<Box> clear;
    addBox(clear, pressed);
    for (const platform::GameObject* o : keepClear) {
        if (!o || !o->activeInHierarchy()) continue;
        addBox(clear, *o);
        for (int i = 0; i < o->childCount(); ++i)
            if (const platform::GameObject* c = o->child(i)) addBox(clear, *c);
    }
    // By the button on its side first; else the nearest place just above or below something
    // in the way that leaves everything in view; else by the button all the same.
    const Box button = boxAt(at, drawnSize(pressed));
    const float wanted = inCanvas(side == Side::Above ? button.top + gap + halfHeight
                                                      : button.bottom - gap - halfHeight);
    std::vector<float> places{wanted};
    for (const Box& b : clear) {
        places.push_back(inCanvas(b.top + gap + halfHeight));
        places.push_back(inCanvas(b.bottom - gap - halfHeight));
    }
    std::stable_sort(places.begin() + 1, places.end(),
                     [wanted](float a, float b) { return std::fabs(a - wanted) < std::fabs(b - wanted); });
    float y = wanted;
    for (float place : places) {
        const Box note = boxAt({x, place, 0}, self.size);
        if (std::none_of(clear.begin(), clear.end(), [&](const Box& b) { return overlap(note, b); })) {
            y = place;
            break;
        }
    }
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

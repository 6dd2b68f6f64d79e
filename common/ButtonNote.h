#pragma once
// A short message shown by the button the player just pressed, where the finger is: why the
// press did nothing ("Need 175 more coins", "No move leads to a win from here"). One per
// scene, drawn over everything; it goes by itself after kButtonNoteSeconds.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/object.h"
#include "platform/widgets.h"
#include "platform/words.h"

namespace bowlful {

inline constexpr float kButtonNoteSeconds = 2.5f;  // how long a note stays, in seconds of game time
inline constexpr float kButtonNoteGap = 20;        // canvas points between the button's edge and the note
// The pill's height for one line of words, and what each further line adds (a translation
// too long for one line carries its own line break).
inline constexpr float kButtonNoteLineHeight = 100;
inline constexpr float kButtonNoteNextLine = 56;

inline constexpr const char* kNoMoveNote = platform::english("No move leads to a win from here");


class ButtonNote : public platform::Script {
public:
    // --- set by the scene ---
    platform::Text* label = nullptr;  // the words; the note's own object carries the box
    // What the note never covers while it shows: each object and each of its shown children
    // (the ways out of a lost position, the lost position's box, the shop's items).
    std::vector<const platform::GameObject*> keepClear;

    // Which side of the pressed button the note takes.
    enum class Side { Above, Below };

    // Shows `english` in the player's language (platform/words.h) by `pressed` (kept inside
    // the canvas, moved up or down out of the way of keepClear), for kButtonNoteSeconds from now.
    void say(const platform::GameObject& pressed, std::string_view english, std::initializer_list<std::string_view> args = {},
             Side side = Side::Above);
    // The coins a price needs beyond the balance, by the pressed button: "Need 175 more coins"
    // ("Need 1 more coin").
    void sayCoinsMissing(const platform::GameObject& pressed, int price, int balance, Side side = Side::Above);

    void Update() override;
    bool busy() const override { return left_ > 0; }  // counting down to going

private:
    void fitToLines();
    float left_ = 0;  // seconds until the note goes
};

}  // namespace bowlful

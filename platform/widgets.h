#pragma once
// Interface widgets and the small presentational components scripts drive: button, text,
// image, grid layout, sound clip, particle effect, animation player. The hit test that turns
// a point into a button lives here so the headless runner and the window click the same way.

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/object.h"
#include "platform/resources.h"

namespace platform {

class Button : public CloneableComponent<Button> {
public:
    Button() = default;
    // A clone starts with no listeners: they are bound by scripts, not copied with templates.
    Button(const Button& other)
        : CloneableComponent<Button>(other), interactable(other.interactable), disabledTint(other.disabledTint) {}

    bool interactable = true;
    // How the button and what it holds are tinted while it is not interactable (white: as ever).
    Color disabledTint{255, 255, 255, 255};

    void addListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    int listenerCount() const { return static_cast<int>(listeners_.size()); }
    // What a press does: every listener, in the order added, when the button can be used.
    // Returns false when the press was ignored.
    bool click();

private:
    std::vector<std::function<void()>> listeners_;
};

class Text : public CloneableComponent<Text> {
public:
    // Shows `english` in the player's language (see words.h); the label keeps the English
    // and its arguments so it can follow a change of language.
    void say(std::string_view english, std::initializer_list<std::string_view> args = {});
    // As `say`, where the arguments are English texts too (a month's name), each said in the
    // language in use whenever the label is; an argument without letters (a year) stays as it is.
    void sayWithWords(std::string_view english, std::initializer_list<std::string_view> words);
    // Says again in the language now in use what the last `say` said, unless the text has
    // been written directly since (a count, a price): that text is left as it is.
    void sayAgain();

    std::string text;
    Color color{0, 0, 0, 255};
    float fontSize = 36;
    // Set against the left edge of its box (a column of labels), not centred in it.
    bool alignLeft = false;

private:
    std::string english_;
    std::vector<std::string> args_;
    bool argsAreWords_ = false;
    std::string said_;  // what `say` put into `text`
};

class Image : public CloneableComponent<Image> {
public:
    const Sprite* sprite = nullptr;
    bool enabled = true;
    float fillAmount = 1;  // 0..1 (more shows full); filled from the left
    Color color{255, 255, 255, 255};  // tint
    bool blocksClicks = false;  // panels: clicks do not reach what lies beneath
    int symbol = 0;  // a ball's symbol drawn over its sprite (see the Ball sprite kind); 0 none
};

// Places the active children of its object in rows from the top, centred horizontally.
// The object's position is the centre of its top edge. A last row shorter than the others
// starts under the first column (reading order, as in a list of numbered levels), or is
// centred under the full rows when centreShortRow is set (a board of bowls, a shop's shelf).
// With glideOnReflow set, a child that a later layout moves is drawn gliding there, with
// everything it holds (see slideFrom in motion.h); the first layout places without gliding.
class GridLayout : public CloneableComponent<GridLayout> {
public:
    bool centreShortRow() const { return centreShortRow_; }
    void setCentreShortRow(bool centre);
    bool glideOnReflow = false;

    int columnCount() const { return columns_; }
    void setColumnCount(int columns);
    Vec2 spacing() const { return spacing_; }
    void setSpacing(Vec2 spacing);
    float paddingTop() const { return paddingTop_; }
    void setPaddingTop(float top);
    Vec2 cellSize() const { return cell_; }
    void setCellSize(Vec2 cell);

    bool dirty() const { return dirty_; }
    void markDirty();
    // Places the children now; done at the end of a frame in which they changed.
    void apply();
    // A child came, went or was switched on or off: lay out again at the end of the frame.
    void onNotification(Notification what) override;

private:
    int columns_ = 1;
    Vec2 spacing_;
    float paddingTop_ = 0;
    Vec2 cell_{100, 100};
    bool centreShortRow_ = false;
    bool dirty_ = true;
    // The children shown at the last layout, compared by address only (never followed): a
    // child shown only now has no place to glide from.
    std::vector<const GameObject*> placed_;
};

class AudioSource : public CloneableComponent<AudioSource> {
public:
    std::string clip;
    void Play();
};

class ParticleEffect : public CloneableComponent<ParticleEffect> {
public:
    std::string effect;
    void Play();
};

class Animator : public CloneableComponent<Animator> {
public:
    void Play(const std::string& state);
    void SetTrigger(const std::string& trigger);
    const std::string& state() const { return state_; }

private:
    std::string state_;
};

// The button under a point: the topmost object that has a button or a click-blocking image,
// among objects active in the hierarchy (later in drawing order is on top). Its button when
// that is interactable, otherwise nullptr.
Button* hitTest(Scene& scene, Vec2 point);
// The same topmost object with a button or a click-blocking image, whether or not it can be
// pressed; nullptr when there is none.
GameObject* objectAt(Scene& scene, Vec2 point);

// Every object in drawing order: active objects only, a parent before its children; among
// siblings, lower depth first, then tree order.
void forEachInDrawOrder(Scene& scene, const std::function<void(GameObject&)>& visit);

}  // namespace platform

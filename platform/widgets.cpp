/*
 * Gives the interface components their behaviour: wording, presses, grid placement, and sounds,
 * particles and animations passed on as hooks. Grid setters and child notifications only mark a
 * grid dirty; the placing waits for LayoutDue at the end of the frame, so several changes cost one
 * pass. Drawing order and hit testing share one depth-first walk, which is why the object found
 * under a point is the last one visited there.
 */
#include "platform/widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/motion.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/words.h"

namespace platform {

// Keeps the English and copies of the arguments, so that sayAgain can build the text anew, and
// notes the result in said_.
void Text::say(std::string_view english, std::initializer_list<std::string_view> args) {
    english_ = english;
    args_.assign(args.begin(), args.end());
    argsAreWords_ = false;
    text = tr(english, args);
    said_ = text;
}

void Text::sayWithWords(std::string_view english, std::initializer_list<std::string_view> words) {
    say(english, words);
    // Set after say, which clears it; said_ equals text by now, so sayAgain goes on to translate
    // the words too.
    argsAreWords_ = true;
    sayAgain();
}

void Text::sayAgain() {
    // A text assigned directly since the last say differs from said_ and is left as it is.
    if (english_.empty() || text != said_) return;
    if (argsAreWords_) {
        std::vector<std::string> said;
        for (const std::string& word : args_) said.push_back(tr(word));
        text = tr(english_, said);
    } else {
        text = tr(english_, args_);
    }
    said_ = text;
}

// True means the press was taken, even when there are no listeners.
bool Button::click() {
    if (!interactable || !gameObject().activeInHierarchy()) return false;
    // A button still fading in is not yet there for the player, nor one only just shown.
    if (!takesPresses(gameObject())) return false;
    // A listener may add listeners (never remove): run the ones present at the press.
    const size_t n = listeners_.size();
    for (size_t i = 0; i < n; ++i) listeners_[i]();
    return true;
}

void GridLayout::markDirty() {
    dirty_ = true;
    gameObject().scene().markLayoutDirty();
}
void GridLayout::onNotification(Notification what) {
    switch (what) {
    case Notification::ChildAdded:
    case Notification::ChildRemoved:
    case Notification::ChildActiveChanged: markDirty(); break;
    case Notification::LayoutDue:
        // Every object hears LayoutDue, whichever one asked for it; an unchanged grid does
        // nothing.
        if (dirty_) apply();
        break;
    }
}

void GridLayout::setColumnCount(int columns) {
    // At least 1, as apply divides by it.
    columns_ = std::max(1, columns);
    markDirty();
}
void GridLayout::setSpacing(Vec2 spacing) {
    spacing_ = spacing;
    markDirty();
}
void GridLayout::setPaddingTop(float top) {
    paddingTop_ = top;
    markDirty();
}
void GridLayout::setCentreShortRow(bool centre) {
    centreShortRow_ = centre;
    markDirty();
}
void GridLayout::setCellSize(Vec2 cell) {
    cell_ = cell;
    markDirty();
}

// Places the active children row by row. With 5 cells 100 wide, spacing 20 and 3 columns, the
// pitch is 120 and a full row sits at x -120, 0, 120; the last two sit at -120 and 0, or at -60
// and 60 when short rows are centred.
void GridLayout::apply() {
    dirty_ = false;
    std::vector<GameObject*> cells;
    for (const auto& c : gameObject().children())
        if (c->activeSelf()) cells.push_back(c.get());
    // The old cells are only compared by address, never read.
    std::vector<const GameObject*> before = std::move(placed_);
    placed_.assign(cells.begin(), cells.end());
    if (cells.empty()) return;
    const int count = static_cast<int>(cells.size());
    const float pitch = cell_.x + spacing_.x;
    // The left cell's centre of a row of n cells, the row centred on the grid.
    auto rowStart = [&](int n) { return -(n * cell_.x + (n - 1) * spacing_.x) / 2 + cell_.x / 2; };
    // Also the index of the short row; when the cells fill their rows exactly, no row has this
    // index.
    const int fullRows = count / columns_;
    const float x0 = rowStart(std::min(columns_, count));
    for (int i = 0; i < count; ++i) {
        const int col = i % columns_;
        const int row = i / columns_;
        const bool shortRow = centreShortRow_ && row == fullRows;
        // Starts from the present position to keep the cell's z.
        Vec3 p = cells[static_cast<size_t>(i)]->localPosition();
        p.x = (shortRow ? rowStart(count - fullRows * columns_) : x0) + col * pitch;
        p.y = -paddingTop_ - cell_.y / 2 - row * (cell_.y + spacing_.y);
        GameObject& cell = *cells[static_cast<size_t>(i)];
        // Only a cell placed by the previous pass glides; a new one appears at its place.
        if (glideOnReflow && std::find(before.begin(), before.end(), &cell) != before.end()) {
            // Read before the move, so that the slide starts where the cell was last seen.
            const Vec3 drawn = drawnPosition(cell);
            cell.setLocalPosition(p);
            slideFrom(cell, drawn);
        } else {
            cell.setLocalPosition(p);
        }
    }
}

void AudioSource::Play() { Hooks::emit({HookKind::Sound, clip, gameObject().position()}); }
void ParticleEffect::Play() {
    if (ReducedMotion::on()) return;  // no confetti with motion reduced
    Hooks::emit({HookKind::Particles, effect, gameObject().position()});
}
void Animator::Play(const std::string& state) {
    state_ = state;
    Hooks::emit({HookKind::AnimPlay, state, gameObject().position()});
}
void Animator::SetTrigger(const std::string& trigger) {
    Hooks::emit({HookKind::AnimTrigger, trigger, gameObject().position()});
}

namespace {
// Parents come before their children, and an inactive object hides its whole subtree.
void visitOrdered(GameObject& o, const std::function<void(GameObject&)>& visit) {
    if (!o.activeSelf()) return;
    visit(o);
    const auto& kids = o.children();
    if (kids.empty()) return;
    // Most sibling lists are already in depth order; sort only when they are not.
    bool ordered = true;
    for (size_t i = 1; i < kids.size() && ordered; ++i)
        ordered = kids[i - 1]->localPosition().z <= kids[i]->localPosition().z;
    if (ordered) {
        for (const auto& k : kids) visitOrdered(*k, visit);
        return;
    }
    std::vector<GameObject*> sorted;
    for (const auto& k : kids) sorted.push_back(k.get());
    // Stable, so siblings of equal depth keep their list order, as they do without sorting.
    std::stable_sort(sorted.begin(), sorted.end(), [](GameObject* a, GameObject* b) {
        return a->localPosition().z < b->localPosition().z;
    });
    for (GameObject* k : sorted) visitOrdered(*k, visit);
}
}  // namespace

void forEachInDrawOrder(Scene& scene, const std::function<void(GameObject&)>& visit) {
    for (const auto& k : scene.root().children()) visitOrdered(*k, visit);
}

// The topmost object decides: a blocking image or a disabled button there gives null, even with a
// live button beneath.
Button* hitTest(Scene& scene, Vec2 point) {
    GameObject* top = objectAt(scene, point);
    if (!top) return nullptr;
    auto* button = top->get<Button>();
    return button && button->interactable ? button : nullptr;
}

GameObject* objectAt(Scene& scene, Vec2 point) {
    GameObject* top = nullptr;
    forEachInDrawOrder(scene, [&](GameObject& o) {
        auto* button = o.get<Button>();
        auto* image = o.get<Image>();
        if (!button && !(image && image->blocksClicks)) return;
        const Vec3 p = o.position();
        const float k = o.drawnScale();
        // The size is centred on the position and edges count: 100 wide at scale 0.5 reaches 25 to
        // either side. Later hits replace earlier ones.
        if (std::abs(point.x - p.x) <= o.size.x * k / 2 && std::abs(point.y - p.y) <= o.size.y * k / 2)
            top = &o;
    });
    return top;
}

}  // namespace platform

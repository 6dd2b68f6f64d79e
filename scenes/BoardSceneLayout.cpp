#include "scenes/BoardSceneLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/ClosingRow.h"
#include "platform/widgets.h"
#include "scenes/Art.h"

namespace bowlful {

using platform::GameObject;
using platform::Vec2;
using platform::Vec3;

namespace {

// The wide screen's measures, in canvas points.
constexpr float kSideColumn = 420;          // each bar's column, from the window's edge
constexpr float kWideMargin = 50;           // round the bowls, and above the columns
constexpr float kNoticeStrip = 170;         // over the banner, under the bowls: the dead-end notice
constexpr Vec2 kWideBowlSpacing{70, 70};    // between bowls (horizontal, vertical)
// The left column from the top: the level label, the coin balance, then the bar's buttons in
// rows of three, in their reading order on the phone.
constexpr float kLabelHeight = 90, kCoinsHeight = 84, kColumnGap = 30;
constexpr int kTopBarButtonsPerRow = 3;
constexpr Vec2 kTopBarButtonPitch{120, 150};  // the symbols switch's caption hangs in the row gap
// The right column: the bottom bar's row stood on end, its buttons 170 points apart.
constexpr float kRowToColumn = 0.85f;
constexpr float kBottomBarButtonHeight = 150, kBottomBarPortraitPitch = 200;

constexpr Vec2 kPortrait{kCanvasWidth, kCanvasHeight};

float leftColumnHeight(int topBarButtons) {
    const int rows = (topBarButtons + kTopBarButtonsPerRow - 1) / kTopBarButtonsPerRow;
    return kLabelHeight + kColumnGap + kCoinsHeight + kColumnGap + rows * kTopBarButtonPitch.y;
}

float rightColumnHeight(int bottomBarButtons) {
    return std::max(0, bottomBarButtons - 1) * kBottomBarPortraitPitch * kRowToColumn + kBottomBarButtonHeight;
}

float gridHeight(int rows) { return rows * kCell.y + (rows - 1) * kWideBowlSpacing.y; }

bool buttonChild(const GameObject& o) { return o.get<platform::Button>() != nullptr; }

int buttonsUnder(const GameObject& bar) {
    int n = 0;
    for (const auto& c : bar.children()) n += buttonChild(*c);
    return n;
}

// A panel over the whole canvas (shown or not), laid out for the phone column.
bool panelOverCanvas(const GameObject& o) {
    const auto* img = o.get<platform::Image>();
    return img && img->blocksClicks && o.size.x >= kCanvasWidth && o.size.y >= kCanvasHeight;
}

// Narrower than this, the phone column grows taller: the top bar stays at the top of the screen.
constexpr float kTallAspect = kCanvasWidth / kCanvasHeight;

}  // namespace

WideGrid planWideGrid(float aspect, int bowls, int topBarButtons, int bottomBarButtons) {
    const float columns = std::max(leftColumnHeight(topBarButtons), rightColumnHeight(bottomBarButtons));
    const float sides = kBannerHeight + columns + 2 * kWideMargin;
    WideGrid best{{0, std::numeric_limits<float>::max()}, 1};
    for (int rows = 1; rows <= std::max(1, bowls); ++rows) {
        const int perRow = (std::max(1, bowls) + rows - 1) / rows;
        const float gridWidth = perRow * kCell.x + (perRow - 1) * kWideBowlSpacing.x;
        const float height = std::max(sides, kBannerHeight + kNoticeStrip + gridHeight(rows) + kWideMargin);
        const float width = gridWidth + 2 * (kSideColumn + kWideMargin);
        const float canvasHeight = std::max(height, width / aspect);
        if (canvasHeight < best.canvas.y) best = {{canvasHeight * aspect, canvasHeight}, rows};
    }
    return best;
}

void BoardSceneLayout::Awake() {
    const auto keep = [this](GameObject* o) {
        if (o) portrait_.push_back({o, o->localPosition(), o->size});
    };
    for (GameObject* o : {canvas, background, levelLabel, bottomBar, grid, deadEnd}) keep(o);
    for (GameObject* bar : {topBar, bottomBar})
        if (bar)
            for (const auto& c : bar->children()) keep(c.get());
    laidOut_ = kPortrait;
    // Built for portrait: only a wide screen moves anything.
    if (const Vec2 size = wanted(); size != kPortrait) layOut(size);
}

void BoardSceneLayout::Update() {
    const Vec2 size = wanted();
    if (size != laidOut_) layOut(size);
    else if (wide_) relayGrid();  // the extra bowl came, or the board set its own grid
    fitPanels();  // a panel built since
}

bool BoardSceneLayout::busy() const { return wanted() != laidOut_; }

Vec2 BoardSceneLayout::wanted() const {
    const Vec2 out = platform::outputSize();
    if (out.x <= 0 || out.y <= 0 || !canvas || !grid) return kPortrait;
    const float aspect = out.x / out.y;
    if (aspect < kTallAspect) return {kCanvasWidth, std::round(kCanvasWidth / aspect)};
    if (aspect <= kWideAspect) return kPortrait;
    // Room for the extra bowl from the start, so the screen keeps its scale when it comes.
    return planWideGrid(out.x / out.y, grid->childCount(), topBar ? buttonsUnder(*topBar) : 0,
                        bottomBar ? buttonsUnder(*bottomBar) : 0)
        .canvas;
}

void BoardSceneLayout::layOut(Vec2 canvasSize) {
    // The hint's glows stand on bowls: they move with them.
    std::vector<std::pair<GameObject*, GameObject*>> marked;
    for (GameObject* mark : hintMarks) {
        if (!mark || !mark->activeSelf()) continue;
        for (const auto& slot : grid->children()) {
            const Vec3 a = mark->position(), b = slot->position();
            if (slot->activeSelf() && std::fabs(a.x - b.x) < 0.5f && std::fabs(a.y - b.y) < 0.5f) marked.push_back({mark, slot.get()});
        }
    }
    laidOut_ = canvasSize;
    gameObject().scene().setCanvasSize(canvasSize);
    if (canvasSize.x > kCanvasWidth) {
        layOutWide(canvasSize);
    } else {
        layOutPortrait();
        if (canvasSize.y > kCanvasHeight) layOutTall(canvasSize);
    }
    fitPanels();
    if (!marked.empty()) {
        if (auto* layout = grid->get<platform::GridLayout>()) layout->apply();
        for (auto [mark, slot] : marked) {
            const Vec3 at = slot->position();
            mark->setPosition({at.x, at.y, 0});
        }
    }
}

void BoardSceneLayout::layOutPortrait() {
    wide_ = false;
    for (const Placed& p : portrait_) {
        p.object->setLocalPosition(p.local);
        p.object->size = p.size;
    }
    auto* layout = grid->get<platform::GridLayout>();
    if (!layout || !data) return;
    layout->setColumnCount(data->columns);
    layout->setSpacing(data->spacing);
    layout->setPaddingTop(data->paddingTop);
    // The board's own grid for its extra bowl, when that is out.
    if (const GameObject* extra = grid->find("Bowl0"); board && extra && extra->activeSelf()) board->applyExtraBowlLayout();
}

void BoardSceneLayout::layOutTall(Vec2 size) {
    // The phone column with the spare height in the middle: the top bar (and the level's name)
    // at the top of the screen, the bowls centred between it and the bottom bar.
    const float extra = size.y - kCanvasHeight;
    canvas->size = size;
    if (background) {
        background->setPosition({size.x / 2, size.y / 2, 0});
        background->size = size;
    }
    const auto raise = [](GameObject* o, float by) {
        if (!o) return;
        const Vec3 at = o->localPosition();
        o->setLocalPosition({at.x, at.y + by, at.z});
    };
    raise(levelLabel, extra);
    raise(topBar, extra);
    raise(grid, extra / 2);
}

namespace {

// The rectangle everything under `panel` covers, shown or not (so it does not change while the
// panel is open), in the panel's own points from its centre.
struct Extent {
    float left = 0, right = 0, bottom = 0, top = 0;
};
void extendBy(const GameObject& o, Vec3 at, Extent& e) {
    // A card whose foot row comes and goes counts at its full height: the panel keeps its place
    // and size with the row or without.
    const auto* closing = o.get<ClosingRow>();
    const float foot = closing && !closing->open() ? closing->height : 0;
    e.left = std::min(e.left, at.x - o.size.x / 2);
    e.right = std::max(e.right, at.x + o.size.x / 2);
    e.bottom = std::min(e.bottom, at.y - o.size.y / 2 - foot);
    e.top = std::max(e.top, at.y + o.size.y / 2);
    for (const auto& c : o.children()) {
        if (panelOverCanvas(*c)) continue;  // a panel in a panel covers the screen anyway
        const Vec3 local = c->localPosition();
        extendBy(*c, {at.x + local.x, at.y + local.y, 0}, e);
    }
}
Extent contentOf(const GameObject& panel) {
    Extent e;
    bool first = true;
    for (const auto& c : panel.children()) {
        if (panelOverCanvas(*c)) continue;
        const Vec3 at = c->localPosition();
        if (first) e = {at.x, at.x, at.y, at.y};
        first = false;
        extendBy(*c, at, e);
    }
    return e;
}

// Round a panel's contents in the wide layout, in canvas points.
constexpr float kPanelMargin = 40;

// A panel opened inside another (a draw's card in the shop) dims the whole screen too, however
// the outer one is fitted.
void coverScreen(const GameObject& o, Vec2 screen) {
    for (const auto& c : o.children()) {
        if (panelOverCanvas(*c)) {
            const Vec3 at = c->position();
            const float k = c->drawnScale();
            const Vec2 covers{std::max(2 * std::max(at.x, screen.x - at.x) / k, kCanvasWidth),
                              std::max(2 * std::max(at.y, screen.y - at.y) / k, kCanvasHeight)};
            if (std::fabs(c->size.x - covers.x) > 0.01f || std::fabs(c->size.y - covers.y) > 0.01f) c->size = covers;
        }
        coverScreen(*c, screen);
    }
}

}  // namespace

void BoardSceneLayout::fitPanels() {
    // Every panel dims the whole screen. On the phone column it stands as built; on a tall
    // phone as built too, on the bottom edge, so its card meets the bottom bar as on the phone
    // (the spare height is above it); in the wide layout what it holds (made for the phone
    // column) is drawn as large as fits over the banner, never smaller than on a phone of the
    // window's height, so its words read at least as large as there.
    const Vec2 size = laidOut_;
    const bool portrait = size == kPortrait;
    for (const auto& c : canvas->children()) {
        GameObject& panel = *c;
        if (!panelOverCanvas(panel)) continue;
        float scale = 1;
        Vec3 at{kCanvasWidth / 2, kCanvasHeight / 2, panel.localPosition().z};
        if (wide_) {
            const Extent e = contentOf(panel);
            const float w = e.right - e.left, h = e.top - e.bottom;
            const float roomY = size.y - kBannerHeight - 2 * kPanelMargin, roomX = size.x - 2 * kPanelMargin;
            // No larger than the board's own points: a small card does not fill a big screen.
            const float fit = std::min({roomY / std::max(h, 1.0f), roomX / std::max(w, 1.0f), 1.0f});
            const float column = size.y / kCanvasHeight;
            if (fit > column) {
                // The contents' middle in the middle of the room over the banner.
                scale = fit;
                at.x = size.x / 2 - scale * (e.left + e.right) / 2;
                at.y = (kBannerHeight + size.y) / 2 - scale * (e.bottom + e.top) / 2;
            } else {
                scale = column;  // the phone column at the screen's height, as a phone shows it
                at = {size.x / 2, size.y / 2, at.z};
            }
        }
        const Vec3 now = panel.localPosition();
        if (now.x != at.x || now.y != at.y) panel.setLocalPosition(at);
        // It still covers the whole canvas and is never smaller than the phone column.
        const Vec2 covers = portrait ? kPortrait
                                     : Vec2{std::max(size.x + 2 * std::fabs(at.x - size.x / 2), kCanvasWidth),
                                            std::max(size.y + 2 * std::fabs(at.y - size.y / 2), kCanvasHeight)};
        if (panel.size != covers) panel.size = covers;
        panel.setContentScale(scale);
        coverScreen(panel, size);
    }
}

void BoardSceneLayout::layOutWide(Vec2 size) {
    wide_ = true;
    canvas->size = size;  // what a note by a button is kept inside
    if (background) {
        background->setPosition({size.x / 2, size.y / 2, 0});
        background->size = size;
    }
    const float left = kSideColumn / 2, right = size.x - kSideColumn / 2;
    const float top = size.y - kWideMargin;
    if (levelLabel) levelLabel->setPosition({left, top - kLabelHeight / 2, 0});
    float y = top - kLabelHeight - kColumnGap;
    if (topBar) {
        if (GameObject* coins = topBar->find("Coins")) coins->setPosition({left, y - kCoinsHeight / 2, 0});
        y -= kCoinsHeight + kColumnGap + kTopBarButtonPitch.y / 2;
        // The buttons in the order the phone's rows read: the upper row first, each from the left.
        std::vector<const Placed*> buttons;
        for (const Placed& p : portrait_)
            if (p.object->parent() == topBar && buttonChild(*p.object)) buttons.push_back(&p);
        std::stable_sort(buttons.begin(), buttons.end(), [](const Placed* a, const Placed* b) {
            return a->local.y != b->local.y ? a->local.y > b->local.y : a->local.x < b->local.x;
        });
        for (size_t i = 0; i < buttons.size(); ++i) {
            const int row = static_cast<int>(i) / kTopBarButtonsPerRow, column = static_cast<int>(i) % kTopBarButtonsPerRow;
            buttons[i]->object->setPosition(
                {left + (column - 1) * kTopBarButtonPitch.x, y - row * kTopBarButtonPitch.y, 0});
        }
    }
    if (bottomBar) {
        bottomBar->setPosition({right, (kBannerHeight + size.y) / 2, 0});
        for (const Placed& p : portrait_)
            if (p.object->parent() == bottomBar) p.object->setLocalPosition({p.local.y, -p.local.x * kRowToColumn, p.local.z});
    }
    if (deadEnd) deadEnd->setPosition({size.x / 2, kBannerHeight + kNoticeStrip / 2, 0});
    relayGrid();
}

void BoardSceneLayout::relayGrid() {
    auto* layout = grid->get<platform::GridLayout>();
    if (!layout) return;
    const Vec2 out = platform::outputSize();
    const WideGrid plan = planWideGrid(out.x / out.y, grid->childCount(), topBar ? buttonsUnder(*topBar) : 0,
                                       bottomBar ? buttonsUnder(*bottomBar) : 0);
    int shown = 0;
    for (const auto& c : grid->children()) shown += c->activeSelf();
    const int rows = std::min(plan.rows, std::max(1, shown));
    const int columns = (std::max(1, shown) + rows - 1) / rows;
    if (layout->columnCount() != columns) layout->setColumnCount(columns);
    if (layout->spacing() != kWideBowlSpacing) layout->setSpacing(kWideBowlSpacing);
    if (layout->paddingTop() != 0) layout->setPaddingTop(0);
    const float bottom = kBannerHeight + kNoticeStrip, top = laidOut_.y - kWideMargin;
    const Vec3 at{laidOut_.x / 2, (bottom + top) / 2 + gridHeight(rows) / 2, 0};
    const Vec3 now = grid->position();
    if (now.x != at.x || now.y != at.y) grid->setPosition(at);
    grid->size = {laidOut_.x - 2 * kSideColumn, gridHeight(rows)};
}

}  // namespace bowlful

#include "scenes/BoardScene.h"

#include <algorithm>
#include <stdexcept>

#include "board/BallSymbols.h"
#include "board/ChildSlots.h"
#include "board/EarlyBoards.h"
#include "board/HintPrice.h"
#include "board/FirstMoveHand.h"
#include "core/Tuning.h"
#include "common/ClosingRow.h"
#include "platform/focus.h"
#include "platform/physics.h"
#include "platform/resources.h"
#include "profile/Game.h"
#include "profile/Keys.h"
#include "profile/LevelRouting.h"
#include "scenes/BoardSceneLayout.h"
#include "scenes/DailyPanel.h"
#include "scenes/Panels.h"
#include "scenes/Skins.h"
#include "scenes/Ui.h"

namespace bowlful {

using platform::GameObject;
using platform::Scene;
using platform::Vec2;
using namespace ui;

namespace {

[[noreturn]] void bad(const BoardProfile& p, const std::string& what) {
    throw std::invalid_argument("scene \"" + p.scene + "\": " + what);
}

// The completion card's rows of buttons: NEXT and retry, and under them the gift's row, which
// comes and goes at the card's foot (never where NEXT is: a tap for NEXT never starts a video).
constexpr float kButtonsY = -220, kGiftRowHeight = 140, kGiftRowY = kButtonsY - kGiftRowHeight;

// How much larger than its button a way-out glow is, in canvas points.
constexpr float kWayOutRim = 36;

std::string named(platform::ChildSlot slot) { return std::string(slot.name); }

// How many balls the deal puts into bowl k.
int ballsInBowl(const BoardProfile& p, const BoardSceneData& d, int k) {
    if (p.fillSequence.empty()) return k >= 1 && k <= d.Rmax ? 4 : 0;
    int n = 0;
    for (auto [bowl, layer] : p.fillSequence) n += bowl == k;
    return n;
}

// A bowl slot: lift anchor, picture, walls, and its balls stacked from the floor.
GameObject& buildSlot(const BoardProfile& p, Scene& scene, GameObject& grid, int bowl, int balls) {
    GameObject& slot = node(scene, grid, "Bowl" + std::to_string(bowl), {}, kCell);
    slot.add<platform::Button>();
    const float wall = 8, inner = 2 * kBallRadius + 8, height = kBowlInnerHeight;
    const float mid = kBowlFloorY + height / 2;
    slot.add<platform::StaticWalls>(std::vector<platform::StaticWalls::Box>{
        {{0, kBowlFloorY - wall / 2}, {inner + 2 * wall, wall}},
        {{-(inner + wall) / 2, mid}, {wall, height + wall}},
        {{(inner + wall) / 2, mid}, {wall, height + wall}},
    });
    node(scene, slot, named(slots::kBowlAnchor), {0, kAnchorY});
    image(scene, slot, named(slots::kBowlPicture), "bowl3", {0, mid - wall / 2}, {inner + 2 * wall + 4, height + wall + 6});
    for (int i = 0; i < balls; ++i) {
        GameObject& ball = node(scene, slot, "Ball", {0, kBowlFloorY + kBallRadius + i * 2 * kBallRadius + 0.5f},
                                {2 * kBallRadius, 2 * kBallRadius});
        ball.add<platform::Image>();
        ball.add<platform::Rigidbody>(kBallRadius).setKinematic(false);
    }
    for (platform::ChildSlot child : {slots::kBowlAnchor, slots::kBowlPicture}) checkChildSlot(p.scene, slot, child);
    return slot;
}

GameObject& roundButton(Scene& scene, GameObject& parent, std::string name, Icon which, Vec2 at, float size = 120) {
    GameObject& b = button(scene, parent, std::move(name), "button.round", at, {size, size});
    icon(scene, b, "Icon", which, {0, 0}, {size * 0.62f, size * 0.62f});
    return b;
}

}  // namespace

void checkChildSlot(const std::string& sceneName, const GameObject& parent, platform::ChildSlot slot) {
    if (parent.childIs(slot)) return;
    std::string path = parent.name();
    for (const GameObject* up = parent.parent(); up && up->parent(); up = up->parent()) path = up->name() + "/" + path;
    const GameObject* found = parent.child(slot.index);
    throw std::invalid_argument("scene \"" + sceneName + "\": child " + std::to_string(slot.index) + " of \"" + path +
                                "\" is " + (found ? "\"" + found->name() + "\"" : std::string("missing")) +
                                ", not its \"" + named(slot) + "\"");
}

void checkSceneData(const BoardProfile& p, const BoardSceneData& d) {
    if (d.Rmax < 1 || d.Rmax > p.maxRmax())
        bad(p, "Rmax " + std::to_string(d.Rmax) + " is outside 1.." + std::to_string(p.maxRmax()));
    if (p.boardRmax && d.Rmax != *p.boardRmax)
        bad(p, "Rmax " + std::to_string(d.Rmax) + " differs from the board's own " + std::to_string(*p.boardRmax));
    if (p.scene == "Level6" && d.Rmax != 4) bad(p, "Rmax " + std::to_string(d.Rmax) + " must be 4");
    if (d.columns < 1) bad(p, "column count " + std::to_string(d.columns) + " is below 1");
    const auto sheet = platform::Resources::loadAll(keys::kStrBallDefault);
    if (static_cast<int>(sheet.size()) < d.Rmax + 1)
        bad(p, "ball sheet \"A\" holds " + std::to_string(sheet.size()) + " objects, fewer than Rmax + 1");
    int balls = 0;
    for (int k = 0; k <= p.N; ++k) {
        const int n = ballsInBowl(p, d, k);
        if (n > 4) bad(p, "bowl " + std::to_string(k) + " would hold " + std::to_string(n) + " balls");
        balls += n;
    }
    if (balls != 4 * d.Rmax) bad(p, std::to_string(balls) + " balls for " + std::to_string(d.Rmax) + " colours");
}

namespace {

// --- the steps of a board scene, in the order the scene's objects are made (which is the
// order they are drawn in, and the order of the children the board reaches by place) ---

// The canvas and its background, the scene's backdrop (a background skin or theme).
GameObject& buildCanvas(Scene& scene, BoardUi& ui) {
    scene.setCanvasSize({kCanvasWidth, kCanvasHeight});
    GameObject& canvas = node(scene, scene.root(), "Canvas", {0, 0}, {kCanvasWidth, kCanvasHeight});
    GameObject& back = image(scene, canvas, "Background", keys::kIsThemeDefault, {kCanvasWidth / 2, kCanvasHeight / 2},
                             {kCanvasWidth, kCanvasHeight});
    ui.backGroung = back.get<platform::Image>();
    return canvas;
}

// The board controller; its child 0 is the level label, between the three switches on its
// left and the coin balance on its right. The board writes the label as it starts: its
// level, or the day of a daily puzzle.
Board& buildBoard(Scene& scene, GameObject& canvas, const BoardSceneRow& row) {
    GameObject& boardObject = node(scene, canvas, "Board", {kCanvasWidth / 2, 1790});
    text(scene, boardObject, "LevelLabel", "", {20, 0}, {360, 90}, 64);
    return boardObject.adopt(row.make());
}

// The hint's glows and the grid of bowls: "Bowl1" .. "BowlN", then the hidden extra bowl
// "Bowl0". The bowls sit in the middle of the play area, between the button row and the
// bottom bar.
void buildGrid(Scene& scene, GameObject& canvas, const BoardSceneRow& row, BoardUi& ui) {
    const BoardProfile& p = row.profile;
    const BoardSceneData& d = row.data;
    const int rows = (p.N + d.columns - 1) / d.columns;
    const float height = rows * kCell.y + (rows - 1) * d.spacing.y;
    // The hint's glows, behind the bowls (built before the grid, so drawn first): gold round the
    // bowl to lift from, green round the bowl to drop on. The board puts them on the slots.
    const float bowlHeight = kBowlInnerHeight;
    GameObject& hintFrom = node(scene, canvas, "HintFrom", {0, 0});
    image(scene, hintFrom, "Glow", "hint.from", {0, kBowlFloorY + bowlHeight / 2}, {kCell.x + 34, bowlHeight + 44});
    GameObject& hintTo = node(scene, canvas, "HintTo", {0, 0});
    image(scene, hintTo, "Glow", "hint.to", {0, kBowlFloorY + bowlHeight / 2}, {kCell.x + 34, bowlHeight + 44});
    hintFrom.SetActive(false);
    hintTo.SetActive(false);
    GameObject& grid = node(scene, canvas, "Scrollview", {kCanvasWidth / 2, kPlayAreaCentreY + height / 2}, {kCanvasWidth, height});
    auto& layout = grid.add<platform::GridLayout>();
    layout.setCellSize(kCell);
    layout.setColumnCount(d.columns);
    layout.setSpacing(d.spacing);
    layout.setPaddingTop(d.paddingTop);
    // A short row sits in the middle under the full one, and when the extra bowl re-flows the
    // grid the bowls the player was watching travel to their new places rather than jump.
    layout.setCentreShortRow(true);
    layout.glideOnReflow = true;
    grid.add<platform::FocusGroup>();  // Tab walks the bowls together, between the two bars
    for (int k = 1; k <= p.N; ++k) buildSlot(p, scene, grid, k, ballsInBowl(p, d, k));
    buildSlot(p, scene, grid, 0, 0).SetActive(false);
    ui.HintFrom = &hintFrom;
    ui.HintTo = &hintTo;
    ui.Scrollview = &grid;
}

// The top bar: the switches and the coin balance.
GameObject& buildTopBar(Scene& scene, GameObject& canvas, Board& board, BoardUi& ui) {
    const std::string& sceneName = board.profile().scene;
    GameObject& topBar = node(scene, canvas, "TopBar", {kCanvasWidth / 2, 1650});
    topBar.add<platform::FocusGroup>();  // a row over the bowls, or the column left of them
    GameObject& sound = roundButton(scene, topBar, "Sound", Icon::Sound, {-460, 140}, 100);
    icon(scene, sound, named(slots::kSwitchOffMark), Icon::OffMark, {0, 0}, {80, 80}).SetActive(false);
    roundCaption(scene, sound, platform::english("SOUND"));
    GameObject& vibrate = roundButton(scene, topBar, "Vibrate", Icon::Vibrate, {-340, 140}, 100);
    icon(scene, vibrate, named(slots::kSwitchOffMark), Icon::OffMark, {0, 0}, {80, 80}).SetActive(false);
    roundCaption(scene, vibrate, platform::english("VIBRATION"));
    GameObject& symbols = roundButton(scene, topBar, "Symbols", Icon::Symbols, {-220, 140}, 100);
    icon(scene, symbols, named(slots::kSwitchOffMark), Icon::OffMark, {0, 0}, {80, 80}).SetActive(false);
    symbols.add<BallSymbols>().board = &board;
    roundCaption(scene, symbols, platform::english("SYMBOLS"));
    GameObject& coins = image(scene, topBar, "Coins", "panel.dark", {340, 140}, {260, 84});
    icon(scene, coins, "Icon", Icon::Coin, {-90, 0}, {64, 64});
    GameObject& coinsText = text(scene, coins, "Value", "0", {30, 0}, {170, 70}, 44);
    coins.add<platform::Animator>();  // "NoCoins" when a hint cannot be paid
    // The children the board reaches by place stand where it looks for them.
    for (GameObject* button : {&sound, &vibrate, &symbols}) checkChildSlot(sceneName, *button, slots::kSwitchOffMark);
    ui.btnSound = sound.get<platform::Button>();
    ui.btnVibrate = vibrate.get<platform::Button>();
    ui.CoinsText = coinsText.get<platform::Text>();
    ui.NoCoinsAnim = coins.get<platform::Animator>();
    return topBar;
}

// The bottom bar: undo, extra bowl, coin bonus, hint, restart, with the glows behind the ways
// out of a lost position.
GameObject& buildBottomBar(Scene& scene, GameObject& canvas, Board& board, BoardUi& ui) {
    const std::string& sceneName = board.profile().scene;
    GameObject& bottom = node(scene, canvas, "BottomBar", {kCanvasWidth / 2, kBottomBarY});
    bottom.add<platform::FocusGroup>();  // a row under the bowls, or the column right of them
    // The ways out of a lost position glow behind their buttons (built first, so drawn under
    // them): undo, the extra bowl, retry. The board shows them with its notice.
    const auto wayOut = [&](std::string name, float x) {
        GameObject& glow = image(scene, bottom, std::move(name), "hint.from", {x, 0}, {170 + kWayOutRim, 150 + kWayOutRim});
        glow.SetActive(false);
        return &glow;
    };
    ui.WayOutUndo = wayOut("WayOutUndo", -400);
    ui.WayOutBowl = wayOut("WayOutBowl", -200);
    ui.WayOutRetry = wayOut("WayOutRetry", 400);
    GameObject& undo = button(scene, bottom, "Undo", "button.blue", {-400, 0}, {170, 150});
    icon(scene, undo, "Icon", Icon::Undo, {0, 10}, {80, 80});
    text(scene, undo, named(slots::kUndoCount), std::to_string(tuning::kUndoBudget), {52, 46}, {50, 50}, 34);
    text(scene, undo, "Caption", "UNDO", {0, -52}, {160, 40}, 28);
    // Once undos run out, the ad badge takes the count's corner (the count reads 0 then).
    icon(scene, undo, named(slots::kUndoAdMark), Icon::AdBadge, {58, 48}, {60, 60}).SetActive(false);
    GameObject& add = button(scene, bottom, "AddBowl", "button.green", {-200, 0}, {170, 150});
    add.get<platform::Button>()->disabledTint = kDimmedButton;  // the extra bowl granted
    icon(scene, add, "Icon", Icon::PlusBowl, {0, 10}, {80, 80});
    icon(scene, add, named(slots::kAddBowlBadge), Icon::AdBadge, {62, 48}, {56, 56}).SetActive(false);
    text(scene, add, "Caption", "BOWL", {0, -52}, {160, 40}, 28);
    // Its ad badge and its shine hide while the bonus rests; the coin and "+200" stay, dimmed,
    // so the player sees the bonus waiting rather than gone.
    GameObject& bonus = button(scene, bottom, "AddCoins", "button", {0, 0}, {170, 150});
    bonus.get<platform::Button>()->disabledTint = kDimmedButton;
    icon(scene, bonus, "Icon", Icon::Coin, {0, 10}, {76, 76});
    icon(scene, bonus, named(slots::kAddCoinsBadge), Icon::AdBadge, {62, 48}, {56, 56});
    text(scene, bonus, "Amount", "+" + std::to_string(tuning::kCoinBonus), {0, -52}, {160, 40}, 30);
    text(scene, bonus, "Rest", "", {0, 10}, {10, 10}, 10);
    icon(scene, bonus, named(slots::kAddCoinsShine), Icon::Star, {-50, 42}, {30, 30}, {255, 255, 255, 200});
    GameObject& hint = button(scene, bottom, "Hint", "button.green", {200, 0}, {170, 150});
    icon(scene, hint, "Icon", Icon::Bulb, {0, 10}, {80, 80});
    text(scene, hint, "Caption", "HINT", {0, -52}, {160, 40}, 28);
    auto& hintPrice = hint.add<HintPrice>();
    hintPrice.board = &board;
    hintPrice.label = text(scene, hint, "Price", std::to_string(tuning::kHintPrice), {46, 46}, {76, 50}, 30).get<platform::Text>();
    GameObject& restart = button(scene, bottom, "Restart", "button.blue", {400, 0}, {170, 150});
    icon(scene, restart, "Icon", Icon::Restart, {0, 10}, {80, 80});
    text(scene, restart, "Caption", "RETRY", {0, -52}, {160, 40}, 28);
    restart.get<platform::Button>()->addListener([&board] { board.ReloadLevel(); });
    // The children the board reaches by place stand where it looks for them.
    for (platform::ChildSlot child : {slots::kUndoCount, slots::kUndoAdMark}) checkChildSlot(sceneName, undo, child);
    checkChildSlot(sceneName, add, slots::kAddBowlBadge);
    for (platform::ChildSlot child : {slots::kAddCoinsBadge, slots::kAddCoinsShine}) checkChildSlot(sceneName, bonus, child);
    ui.btnUndo = undo.get<platform::Button>();
    ui.addBowl = add.get<platform::Button>();
    ui.addCoins = bonus.get<platform::Button>();
    ui.btnHint = hint.get<platform::Button>();
    return bottom;
}

// Over the board: the hand that shows a first move (on the boards that teach it) and the
// notice of a position that cannot be won.
void buildNotices(Scene& scene, GameObject& canvas, Board& board, const BoardSceneData& d, BoardUi& ui) {
    if (d.teachesFirstMove) {
        GameObject& hand = node(scene, canvas, "FirstMoveHand", {0, 0});
        hand.add<FirstMoveHand>().board = &board;
        icon(scene, hand, "Picture", Icon::Hand, {12, 70}, {150, 150}).SetActive(false);
    }
    // A box of its own between the bottom bar and the bowls, so it reads as a message and not
    // as part of the board.
    GameObject& deadEnd = image(scene, canvas, "DeadEnd", "card.dark", {kCanvasWidth / 2, kBottomBarY + 170}, {1000, 150});
    GameObject& deadEndText = text(scene, deadEnd, "Text", "", {0, 0}, {940, 130}, 44);
    deadEnd.SetActive(false);
    ui.DeadEndPanel = &deadEnd;
    ui.DeadEndText = deadEndText.get<platform::Text>();
}

// Celebration effects (entries 1 to 4 are used) and sounds.
void buildEffects(Scene& scene, GameObject& canvas, BoardUi& ui) {
    GameObject& effects = node(scene, canvas, "Effects", {0, 0});
    for (int i = 0; i < 5; ++i) {
        GameObject& e = node(scene, effects, "Confetti" + std::to_string(i), {0, 0}, {200, 200});
        e.add<platform::ParticleEffect>().effect = "celebrate" + std::to_string(i);
        ui.Ps.push_back(e.get<platform::ParticleEffect>());
    }
    const auto sound = [&](std::string name, std::string clip) {
        auto& source = node(scene, canvas, std::move(name), {0, 0}).add<platform::AudioSource>();
        source.clip = std::move(clip);
        return &source;
    };
    ui.FxClick = sound("FxClick", "click");
    ui.FxSuccess = sound("FxSuccess", "success");
    ui.FxRefuse = sound("FxRefuse", "refuse");
}

// After a daily win, the card's Share, right of the star (where a level's "New best" stands:
// a daily win never has one). The lines of how the day went stay between the moves and the gift
// meter.
void buildShareButton(Scene& scene, GameObject& card, Board& board, BoardUi& ui) {
    GameObject& share = button(scene, card, "ShareButton", "button.green", {245, 200}, {290, 96});
    text(scene, share, "Caption", "SHARE", {0, 0}, {256, 70}, 36);
    share.get<platform::Button>()->addListener([&board] { board.ShareDailyWin(); });
    share.SetActive(false);  // the board shows it with a daily win
    ui.btnShare = share.get<platform::Button>();
}

// The completion panel: reward, gift meter, next and retry, and Share after a daily win.
void buildCompletionCard(Scene& scene, GameObject& canvas, Board& board, BoardUi& ui) {
    GameObject& panel = image(scene, canvas, "PanelLevelCompleted", "panel.dark", {kCanvasWidth / 2, kCanvasHeight / 2},
                              {kCanvasWidth, kCanvasHeight});
    panel.get<platform::Image>()->blocksClicks = true;
    GameObject& card = image(scene, panel, "Card", "panel", {0, 60}, {820, 900});
    GameObject& anim = text(scene, card, "Title", "LEVEL COMPLETE!", {0, 360}, {760, 110}, 70, kInk);
    anim.add<platform::Animator>();
    anim.SetActive(false);
    icon(scene, card, "Star", Icon::Star, {0, 200}, {170, 170}, {255, 193, 7, 255});
    icon(scene, card, "CoinIcon", Icon::Coin, {-70, 40}, {90, 90});
    GameObject& reward = text(scene, card, "PanelCoins", "0", {50, 40}, {200, 100}, 72, kInk);
    image(scene, card, "GiftBack", "meter.back", {-40, -100}, {560, 56});
    GameObject& gift = image(scene, card, "Gift", "meter.fill", {-40, -100}, {548, 44});
    gift.get<platform::Image>()->fillAmount = 0;
    icon(scene, card, "GiftIcon", Icon::Gift, {290, -100}, {90, 90});
    GameObject& percent = text(scene, card, "txtPru", "0%", {-40, -100}, {200, 50}, 34);
    GameObject& par = text(scene, card, "Par", "", {0, -30}, {700, 50}, 36, kInk);
    GameObject& giftButton = button(scene, card, "buttonGift", "button.green", {0, kGiftRowY}, {520, 110});
    icon(scene, giftButton, "Ad", Icon::AdBadge, {-200, 0}, {70, 70});
    text(scene, giftButton, "Caption", "", {30, 0}, {380, 80}, 48)
        .get<platform::Text>()
        ->say("GIFT  x{}", {std::to_string(tuning::kGiftMultiplier)});
    giftButton.SetActive(false);
    GameObject& next = button(scene, card, "NextButton", "button", {140, kButtonsY}, {300, 120});
    // The word's box ends a space short of the arrow, however long the word.
    text(scene, next, "Caption", "NEXT", {-40, 0}, {200, 80}, 54, kInk);
    icon(scene, next, "Icon", Icon::Next, {100, 0}, {60, 60}, kInk);
    next.get<platform::Button>()->addListener([&board] { board.NextLevel(); });
    GameObject& again = button(scene, card, "RestartButton", "button.blue", {-200, kButtonsY}, {200, 120});
    icon(scene, again, "Icon", Icon::Restart, {0, 0}, {70, 70});
    again.get<platform::Button>()->addListener([&board] { board.ReloadLevel(); });
    buildShareButton(scene, card, board, ui);
    platform::startFocusAt(panel, next);
    // Without a gift to claim, the card ends under NEXT.
    auto& closing = card.add<ClosingRow>();
    closing.row = &giftButton;
    closing.height = kGiftRowHeight;
    closing.follow();
    // Under the card after a daily win: how everyone did on that day.
    buildEveryoneView(scene, panel, {0, -445}, [&board] { return board.dailyDate(); }, false);
    panel.SetActive(false);
    ui.Panellevelcompleted = &panel;
    ui.levelcompleted = anim.get<platform::Animator>();
    ui.PanelCoins = reward.get<platform::Text>();
    ui.Gift = gift.get<platform::Image>();
    ui.txtPru = percent.get<platform::Text>();
    ui.ParText = par.get<platform::Text>();
    ui.buttonGift = giftButton.get<platform::Button>();
}

// The note a refused press leaves by its button ("Need 175 more coins").
ButtonNote& buildButtonNote(Scene& scene, GameObject& canvas, BoardUi& ui) {
    GameObject& noteBox = image(scene, canvas, "ButtonNote", "card.dark", {0, 0}, {780, kButtonNoteLineHeight});
    auto& note = noteBox.add<ButtonNote>();
    note.label = text(scene, noteBox, "Text", "", {0, 0}, {740, kButtonNoteLineHeight - 10}, 42).get<platform::Text>();
    // A lost position's hint note leaves its box and the glowing ways out in view.
    note.keepClear = {ui.WayOutUndo, ui.WayOutBowl, ui.WayOutRetry, ui.DeadEndPanel};
    noteBox.SetActive(false);
    ui.note = &note;
    return note;
}

// The scene's layout for the output's shape. After the board, so a frame's re-lay sees what
// the board did in it (the extra bowl).
void addSceneLayout(GameObject& canvas, GameObject& topBar, GameObject& bottomBar, Board& board, const BoardSceneData& d) {
    const BoardUi& ui = board.ui;
    auto& screen = canvas.add<BoardSceneLayout>();
    screen.canvas = &canvas;
    screen.background = &ui.backGroung->gameObject();
    screen.levelLabel = board.gameObject().child(0);
    screen.topBar = &topBar;
    screen.bottomBar = &bottomBar;
    screen.grid = ui.Scrollview;
    screen.deadEnd = ui.DeadEndPanel;
    screen.hintMarks = {ui.HintFrom, ui.HintTo};
    screen.board = &board;
    screen.data = &d;
}

}  // namespace

void buildBoardScene(Scene& scene, const BoardSceneRow& row) {
    checkSceneData(row.profile, row.data);
    scene.create("Game").add<Game>();  // the wallet, kept across loads
    BoardUi ui;
    GameObject& canvas = buildCanvas(scene, ui);
    Board& board = buildBoard(scene, canvas, row);
    buildGrid(scene, canvas, row, ui);
    GameObject& topBar = buildTopBar(scene, canvas, board, ui);
    GameObject& bottomBar = buildBottomBar(scene, canvas, board, ui);
    buildNotices(scene, canvas, board, row.data, ui);
    buildEffects(scene, canvas, ui);
    buildCompletionCard(scene, canvas, board, ui);
    ButtonNote& note = buildButtonNote(scene, canvas, ui);
    // The panels below reach the board's parts (the completion card), so it has them first.
    board.attach(std::move(ui), row.data.Rmax);
    buildPanels(scene, canvas, topBar, board, note);
    buildDailyPanel(scene, canvas, topBar);
    // Over everything, the open shop panel too.
    note.gameObject().setParent(&canvas);
    addSceneLayout(canvas, topBar, bottomBar, board, row.data);
}

void registerGameScenes(platform::Engine& engine) {
    registerSkins();
    for (const BoardSceneRow& r : boardScenes()) {
        checkSceneData(r.profile, r.data);
        engine.registerScene(r.profile.scene, [&r](Scene& scene) { buildBoardScene(scene, r); });
    }
}

DealShape dealShapeForLevel(int level) { return dealShapeForScene(sceneForLevel(level)); }

DealShape dealShapeForScene(const std::string& scene) {
    const BoardSceneRow* r = findBoardScene(scene);
    if (!r) throw std::invalid_argument("scene \"" + scene + "\": no board scene");
    return {r->data.Rmax, r->profile.nBow(), r->profile.fillSequence};  // the scene data's check holds Rmax to the board's own
}

Board* activeBoard(Scene& scene) {
    GameObject* o = scene.findPath("Canvas/Board");
    return o ? o->get<Board>() : nullptr;
}

}  // namespace bowlful

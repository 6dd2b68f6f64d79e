// The panels of every board scene besides the board itself:
//
//  - the top row under the level label: "Levels" (level menu) and "Rate" on the left,
//    "Balls" (the ball skin sheet) and "Shop" (the shop panel) on the right;
//  - "PanelLevels": the paged level menu;
//  - "PanelShop": the shop with three tabs. BALLS holds the priced ball shop (`Shop`) and the
//    ball draw (`ShopBall`), BOWLS the bowl draw (`ShopBowl`), THEMES the background draw
//    (`ShopBack`); each draw has its own draw panel with preview and confetti;
//  - "PanelStatistics": the statistics screen (scenes/StatisticsScreen.h), opened from the
//    level menu's chart button, and the completion card's "New best" and milestone notes;
//  - "PanelBalls": a sheet along the bottom with the priced ball skins again (`ShopBallnew`),
//    which stays open after a selection so the player sees the board's balls change above it;
//  - "PanelSettings": the settings (`Settings`, on the top row's gear), a row each for sound,
//    vibration, symbols, reduced motion and language, one that opens the sync section
//    ("PanelSync", scenes/SyncPanel.h), two for the save as a file ("Download my
//    save", "Add a save": the front end does them), and rows that open the statistics and
//    "PanelAbout": the game's version, what it is made with and where the licences are.
//
// Every panel covers the screen with a click-blocking backdrop and has a close button.

#include "scenes/Panels.h"

#include <algorithm>
#include <functional>

#include "board/Board.h"
#include "menus/LevelMenu.h"
#include "menus/PanelShop.h"
#include "menus/Rate.h"
#include "menus/Settings.h"
#include "platform/resources.h"
#include "platform/words.h"
#include "shops/PricedBallShop.h"
#include "shops/RandomUnlockShop.h"
#include "scenes/Catalogues.h"
#include "scenes/StatisticsScreen.h"
#include "scenes/SyncPanel.h"
#include "scenes/Ui.h"

namespace bowlful {

using platform::GameObject;
using platform::Scene;
using platform::Vec2;
using namespace ui;

namespace {

constexpr const char* kGameVersion = BOWLFUL_VERSION;
constexpr const char* kFreeTypeCredit =
    "Portions of this software are copyright \u00a9 2022 The FreeType Project (www.freetype.org). "
    "All rights reserved.";

constexpr Vec2 kScreen{kCanvasWidth, kCanvasHeight};
constexpr Color kGlow{255, 255, 255, 140};  // the yellow "button" piece as a highlight
// The card's notes, dark enough to read on its cream paper.
constexpr Color kNoteGreen{46, 125, 50, 255};
constexpr Color kNoteGold{191, 120, 0, 255};

// A full-screen backdrop centred at `at` in its parent; clicks stop here.
GameObject& grid(Scene& scene, GameObject& parent, std::string name, Vec2 top, int columns, Vec2 cell, Vec2 spacing) {
    GameObject& o = node(scene, parent, std::move(name), top, {kCanvasWidth, 0});
    auto& layout = o.add<platform::GridLayout>();
    layout.setColumnCount(columns);
    layout.setCellSize(cell);
    layout.setSpacing(spacing);
    layout.setCentreShortRow(true);  // a shelf's last few items in the middle, not to one side
    return o;
}

// A dark box with a coin and the balance; shakes when a purchase is refused.
GameObject& coinBox(Scene& scene, GameObject& parent, Vec2 at) {
    GameObject& box = image(scene, parent, "Coins", "panel.dark", at, {280, 90});
    box.add<platform::Animator>();
    icon(scene, box, "Icon", Icon::Coin, {-95, 0}, {60, 60});
    text(scene, box, "Value", "0", {25, 0}, {180, 70}, 44);
    return box;
}

// Holder of list templates: hidden, so the templates never show or take clicks.
GameObject& templates(Scene& scene, GameObject& parent) {
    GameObject& t = node(scene, parent, "Templates", {0, 0});
    t.SetActive(false);
    return t;
}

// --- level menu ----------------------------------------------------------------------------

GameObject& buildLevelMenu(Scene& scene, GameObject& canvas) {
    GameObject& panel = backdrop(scene, canvas, "PanelLevels", "panel.dark", {kCanvasWidth / 2, kCanvasHeight / 2});
    GameObject& card = image(scene, panel, "Card", "card.dark", {0, 0}, {1000, 1500});
    text(scene, card, "Title", "LEVELS", {0, 660}, {600, 110}, 80);
    onClick(closeButton(scene, card, {430, 670}), [&panel] { panel.SetActive(false); });
    onClick(iconButton(scene, card, "Statistics", "button.blue", Icon::Chart, {-430, 670}, {110, 110}),
            [&scene] { openStatistics(scene); });
    GameObject& items = grid(scene, card, "Items", {0, 560}, 5, {160, 160}, {24, 24});
    // Level numbers read like a page: the last few start under the first column.
    items.get<platform::GridLayout>()->setCentreShortRow(false);
    GameObject& last = iconButton(scene, card, "Last", "button.blue", Icon::Back, {-300, -560}, {220, 140});
    GameObject& home = iconButton(scene, card, "Home", "button", Icon::Home, {0, -560}, {220, 140});
    GameObject& next = iconButton(scene, card, "Next", "button.blue", Icon::Forward, {300, -560}, {220, 140});

    // Level item: child 0 the "next to play" mark of the highest unlocked level (where a won
    // level has its tick), 1 number, 2 lock, 3 the tick of a finished level.
    GameObject& item = button(scene, templates(scene, panel), "LevelItem", "item", {0, 0}, {160, 160});
    icon(scene, item, "Marker", Icon::Play, {52, 52}, {54, 54}, kGreen);
    text(scene, item, "Number", "1", {0, 8}, {150, 90}, 60, LevelMenu::kOpenLabel);
    icon(scene, item, "Lock", Icon::Lock, {0, -44}, {54, 54}, LevelMenu::kLockedLabel).SetActive(false);
    icon(scene, item, "Tick", Icon::Check, {52, 52}, {54, 54}, kGreen).SetActive(false);
    // 4 the star of a level won in par, in front of 5 the best moves (LevelMenu::showWon
    // makes room for it), clear of the tick.
    icon(scene, item, "InPar", Icon::Star, {-60, -50}, {32, 32}, kGold).SetActive(false);
    text(scene, item, "Best", "", {0, -50}, {150, 40}, 30, LevelMenu::kBestLabel).SetActive(false);

    auto& menu = panel.add<LevelMenu>();
    menu.last = last.get<platform::Button>();
    menu.next = next.get<platform::Button>();
    menu.home = home.get<platform::Button>();
    menu.ItemTemplate = &item;
    menu.ShopScrollView = &items;
    panel.SetActive(false);
    return panel;
}

// --- shop list templates -------------------------------------------------------------------

// Priced ball item: 0 marker, 1 picture, 2 buy button (0 price), 3 select button, 4 its name
// between the picture and the buttons.
GameObject& pricedItemTemplate(Scene& scene, GameObject& parent) {
    GameObject& item = image(scene, parent, "BallItem", "item", {0, 0}, {220, 300});
    image(scene, item, "Marker", "button", {0, 0}, {220, 300}, kGlow).SetActive(false);
    image(scene, item, "Picture", "", {0, 72}, {120, 120});
    GameObject& buy = button(scene, item, "Buy", "button.green", {0, -90}, {190, 84});
    text(scene, buy, "Price", "0", {22, 0}, {130, 60}, 40);
    icon(scene, buy, "Coin", Icon::Coin, {-62, 0}, {46, 46});
    GameObject& select = button(scene, item, "Select", "button.blue", {0, -90}, {190, 84});
    // The skin worn: "IN USE", not pressable, on its own dark face (PricedBallShop::kWornFace)
    // rather than dimmed, which would grey the words too.
    select.get<platform::Button>()->disabledTint = kWhite;
    text(scene, select, "Caption", PricedBallShop::kUseCaption, {0, 0}, {170, 60}, 40);
    select.SetActive(false);
    text(scene, item, PricedBallShop::kNameLabel, "", {0, -22}, {204, 42}, 32, kInk);
    return item;
}

// Draw item: a button; 0 and 3 the selection markers, 1 picture, 2 lock overlay, then its name
// on a plate along the foot, over the lock too: a player sees what a draw may bring.
GameObject& drawItemTemplate(Scene& scene, GameObject& parent, Vec2 cell, Vec2 picture) {
    constexpr float kPlate = 44, kMargin = 4;  // canvas points
    const float lift = (kPlate + kMargin) / 2;  // the picture moves up, clear of the plate
    GameObject& item = button(scene, parent, "DrawItem", "item", {0, 0}, cell);
    image(scene, item, "Glow", "button", {0, 0}, cell, kGlow).SetActive(false);
    image(scene, item, "Picture", "", {0, lift}, picture);
    GameObject& lock = image(scene, item, "Lock", "panel.dark", {0, 0}, cell);
    icon(scene, lock, "Icon", Icon::Lock, {0, lift}, {80, 80});
    lock.SetActive(false);
    icon(scene, item, "Check", Icon::Check, {cell.x / 2 - 32, cell.y / 2 - 32}, {52, 52}, kGreen).SetActive(false);
    const Vec2 plateAt{0, -cell.y / 2 + kMargin + kPlate / 2};
    image(scene, item, "NamePlate", "button.worn", plateAt, {cell.x - 2 * kMargin, kPlate});
    text(scene, item, kDrawItemName, "", plateAt, {cell.x - 4 * kMargin, kPlate - 4}, 30, kWhite);
    return item;
}

// --- draws -----------------------------------------------------------------------------------

struct DrawParts {
    GameObject* list;
    GameObject* itemTemplate;
    GameObject* drawButton;
    GameObject* panel;
    platform::Image* preview;
    platform::ParticleEffect* confetti;
    platform::Button* claim;
    platform::Button* panelTap;  // anywhere on the draw panel off its claim button
    platform::Text* price;
};

// A draw shop's objects under `shop`: list, draw button, draw panel (hidden) and template.
DrawParts buildDraw(Scene& scene, GameObject& shop, Vec2 listTop, int columns, Vec2 cell, Vec2 picture, float drawY,
                    int price) {
    DrawParts d{};
    d.list = &grid(scene, shop, "List", listTop, columns, cell, {30, 30});
    // Wide enough for the word in every language at three quarters of the English size.
    GameObject& draw = button(scene, shop, "Draw", "button.green", {0, drawY}, {540, 130});
    // "DRAW 1000": a text shrinks to fit its box, so boxes kDrawPriceGap apart keep a space
    // between the word and the widest price.
    constexpr float kDrawPriceGap = 30;  // canvas points
    constexpr Vec2 kWordBox{246, 90}, kPriceBox{150, 90};
    constexpr float kWordX = -55, kPriceX = kWordX + kWordBox.x / 2 + kDrawPriceGap + kPriceBox.x / 2;
    icon(scene, draw, "Icon", Icon::Dice, {-222, 0}, {76, 76});
    text(scene, draw, "Caption", "DRAW", {kWordX, 0}, kWordBox, 52);
    d.price = text(scene, draw, "Price", std::to_string(price), {kPriceX, 0}, kPriceBox, 52).get<platform::Text>();
    d.drawButton = &draw;
    d.itemTemplate = &drawItemTemplate(scene, templates(scene, shop), cell, picture);

    // The draw panel sits on the canvas centre above the whole shop panel.
    const platform::Vec3 at = shop.position();
    GameObject& panel =
        backdrop(scene, shop, "DrawPanel", "panel.dark", {kCanvasWidth / 2 - at.x, kCanvasHeight / 2 - at.y});
    // Under the card and over the whole screen: a tap anywhere but the claim shows the skin at
    // once. It has no picture of its own, so a press does not squeeze the panel.
    d.panelTap = &node(scene, panel, "Tap", {0, 0}, kScreen).add<platform::Button>();
    GameObject& card = image(scene, panel, "Card", "panel", {0, 0}, {720, 900});
    text(scene, card, "Title", "NEW!", {0, 370}, {600, 110}, 80, kInk);
    const float grow = std::min(400 / picture.x, 440 / picture.y);
    d.preview = image(scene, card, "Preview", "", {0, 40}, {picture.x * grow, picture.y * grow}).get<platform::Image>();
    GameObject& confetti = node(scene, card, "Confetti", {0, 40}, {200, 200});
    d.confetti = &confetti.add<platform::ParticleEffect>();
    d.confetti->effect = "confetti";
    GameObject& claim = button(scene, card, "Claim", "button.green", {0, -330}, {380, 130});
    text(scene, claim, "Caption", "CLAIM", {0, 0}, {340, 90}, 56);
    d.claim = claim.get<platform::Button>();
    d.panel = &panel;
    panel.SetActive(false);
    return d;
}

template <class ShopClass>
ShopClass& addDrawShop(GameObject& object, const DrawParts& d, platform::Text* coins, GameObject& shopPanel,
                       platform::Animator* noCoins, ButtonNote& note) {
    auto& shop = object.add<ShopClass>();
    shop.note = &note;
    note.keepClear.insert(note.keepClear.end(), {d.list, d.drawButton});  // and the draw button stays in view
    shop.priceText = d.price;
    shop.NoCoinsAnim = noCoins;
    shop.CoinsText = coins;
    shop.ItemTemplate = d.itemTemplate;
    shop.ShopScrollView = d.list;
    shop.btn = d.drawButton->get<platform::Button>();
    shop.panel_dice = d.panel;
    shop.preview = d.preview;
    shop.conf3 = d.confetti;
    shop.btnCalaim = d.claim;
    shop.panelTap = d.panelTap;
    shop.panelShop = &shopPanel;
    return shop;
}

std::vector<PricedBallShop::ShopItem> pricedItems(const ShopCatalogues& c) {
    std::vector<PricedBallShop::ShopItem> items;
    for (const BallSkinEntry& e : c.balls)
        items.push_back({ballPicture(e.sheet), e.price, e.owned, e.sheet, e.name});
    return items;
}

// --- shop panel ------------------------------------------------------------------------------

// A tab: 0 label, 1 icon, 2 the bar under the open tab (PanelShop::showTab moves it).
GameObject& tabButton(Scene& scene, GameObject& parent, std::string name, const std::string& label, Icon which,
                      float x, bool open) {
    const Color colour = open ? PanelShop::kActiveTab : PanelShop::kIdleTab;
    GameObject& tab = button(scene, parent, std::move(name), "panel.dark", {x, 630}, {300, 110});
    text(scene, tab, "Label", label, {30, 0}, {200, 70}, 42, colour);
    icon(scene, tab, "Icon", which, {-100, 0}, {64, 64}, colour);
    image(scene, tab, PanelShop::kOpenMark, "meter.fill", {0, -44}, {260, 12}).SetActive(open);
    return tab;
}

PanelShop& buildShopPanel(Scene& scene, GameObject& canvas, const ShopCatalogues& c, platform::Text* topBarCoins,
                          ButtonNote& note) {
    GameObject& panel = backdrop(scene, canvas, "PanelShop", "panel.dark", {kCanvasWidth / 2, kCanvasHeight / 2});
    // The card's paper reaches down over the bottom bar to just above the banner, so none of
    // the bar shows cut under it.
    GameObject& card = node(scene, panel, "Card", {0, -10}, {1020, 1700});
    image(scene, card, "Paper", "panel", {0, 30}, {1020, 1640});
    text(scene, card, "Title", "SHOP", {-300, 770}, {360, 100}, 76, kInk);
    GameObject& coins = coinBox(scene, card, {160, 770});
    GameObject& close = closeButton(scene, card, {430, 770});

    // Tab 1 is shown before the first click.
    GameObject& tab1 = tabButton(scene, card, "Tab1", platform::english("BALLS"), Icon::Ball, -320, true);
    GameObject& tab2 = tabButton(scene, card, "Tab2", platform::english("BOWLS"), Icon::Bowl, 0, false);
    GameObject& tab3 = tabButton(scene, card, "Tab3", platform::english("THEMES"), Icon::Picture, 320, false);
    note.keepClear.insert(note.keepClear.end(), {&tab1, &tab2, &tab3, &close, &coins});  // Close stays in view
    GameObject& panel1 = node(scene, card, "Panel1", {0, 0});
    GameObject& panel2 = node(scene, card, "Panel2", {0, 0});
    GameObject& panel3 = node(scene, card, "Panel3", {0, 0});
    // The shops show their balance on the board's coin label, so it is right once the panel
    // closes; the panel's own label follows the store every frame.
    platform::Text* shopCoins = topBarCoins ? topBarCoins : coins.find("Value")->get<platform::Text>();

    // BALLS: buy a chosen skin, or draw one for less.
    text(scene, panel1, "BuyCaption", "BUY A BALL SKIN", {0, 530}, {800, 60}, 44, kInk);
    GameObject& priced = node(scene, panel1, "Shop", {0, 0});
    GameObject& pricedList = grid(scene, priced, "List", {0, 490}, 4, {220, 300}, {16, 16});
    auto& shop = priced.add<Shop>();
    shop.ShopItemsList = pricedItems(c);
    shop.NoCoinsAnim = coins.get<platform::Animator>();
    shop.CoinsText = shopCoins;
    shop.ItemTemplate = &pricedItemTemplate(scene, templates(scene, priced));
    shop.ShopScrollView = &pricedList;
    shop.PanelShop = &panel;
    shop.note = &note;
    note.keepClear.push_back(&pricedList);  // "Need 405 more coins" covers no skin

    text(scene, panel1, "DrawCaption", "OR TRY YOUR LUCK", {0, 120}, {800, 60}, 44, kInk);
    GameObject& ballDraw = node(scene, panel1, "ShopBall", {0, 0});
    auto& shopBall = addDrawShop<ShopBall>(
        ballDraw, buildDraw(scene, ballDraw, {0, 70}, 4, {200, 200}, {130, 130}, -270, kShopBallRules.drawPrice),
        shopCoins, panel, coins.get<platform::Animator>(), note);
    for (const BallSkinEntry& e : c.balls)
        shopBall.ShopItemsList.push_back({ballPicture(e.sheet), e.owned, e.sheet, e.name});

    // BOWLS
    text(scene, panel2, "Caption", "DRAW A NEW BOWL", {0, 530}, {800, 60}, 44, kInk);
    GameObject& bowlDraw = node(scene, panel2, "ShopBowl", {0, 0});
    auto& shopBowl = addDrawShop<ShopBowl>(
        bowlDraw, buildDraw(scene, bowlDraw, {0, 490}, 3, {260, 300}, {140, 220}, -300, kShopBowlRules.drawPrice),
        shopCoins, panel, coins.get<platform::Animator>(), note);
    for (const BowlSkinEntry& e : c.bowls)
        shopBowl.ShopItemsList.push_back(
            {e.number, platform::Resources::sprite("bowl" + std::to_string(e.number)), e.owned, e.name});

    // THEMES
    text(scene, panel3, "Caption", "DRAW A NEW THEME", {0, 530}, {800, 60}, 44, kInk);
    GameObject& backDraw = node(scene, panel3, "ShopBack", {0, 0});
    auto& shopBack = addDrawShop<ShopBack>(
        backDraw, buildDraw(scene, backDraw, {0, 490}, 3, {260, 380}, {190, 320}, -440, kShopBackRules.drawPrice),
        shopCoins, panel, coins.get<platform::Animator>(), note);
    for (const BackgroundEntry& e : c.backgrounds)
        shopBack.ShopItemsList.push_back({e.sprite, platform::Resources::sprite(e.sprite), e.owned, e.name});

    panel2.SetActive(false);
    panel3.SetActive(false);

    auto& frame = panel.add<PanelShop>();
    frame.btn1 = &tab1;
    frame.btn2 = &tab2;
    frame.btn3 = &tab3;
    frame.panel1 = &panel1;
    frame.panel2 = &panel2;
    frame.panel3 = &panel3;
    frame.txtcoins = coins.find("Value")->get<platform::Text>();
    onClick(close, [&frame] { frame.CloseShop(); });
    panel.SetActive(false);
    return frame;
}

// --- ball skin sheet -------------------------------------------------------------------------

ShopBallnew& buildBallSheet(Scene& scene, GameObject& canvas, const ShopCatalogues& c, ButtonNote& note) {
    // Clear above the sheet, so the board stays in view; still no clicks reach it.
    GameObject& panel = backdrop(scene, canvas, "PanelBalls", "", {kCanvasWidth / 2, kCanvasHeight / 2});
    // The card stands on the banner's strip, not under it.
    constexpr Vec2 kCardSize{1040, 470};
    GameObject& card = image(scene, panel, "Card", "panel",
                             {0, kBannerHeight + 10 + kCardSize.y / 2 - kCanvasHeight / 2}, kCardSize);
    text(scene, card, "Title", "BALL SKINS", {-250, 172}, {440, 80}, 56, kInk);
    GameObject& coins = coinBox(scene, card, {170, 172});
    GameObject& close = closeButton(scene, card, {440, 172});
    GameObject& list = grid(scene, card, "List", {0, 118}, 4, {220, 300}, {16, 16});

    auto& shop = panel.add<ShopBallnew>();
    shop.ShopItemsList = pricedItems(c);
    shop.NoCoinsAnim = coins.get<platform::Animator>();
    shop.CoinsText = coins.find("Value")->get<platform::Text>();
    shop.ItemTemplate = &pricedItemTemplate(scene, templates(scene, card));
    shop.ShopScrollView = &list;
    shop.ShopPanel = &panel;
    shop.note = &note;
    note.keepClear.insert(note.keepClear.end(), {&list, &close, &coins});  // and the way out stays in view
    onClick(close, [&shop] { shop.CloseShop(); });
    panel.SetActive(false);
    return shop;
}

// --- the completion card's notes --------------------------------------------------------------

// Beside the card's star: "New best" on the right, a milestone's gift on the left.
void buildWinNotes(Scene& scene, Board& board) {
    GameObject* card = board.ui.Panellevelcompleted ? board.ui.Panellevelcompleted->find("Card") : nullptr;
    if (!card) return;
    auto& notes = card->add<WinNotes>();
    GameObject& best = text(scene, *card, "NewBest", "", {255, 200}, {280, 60}, 44, kNoteGreen);
    GameObject& gift = text(scene, *card, "Milestone", "", {-255, 165}, {300, 150}, 40, kNoteGold);
    best.SetActive(false);
    gift.SetActive(false);
    notes.newBest = best.get<platform::Text>();
    notes.milestone = gift.get<platform::Text>();
}

// --- settings ------------------------------------------------------------------------------

// The game's version and its licences. The libraries and the font ask for their notices to
// travel with every copy; the panel names them, says where their full texts are (LICENSES.txt
// beside the page, the package's copyright file on the desktop), and carries FreeType's
// credit line, which its licence asks for in the game's own documentation (a legal text: it
// stays in English).
GameObject& buildAbout(Scene& scene, GameObject& canvas) {
    GameObject& panel = backdrop(scene, canvas, "PanelAbout", "panel.dark", {kCanvasWidth / 2, kCanvasHeight / 2});
    // Down over the bottom bar, like the settings card it opens from.
    GameObject& card = image(scene, panel, "Card", "card.dark", {0, -40}, {1000, 1280});
    text(scene, card, "Title", "", {0, 540}, {600, 110}, 80).get<platform::Text>()->say("ABOUT");
    onClick(closeButton(scene, card, {430, 550}), [&panel] { panel.SetActive(false); });
    // A name and a number, and a legal text: written as they are, never looked up.
    text(scene, card, "Version", "", {0, 380}, {800, 90}, 64, kGold).get<platform::Text>()->text =
        std::string("Bowlful ") + kGameVersion;
    text(scene, card, "Licences", "", {0, 70}, {860, 460}, 40).get<platform::Text>()->say(
        "Bowlful is under the MIT licence. It is made with Box2D, FreeType, SDL2, libpng, zlib, SQLite and "
        "the DejaVu fonts, each under its own licence; their texts are in LICENSES.txt beside the page and in "
        "/usr/share/doc/bowlful/copyright where the game is installed.");
    text(scene, card, "Credit", "", {0, -340}, {860, 160}, 32).get<platform::Text>()->text = kFreeTypeCredit;
    panel.SetActive(false);
    return panel;
}

// Rows from the top of the card, kSettingsRowPitch canvas points apart.
constexpr float kSettingsRowPitch = 160;
constexpr Vec2 kSettingsRow{940, 130};

// The panel and its gear on the top row; the rows press the top bar's switches.
void buildSettings(Scene& scene, GameObject& canvas, GameObject& topBar, GameObject& gear) {
    GameObject& panel = backdrop(scene, canvas, "PanelSettings", "panel.dark", {kCanvasWidth / 2, kCanvasHeight / 2});
    // The title's band, the rows, and a margin under the last one, in canvas points.
    constexpr int kRows = 10;
    constexpr float kTitleBand = 200, kFoot = 40;
    constexpr float kHalf = (kTitleBand + kRows * kSettingsRowPitch + kFoot) / 2;
    GameObject& card = image(scene, panel, "Card", "card.dark", {0, 0}, {1000, 2 * kHalf});
    text(scene, card, "Title", "", {0, kHalf - 100}, {600, 110}, 80).get<platform::Text>()->say("SETTINGS");
    GameObject& close = closeButton(scene, card, {430, kHalf - 90});
    auto rowY = [&](int i) { return kHalf - kTitleBand - kSettingsRowPitch / 2 - i * kSettingsRowPitch; };

    auto& settings = gear.add<Settings>();
    settings.panel = &panel;
    settings.sound = settingsRow(scene, card, "SoundRow", platform::english("SOUND"), rowY(0));
    settings.vibration = settingsRow(scene, card, "VibrationRow", platform::english("VIBRATION"), rowY(1));
    settings.symbols = settingsRow(scene, card, "SymbolsRow", platform::english("SYMBOLS"), rowY(2));
    settings.reducedMotion = settingsRow(scene, card, "ReducedMotionRow", platform::english("REDUCED MOTION"), rowY(3));
    settings.language = settingsRow(scene, card, "LanguageRow", platform::english("LANGUAGE"), rowY(4));
    // A language's own name is the longest state: its box runs on to the row's end, one line high,
    // so the name stays on one line at a readable size.
    GameObject& languageName = settings.language.state->gameObject();
    languageName.size = {kSettingsRow.x / 2 - 160, 60};
    languageName.setLocalPosition({160 + languageName.size.x / 2, 0, languageName.localPosition().z});
    // The sync section opens over this panel, and Esc comes back to it.
    settings.sync = settingsRow(scene, card, "SyncRow", platform::english("SYNC"), rowY(5));
    // The statistics screen lies under this panel: the panel closes as the screen opens.
    Settings::Row statistics = settingsRow(scene, card, "StatisticsRow", platform::english("STATISTICS"), rowY(6));
    statistics.button->addListener([&settings, &scene] {
        settings.ClosePanel();
        openStatistics(scene);
    });

    settings.downloadSave = settingsRow(scene, card, "DownloadSaveRow", platform::english("Download my save"), rowY(7));
    settings.addSave = settingsRow(scene, card, "AddSaveRow", platform::english("Add a save"), rowY(8));

    GameObject& about = buildAbout(scene, canvas);
    settings.about = settingsRow(scene, card, "AboutRow", platform::english("ABOUT"), rowY(9));
    settings.about.button->addListener([&settings, &about] {
        settings.ClosePanel();
        about.SetActive(true);
    });

    auto switchOf = [&topBar](const char* name) -> platform::Button* {
        GameObject* o = topBar.find(name);
        return o ? o->get<platform::Button>() : nullptr;
    };
    settings.soundSwitch = switchOf("Sound");
    settings.vibrationSwitch = switchOf("Vibrate");
    settings.symbolsSwitch = switchOf("Symbols");
    onClick(close, [&settings] { settings.ClosePanel(); });
    panel.SetActive(false);
    SyncSettings& sync = buildSyncPanel(scene, canvas);
    settings.sync.button->addListener([&sync] { sync.Open(); });
}

}  // namespace

Settings::Row settingsRow(Scene& scene, GameObject& card, std::string name, std::string_view label, float y) {
    GameObject& row = button(scene, card, std::move(name), "button.blue", {0, y}, kSettingsRow);
    // Two columns, each read down its left edge: the labels, then the states.
    platform::Text& name_ = *text(scene, row, "Label", "", {-145, 0}, {590, 80}, 46).get<platform::Text>();
    name_.say(label);
    name_.alignLeft = true;
    // Room for a state on one line, or on two.
    platform::Text* state = text(scene, row, "State", "", {305, 0}, {290, 120}, 44, kGold).get<platform::Text>();
    state->alignLeft = true;
    return {row.get<platform::Button>(), state};
}

void buildPanels(Scene& scene, GameObject& canvas, GameObject& topBar, Board& board, ButtonNote& note) {
    const ShopCatalogues& catalogues = shopCatalogues();
    checkCatalogues(scene.name(), catalogues);

    platform::Text* topBarCoins = nullptr;
    if (GameObject* coins = topBar.find("Coins"))
        if (GameObject* value = coins->find("Value")) topBarCoins = value->get<platform::Text>();

    GameObject& menu = buildLevelMenu(scene, canvas);
    ShopBallnew& balls = buildBallSheet(scene, canvas, catalogues, note);
    PanelShop& shop = buildShopPanel(scene, canvas, catalogues, topBarCoins, note);
    buildStatisticsScreen(scene, canvas);
    buildWinNotes(scene, board);

    // The row under the level label.
    GameObject& levels = iconButton(scene, topBar, "Levels", "button.round", Icon::Menu, {-420, 0}, {100, 100});
    roundCaption(scene, levels, platform::english("LEVELS"));
    onClick(levels, [&menu] { menu.SetActive(true); });
    GameObject& rate = iconButton(scene, topBar, "Rate", "button.round", Icon::Star, {-300, 0}, {100, 100});
    roundCaption(scene, rate, platform::english("RATE"));
    rate.add<Rate>();
    GameObject& ballSheet = iconButton(scene, topBar, "Balls", "button.round", Icon::Ball, {300, 0}, {100, 100});
    roundCaption(scene, ballSheet, platform::english("SKINS"));
    onClick(ballSheet, [&balls] { balls.OpenShop(); });
    GameObject& shopButton = iconButton(scene, topBar, "Shop", "button.round", Icon::Shop, {420, 0}, {100, 100});
    roundCaption(scene, shopButton, platform::english("SHOP"));
    onClick(shopButton, [&shop] { shop.OpenShop(); });
    GameObject& gear = iconButton(scene, topBar, "Settings", "button.round", Icon::Gear, {-180, 0}, {100, 100});
    roundCaption(scene, gear, platform::english("SETTINGS"));
    buildSettings(scene, canvas, topBar, gear);
}

}  // namespace bowlful

/*
 * Builds three hidden panels: the sync rows, the code entry with its keys, and the list of linked
 * devices. Each builder stores pointers to its widgets in a script, SyncSettings or CodeEntry,
 * which sits on its panel and works them from then on. Click handlers hold references to those
 * scripts or panels, so they are valid only as long as the panels live. buildSyncPanel creates its
 * own panel first, so the other two are later children of the canvas and lie above it.
 */
#include "scenes/SyncPanel.h"

#include <string>

#include "platform/words.h"
#include "scenes/Panels.h"
#include "scenes/Ui.h"

namespace bowlful {

using platform::english;
using platform::GameObject;
using platform::Scene;
using platform::Vec2;
using namespace ui;

namespace {

constexpr float kRowPitch = 160;  // as the settings' rows
// Half the height of the sync card: positions count from its centre, so its edges are at 800 and
// -800.
constexpr float kSectionHalf = 800;

// The code's alphabet as a grid of keys, 8 to a row, named by their symbol ("Key7", "KeyK").
void buildKeys(Scene& scene, GameObject& card, CodeEntry& entry, float topY) {
    constexpr int kColumns = 8;
    constexpr Vec2 kKey{104, 104};
    constexpr float kGap = 12;
    // Centres the columns on x = 0: -(7 * 116) / 2 = -406 for the first key, which puts the eighth
    // at 406.
    const float left = -(kColumns - 1) * (kKey.x + kGap) / 2;
    for (size_t i = 0; i < CodeEntry::kAlphabet.size(); ++i) {
        const char symbol = CodeEntry::kAlphabet[i];
        const float x = left + static_cast<float>(i % kColumns) * (kKey.x + kGap);
        // The integer division gives the row and the remainder above gives the column. With topY
        // 160, key 9 is in column 1 of row 1, at x = -290 and y = 44.
        const float y = topY - static_cast<float>(i / kColumns) * (kKey.y + kGap);
        GameObject& key = button(scene, card, std::string("Key") + symbol, "button.blue", {x, y}, kKey);
        // The symbol goes straight into the text field instead of through say(), since a code sign
        // is not a phrase to translate.
        text(scene, key, "Caption", "", {0, 0}, {90, 80}, 56).get<platform::Text>()->text = std::string(1, symbol);
        // The symbol is captured by value because the loop variable is gone by the time the key is
        // pressed.
        onClick(key, [&entry, symbol] { entry.type(symbol); });
    }
}

CodeEntry& buildCodeEntry(Scene& scene, GameObject& canvas) {
    GameObject& panel = backdrop(scene, canvas, "PanelCode", "panel.dark", {kCanvasWidth / 2, kCanvasHeight / 2});
    GameObject& card = image(scene, panel, "Card", "card.dark", {0, 0}, {1000, 1400});
    auto& entry = panel.add<CodeEntry>();
    entry.panel = &panel;
    entry.title = text(scene, card, "Title", "", {-40, 600}, {760, 100}, 64).get<platform::Text>();
    // Closing goes through the entry's own Close() rather than just hiding the panel, as the
    // devices panel does.
    onClick(closeButton(scene, card, {430, 610}), [&entry] { entry.Close(); });
    // The longest code, a recovery code, on one line: 32 signs at a size still easy to copy.
    entry.typed = text(scene, card, "Typed", "", {0, 440}, {920, 110}, 72, kGold).get<platform::Text>();
    entry.note = text(scene, card, "Note", "", {0, 310}, {900, 110}, 40).get<platform::Text>();
    // Rows start at 160 and step down by 116. Six of them, 48 keys, fit: the sixth reaches down to
    // -472, and the buttons below begin at -495.
    buildKeys(scene, card, entry, 160);
    GameObject& erase = button(scene, card, "Erase", "button.blue", {-230, -560}, {400, 130});
    icon(scene, erase, "Icon", Icon::Back, {-140, 0}, {64, 64});
    text(scene, erase, "Caption", "DELETE", {40, 0}, {270, 90}, 50);
    onClick(erase, [&entry] { entry.erase(); });
    GameObject& join = button(scene, card, "Join", "button.green", {230, -560}, {400, 130});
    join.get<platform::Button>()->disabledTint = kDimmedButton;
    text(scene, join, "Caption", "JOIN", {0, 0}, {360, 90}, 56);
    onClick(join, [&entry] { entry.submit(); });
    entry.join = join.get<platform::Button>();
    panel.SetActive(false);
    return entry;
}

// The player's devices, one row each, most of them with their UNLINK.
void buildDevices(Scene& scene, GameObject& canvas, SyncSettings& sync) {
    // The sixth row is centred at 420 - 5 * 160 = -380 and ends at -450. A seventh, at -540, would
    // run into the note, whose box starts at -505.
    constexpr int kSlots = 6;  // more devices than that scroll off: the rows show the first
    GameObject& panel = backdrop(scene, canvas, "PanelDevices", "panel.dark", {kCanvasWidth / 2, kCanvasHeight / 2});
    GameObject& card = image(scene, panel, "Card", "card.dark", {0, 0}, {1000, 1400});
    text(scene, card, "Title", "LINKED DEVICES", {-40, 600}, {760, 100}, 64);
    onClick(closeButton(scene, card, {430, 610}), [&panel] { panel.SetActive(false); });
    for (int i = 0; i < kSlots; ++i) {
        GameObject& row = node(scene, card, "Device" + std::to_string(i + 1), {0, 420 - 160.0f * i}, {940, 140});
        SyncSettings::DeviceSlot slot;
        slot.row = &row;
        slot.name = text(scene, row, "Name", "", {-170, 25}, {560, 64}, 46).get<platform::Text>();
        slot.name->alignLeft = true;
        slot.when = text(scene, row, "When", "", {-170, -35}, {560, 50}, 34, kGold).get<platform::Text>();
        slot.when->alignLeft = true;
        GameObject& unlink = button(scene, row, "Unlink", "button.blue", {330, 0}, {260, 110});
        slot.unlinkCaption = text(scene, unlink, "Caption", "UNLINK", {0, 0}, {230, 80}, 44).get<platform::Text>();
        slot.unlink = unlink.get<platform::Button>();
        // Slots are added from top to bottom, so slot i belongs to the row named "Device" plus i +
        // 1.
        sync.slots.push_back(slot);
    }
    sync.devicesNote = text(scene, card, "Note", "", {0, -560}, {900, 110}, 40).get<platform::Text>();
    sync.devicesPanel = &panel;
    panel.SetActive(false);
}

}  // namespace

SyncSettings& buildSyncPanel(Scene& scene, GameObject& canvas) {
    GameObject& panel = backdrop(scene, canvas, "PanelSync", "panel.dark", {kCanvasWidth / 2, kCanvasHeight / 2});
    GameObject& card = image(scene, panel, "Card", "card.dark", {0, 0}, {1000, 2 * kSectionHalf});
    text(scene, card, "Title", "", {0, kSectionHalf - 100}, {680, 110}, 80).get<platform::Text>()->say("SYNC");
    GameObject& close = closeButton(scene, card, {430, kSectionHalf - 90});
    // Centre of row i: 800 - 200 - 80 = 520 for the first and 520 - 5 * 160 = -280 for the last.
    // The code and its note are placed from row 5, at -450 and -590, so another row would have to
    // move them.
    auto rowY = [](int i) { return kSectionHalf - 200 - kRowPitch / 2 - static_cast<float>(i) * kRowPitch; };

    auto& sync = panel.add<SyncSettings>();
    sync.panel = &panel;
    sync.onOff = settingsRow(scene, card, "SyncSwitchRow", english("SYNC"), rowY(0));
    sync.link = settingsRow(scene, card, "LinkRow", english("Link a device"), rowY(1));
    sync.enterCode = settingsRow(scene, card, "EnterCodeRow", english("Enter a code"), rowY(2));
    sync.recoveryCode = settingsRow(scene, card, "RecoveryCodeRow", english("Recovery code"), rowY(3));
    sync.recover = settingsRow(scene, card, "RecoverRow", english("Use a recovery code"), rowY(4));
    sync.devices = settingsRow(scene, card, "DevicesRow", english("Linked devices"), rowY(5));

    // Where the rows stand when there is no server: what sync is and how to set it up.
    GameObject& none = node(scene, card, "NotSetUp", {0, 250});
    text(scene, none, "Title", "Sync: not set up", {0, 150}, {900, 170}, 64, kGold);
    text(scene, none, "How", "Carry your progress between devices: play from a Bowlful server or start the "
                             "game with --sync-server and its address (see the README)",
         {0, -120}, {860, 300}, 44);
    // This text takes the same space as the rows: its title stands at 250 + 150 = 400 and its
    // explanation at 130, while rows 1 to 3 are at 360, 200 and 40. Only one of the two can be on
    // show at a time.
    sync.notSetUp = &none;

    sync.code = text(scene, card, "Code", "", {0, rowY(5) - 170}, {920, 130}, 96, kGold).get<platform::Text>();
    sync.codeNote = text(scene, card, "CodeNote", "", {0, rowY(5) - 310}, {900, 100}, 40).get<platform::Text>();
    sync.status = text(scene, card, "Status", "", {0, -kSectionHalf + 80}, {900, 100}, 40).get<platform::Text>();
    sync.entry = &buildCodeEntry(scene, canvas);
    // Needs sync to exist already, as it fills the slots, the note and the panel pointer there.
    buildDevices(scene, canvas, sync);
    onClick(close, [&sync] { sync.Close(); });
    panel.SetActive(false);
    return sync;
}

}  // namespace bowlful

/*
 * Turns presses in the sync section into requests to the host's sync client and shows what comes
 * back. A press goes through ask(), which notes in waiting_ what was asked; Update polls until the
 * client is idle, and answered() then sorts the answer into the code, message or failure fields.
 * Nothing but those fields and the client's own state feeds showAll(), which repaints the open
 * panel every frame. CodeEntry only collects a code and hands it over through onJoin, so its
 * requests take the same path.
 */
#include "menus/SyncSettings.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <utility>

#include "platform/focus.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/words.h"

namespace bowlful {

using platform::english;
using platform::tr;
using sync::Client;

namespace {

// How often the open panel says its times again ("Synced 2 minutes ago"), in game seconds.
constexpr float kRefreshSeconds = 15;

void bind(const Settings::Row& row, std::function<void()> handler) {
    if (row.button) row.button->addListener(std::move(handler));
}

void showRow(const Settings::Row& row, bool shown) {
    if (row.button) row.button->gameObject().SetActive(shown);
}

}  // namespace

// "offline" must be tested before "off", since it starts with the same three letters. The 9 is the
// length of "refused: ", so "refused: too many" passes on "too many"; an answer with no known
// prefix is quoted whole.
std::string syncFailureInWords(const std::string& answer) {
    if (answer.starts_with("offline")) return tr("Offline: this needs the server; try again when you are back");
    if (answer.starts_with("off")) return tr("Sync is off on this device");
    if (answer.starts_with("refused: ")) return tr("The server refused: {}", {answer.substr(9)});
    return tr("The server refused: {}", {answer});
}

namespace {

// A code as the server gave it, fit to show: short, letters, digits and dashes.
bool showable(const std::string& code) {
    // The byte is taken as unsigned char because isalnum is undefined for negative values, which
    // non-ASCII bytes can be.
    return !code.empty() && code.size() <= 40 &&
           std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isalnum(c) || c == '-'; });
}

}  // namespace

// --- the code entry ----------------------------------------------------------------------------

void CodeEntry::Open(Kind kind) {
    // Set before show() runs, because length() depends on it: 8 places or 26.
    kind_ = kind;
    code_.clear();
    if (title) title->say(kind == Kind::Pairing ? english("ENTER A CODE") : english("USE A RECOVERY CODE"));
    tell(kind == Kind::Pairing ? english("The code the other device shows, 8 characters")
                               : english("The recovery code you wrote down, 26 characters"));
    if (panel) panel->SetActive(true);
    show();
}

void CodeEntry::Close() {
    code_.clear();  // a recovery code is not kept on screen
    show();
    if (panel) panel->SetActive(false);
}

bool CodeEntry::type(char c) {
    // Upper case comes first so that the look-alike rules below catch small letters too: 'l'
    // becomes 'L', then '1'. A dash or a 'U' is not in the alphabet and is refused.
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (c == 'O') c = '0';
    if (c == 'I' || c == 'L') c = '1';
    if (whole() || kAlphabet.find(c) == std::string_view::npos) return false;
    code_ += c;
    // Stops Update from writing the old failure again; the note keeps its text until something
    // else is said.
    failure_.clear();
    show();
    // Whole: Enter from the keys joins.
    if (whole() && join) platform::focusForKeys(join->gameObject());
    return true;
}

bool CodeEntry::erase() {
    if (code_.empty()) return false;
    code_.pop_back();
    show();
    return true;
}

void CodeEntry::submit() {
    // Checked here as well as through the button's interactable flag, so a direct call with a
    // partial code never reaches onJoin.
    if (!whole()) {
        tell(kind_ == Kind::Pairing ? english("A code has 8 characters") : english("A recovery code has 26 characters"));
        return;
    }
    if (onJoin) onJoin(kind_, code_);
}

void CodeEntry::tell(std::string words) {
    // Without this, Update would replace the new words with the old failure on the next frame.
    failure_.clear();
    if (note) note->say(words);
}

void CodeEntry::failed(std::string answer) {
    // The raw answer is kept, not its translation, so that Update can translate it anew; calling
    // Update at once shows it without waiting a frame.
    failure_ = std::move(answer);
    Update();
}

void CodeEntry::Update() {
    // Said again each frame, so it follows a change of language.
    if (note && !failure_.empty()) note->text = syncFailureInWords(failure_);
}

// Draws every place of the code, filled or not. With "7K2MQ" typed for a pairing code the text is
// "7K2M-Q___"; the test on i keeps a dash from leading.
void CodeEntry::show() {
    std::string shown;
    for (size_t i = 0; i < length(); ++i) {
        if (i && i % 4 == 0) shown += '-';
        shown += i < code_.size() ? code_[i] : '_';
    }
    if (typed) typed->text = shown;
    if (join) join->interactable = whole();
}

// --- the section -------------------------------------------------------------------------------

std::int64_t SyncSettings::wallNow() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

const char* SyncSettings::stateWord() {
    const Client* c = sync::hostClient();
    if (!c) return english("NO SERVER");
    return c->on() ? english("ON") : english("OFF");
}

std::string SyncSettings::stateInWords() {
    const Client* c = sync::hostClient();
    if (!c) return tr("Sync: not set up");
    return tr(c->on() ? "Sync: on" : "Sync: off");
}

void SyncSettings::Start() { bindRows(); }

void SyncSettings::bindRows() {
    // Bound as the panel first opens, before its first frame: a press may follow at once.
    if (bound_) return;
    // Both Start and Open come here, and a second pass would add each listener twice. The scene
    // must have set the rows, slots and entry before the first pass, as later ones are not bound.
    bound_ = true;
    bind(onOff, [this] {
        if (Client* c = sync::hostClient()) c->setOn(!c->on());
        // Reset before refreshDevices(), which asks only when no request is awaited. An answer
        // still on its way is then no longer sorted by answered().
        waiting_ = Waiting::Nothing;
        message_.clear(), failure_.clear();
        refreshDevices();
        showAll();
    });
    bind(link, [this] { ask(Waiting::Link, Client::Op::Link); });
    bind(recoveryCode, [this] { ask(Waiting::RecoveryCode, Client::Op::RecoveryCode); });
    bind(enterCode, [this] { if (entry) entry->Open(CodeEntry::Kind::Pairing); });
    bind(recover, [this] { if (entry) entry->Open(CodeEntry::Kind::Recovery); });
    bind(devices, [this] {
        refreshDevices();
        // An UNLINK pressed once before the list was reopened has to be confirmed afresh.
        armed_.clear(), devicesWords_.clear();
        if (devicesPanel) devicesPanel->SetActive(true);
    });
    // The listener keeps the slot's index, and pressUnlink() looks up which device stands there at
    // the time of the press.
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].unlink) slots[i].unlink->addListener([this, i] { pressUnlink(i); });
    if (entry)
        entry->onJoin = [this](CodeEntry::Kind kind, const std::string& typed) {
            if (kind == CodeEntry::Kind::Pairing) ask(Waiting::Join, Client::Op::Join, typed);
            else ask(Waiting::Recover, Client::Op::Recover, typed);
        };
}

void SyncSettings::Open() {
    if (!panel) return;
    bindRows();
    message_.clear(), failure_.clear();
    panel->SetActive(true);
    refreshDevices();
    showAll();
    keepTimesFresh();
}

void SyncSettings::keepTimesFresh() {
    // A game at rest runs no frames: a wait wakes it, and Update says the times again.
    if (refreshing_ || !panel) return;
    refreshing_ = true;
    platform::waitSeconds(*panel, kRefreshSeconds, [this] {
        // Cleared first, or the call below would return at its own guard. If the panel is closed
        // by now the chain ends, and the next Open() starts it again.
        refreshing_ = false;
        if (panel->activeSelf()) keepTimesFresh();
    });
}

// A request under way is not cancelled: waiting_ stays set, so a later Update can still sort its
// answer.
void SyncSettings::Close() {
    // A recovery code is shown once: it is gone with the panel.
    shownCode_.clear(), codeUntil_ = 0, recoveryShown_ = false;
    if (entry) entry->Close();
    if (devicesPanel) devicesPanel->SetActive(false);
    if (panel) panel->SetActive(false);
}

void SyncSettings::Update() {
    Client* c = sync::hostClient();
    // Runs before showAll() so that the answer is painted in the same frame.
    if (waiting_ != Waiting::Nothing && c && c->idle()) answered(*c);
    if (panel && panel->activeSelf()) showAll();
}

bool SyncSettings::busy() const {
    // Whatever comes back (an answer, the list, a sync of its own) shows at once.
    const Client* c = sync::hostClient();
    return c && !c->idle() && panel && panel->activeSelf();
}

void SyncSettings::ask(Waiting what, Client::Op op, const std::string& word) {
    Client* c = sync::hostClient();
    // A second request is dropped, not queued: waiting_ holds one value, and answered() relies on
    // it to know what the answer belongs to.
    if (!c || waiting_ != Waiting::Nothing) return;  // one request of the player's at a time
    failure_.clear(), message_.clear();
    // Only requests that bring a new code wipe the one on show; an unlink or a join leaves it.
    if (what == Waiting::Link || what == Waiting::RecoveryCode) shownCode_.clear(), recoveryShown_ = false;
    waiting_ = what;
    c->ask(op, word);
    if (entry && (what == Waiting::Join || what == Waiting::Recover)) entry->tell(english("Asking the server…"));
    showAll();
}

void SyncSettings::answered(Client& c) {
    // Taken and reset at once, because the refreshDevices() calls below ask nothing while a
    // request is awaited.
    const Waiting was = std::exchange(waiting_, Waiting::Nothing);
    const bool fromEntry = was == Waiting::Join || was == Waiting::Recover;
    if (c.lastFailed()) {
        platform::Log::write("Sync settings: " + c.lastAnswer());
        // Each failure goes where the player pressed: the devices note, the code entry, or the
        // note under the code.
        if (was == Waiting::Unlink) devicesWords_ = c.lastAnswer(), devicesFailed_ = true;
        else if (fromEntry && entry) entry->failed(c.lastAnswer());
        else failure_ = c.lastAnswer();
        showAll();
        return;
    }
    switch (was) {
    case Waiting::Link:
        // ask() has already emptied shownCode_, so an answer that is not showable leaves no code
        // on display. The lifetime is added to the present time: 600 seconds from 1000 gives 1600.
        if (showable(c.lastAnswer())) shownCode_ = c.lastAnswer(), codeUntil_ = wallNow() + c.codeLifetime();
        break;
    case Waiting::RecoveryCode:
        // A recovery code has no end time, so recoveryShown_ is what exempts it from the expiry
        // test in showCode().
        if (showable(c.lastAnswer())) shownCode_ = c.lastAnswer(), codeUntil_ = 0, recoveryShown_ = true;
        break;
    case Waiting::Join:
    case Waiting::Recover:
        message_ = was == Waiting::Join ? english("Linked: your progress from both devices is merged")
                                        : english("Recovered: your progress is back on this device");
        if (entry) entry->Close();
        refreshDevices();
        break;
    case Waiting::Unlink:
        devicesWords_ = english("Unlinked: that device keeps its progress and syncs on its own");
        devicesFailed_ = false;
        refreshDevices();
        break;
    case Waiting::Nothing: break;
    }
    showAll();
}

void SyncSettings::pressUnlink(size_t slot) {
    const Client* c = sync::hostClient();
    if (!c || slot >= c->devices().size() || c->devices()[slot].thisDevice) return;
    const std::string& device = c->devices()[slot].device;
    // Armed by device, not by slot: if the list shifts between two presses, the second one arms
    // the device now in that slot instead of unlinking it.
    if (armed_ != device) {
        armed_ = device;
        devicesWords_ = english("Press UNLINK again to unlink that device"), devicesFailed_ = false;
        return;
    }
    armed_.clear();
    ask(Waiting::Unlink, Client::Op::Unlink, device);
}

void SyncSettings::showDevices() {
    const Client* c = sync::hostClient();
    if (!devicesPanel || !devicesPanel->activeSelf() || !c) return;
    const auto& list = c->devices();
    // Slots past the end of the list are hidden, and devices beyond the last slot are not shown.
    for (size_t i = 0; i < slots.size(); ++i) {
        const DeviceSlot& s = slots[i];
        const bool shown = i < list.size();
        if (s.row) s.row->SetActive(shown);
        if (!shown) continue;
        const sync::LinkedDevice& d = list[i];
        if (s.name) d.thisDevice ? s.name->say("This device") : s.name->say("Device {}", {std::to_string(i + 1)});
        if (s.when) {
            // Dressed up as a finished sync so that resultInWords() phrases a device's time the
            // same way as the status line.
            sync::Kept last;
            last.lastResult = "synced";
            last.lastAt = d.lastSyncAt;
            s.when->text = sync::resultInWords(last, wallNow());
        }
        if (s.unlink) s.unlink->gameObject().SetActive(!d.thisDevice);
        if (s.unlinkCaption) s.unlinkCaption->say(armed_ == d.device ? "SURE?" : "UNLINK");
    }
    if (devicesNote) {
        if (waiting_ == Waiting::Unlink) devicesNote->say("Asking the server…");
        else if (devicesFailed_) devicesNote->text = syncFailureInWords(devicesWords_);
        else if (!devicesWords_.empty()) devicesNote->say(devicesWords_);
        else devicesNote->text.clear();
    }
}

// Leaves waiting_ alone, so the result does not pass through answered(); showDevices() reads the
// client's list on later frames.
void SyncSettings::refreshDevices() {
    Client* c = sync::hostClient();
    // Only a device that is a player's may ask; the list comes with the next frames.
    if (c && c->on() && !c->kept().secret.empty() && waiting_ == Waiting::Nothing) c->ask(Client::Op::Devices);
}

void SyncSettings::showCode() {
    if (!code || !codeNote) return;
    const bool waitingHere = waiting_ == Waiting::Link || waiting_ == Waiting::RecoveryCode;
    const std::int64_t left = codeUntil_ - wallNow();
    // An expired pairing code is blanked here but stays in shownCode_, which lets the note below
    // say that it has expired.
    code->text = waitingHere || (!recoveryShown_ && left <= 0) ? "" : shownCode_;
    // The first case that holds wins: waiting, failure, recovery code, live code, expired code,
    // then the last message. Minutes are rounded up, so 61 seconds left reads 2 and 60 reads 1.
    if (waitingHere) codeNote->say("Asking the server…");
    else if (!failure_.empty()) codeNote->text = syncFailureInWords(failure_);
    else if (recoveryShown_) codeNote->say("Write this down: it brings your progress back on a new device. It is shown only now");
    else if (!shownCode_.empty() && left > 0)
        codeNote->say("Enter it on the other device within {} min", {std::to_string((left + 59) / 60)});
    else if (!shownCode_.empty()) codeNote->say("That code has expired: link again for a new one");
    else if (!message_.empty()) codeNote->say(message_);
    else codeNote->text.clear();
}

void SyncSettings::showAll() {
    const Client* c = sync::hostClient();
    const bool on = c && c->on();
    if (notSetUp) notSetUp->SetActive(!c);
    showRow(onOff, c != nullptr);
    for (const Settings::Row* r : {&link, &enterCode, &recoveryCode, &recover, &devices}) showRow(*r, on);
    if (onOff.state) onOff.state->say(stateWord());
    if (devices.state && c) {
        // This device counts even before the server has listed it.
        devices.state->text = std::to_string(std::max<size_t>(1, c->devices().size()));
    }
    if (code) code->gameObject().SetActive(on);
    if (codeNote) codeNote->gameObject().SetActive(on);
    // "Syncing…" appears only before the first recorded sync; afterwards the last result stays up
    // while a new sync runs.
    if (status) {
        if (!c) status->text.clear();
        else if (!on) status->say("Off: nothing is sent; your progress stays on this device");
        else if (waiting_ == Waiting::Nothing && !c->idle() && c->kept().lastAt == 0) status->say("Syncing…");
        else status->text = sync::resultInWords(c->kept(), wallNow());
    }
    if (on) showCode();
    // Turning sync off also closes the device list, and showDevices() then returns early.
    if (devicesPanel && !on) devicesPanel->SetActive(false);
    showDevices();
}

}  // namespace bowlful

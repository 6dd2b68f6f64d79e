#pragma once
// The settings' "Sync" section ("PanelSync", opened from the settings' SYNC row): whether this
// device syncs, "Link a device" (a pairing code shown large, for the other device to enter),
// "Enter a code" (this device joins the player of the device that showed it), the recovery
// code (shown once, to write down) and its use on a new device, how many devices are linked,
// and the last sync's time and state in words, kept up to date while the panel is open.
//
// It drives the host's sync client (profile/Sync.h): the window's and the page's. A host
// with none (no server set up) gets the section's words on how to set one up, and no rows.
//
// Off means this device sends nothing at all: no sync of its own and none asked for; its
// progress stays here and goes with the first sync once the player turns it on again. The
// choice is kept beside the save with the device's secret (never in a save that travels).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "menus/Settings.h"
#include "platform/object.h"
#include "platform/widgets.h"
#include "profile/Sync.h"

namespace bowlful {

// A request of the player's that failed (the client's `lastAnswer`), in the player's words.
// The server's own words (a refusal) stay as it wrote them.
std::string syncFailureInWords(const std::string& answer);

// The code a player types from another device: the keys (letters and digits, Backspace) or
// the panel's grid of the code alphabet's 32 symbols, for a phone with no keyboard.
class CodeEntry : public platform::Script {
public:
    enum class Kind { Pairing, Recovery };
    // The server's code alphabet: 0-9 and A-Z without I, L, O and U (no look-alikes).
    static constexpr std::string_view kAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
    static constexpr size_t kPairingLength = 8, kRecoveryLength = 26;

    // --- set by the scene (scenes/SyncPanel.cpp) ---
    platform::GameObject* panel = nullptr;
    platform::Text* title = nullptr;
    platform::Text* typed = nullptr;  // the code so far, grouped by four, "_" for what is to come
    platform::Text* note = nullptr;   // how it went
    platform::Button* join = nullptr;
    // Pressed with the whole code, once it is whole.
    std::function<void(Kind, const std::string&)> onJoin;

    void Open(Kind kind);
    void Close();
    // A character typed or pressed: any case; O is read as 0, I and L as 1, as the server reads
    // them. False for a character no code has, or when the code is whole.
    bool type(char c);
    bool erase();
    void submit();
    void tell(std::string words);             // English, said in the player's language
    void failed(std::string answer);          // the client's answer, in words
    void Update() override;

    Kind kind() const { return kind_; }
    const std::string& code() const { return code_; }
    bool whole() const { return code_.size() == length(); }
    size_t length() const { return kind_ == Kind::Pairing ? kPairingLength : kRecoveryLength; }

private:
    void show();
    Kind kind_ = Kind::Pairing;
    std::string code_;
    std::string failure_;
};

class SyncSettings : public platform::Script {
public:
    // --- set by the scene (scenes/SyncPanel.cpp) ---
    platform::GameObject* panel = nullptr;
    Settings::Row onOff, link, enterCode, recoveryCode, recover, devices;
    platform::GameObject* notSetUp = nullptr;  // the words shown when there is no server
    platform::Text* code = nullptr;       // a pairing or recovery code, large
    platform::Text* codeNote = nullptr;   // how long it is valid, "write this down", waiting, failure
    platform::Text* status = nullptr;     // the last sync in words
    CodeEntry* entry = nullptr;
    // "PanelDevices", opened from the devices row: the player's devices, each another one with
    // its "UNLINK" (pressed twice: the first press asks).
    struct DeviceSlot {
        platform::GameObject* row = nullptr;
        platform::Text* name = nullptr;  // "This device", "Device 2"
        platform::Text* when = nullptr;  // its last sync in words
        platform::Button* unlink = nullptr;
        platform::Text* unlinkCaption = nullptr;
    };
    platform::GameObject* devicesPanel = nullptr;
    platform::Text* devicesNote = nullptr;
    std::vector<DeviceSlot> slots;

    void Start() override;
    void Update() override;
    bool busy() const override;  // frames while an answer is awaited with the panel open

    void Open();
    void Close();

    // The settings' SYNC row: "ON", "OFF", or "NO SERVER" (English; shown through say).
    static const char* stateWord();
    // The state in words for a screen reader: "Sync: on".
    static std::string stateInWords();

    // Seconds since 1970, for the times in words.
    static std::int64_t wallNow();

private:
    enum class Waiting { Nothing, Link, RecoveryCode, Join, Recover, Unlink };
    void ask(Waiting what, sync::Client::Op op, const std::string& word = {});
    void answered(sync::Client& client);
    void showAll();
    void showCode();
    void refreshDevices();
    void bindRows();
    void keepTimesFresh();
    void showDevices();
    void pressUnlink(size_t slot);

    Waiting waiting_ = Waiting::Nothing;
    // The code on show and until when it holds (seconds since 1970; 0: a recovery code).
    std::string shownCode_;
    std::int64_t codeUntil_ = 0;
    bool recoveryShown_ = false;
    bool refreshing_ = false;
    bool bound_ = false;
    std::string armed_;         // the device whose UNLINK was pressed once
    std::string devicesWords_;  // English, or a failure in words (devicesFailed_)
    bool devicesFailed_ = false;
    std::string message_;  // English: the last thing done, said through say
    std::string failure_;  // a failure in words, already in the player's language
};

}  // namespace bowlful

/*
 * The stored setting is the only state: a press flips it and redraws the off mark, while Update
 * reads it afresh each frame and writes symbols onto the board's balls, so new or repainted balls
 * need no notice.
 */
#include "board/BallSymbols.h"

#include <charconv>

#include "board/Board.h"
#include "board/ChildSlots.h"
#include "platform/prefs.h"
#include "profile/Keys.h"

namespace bowlful {

using platform::PlayerPrefs;

bool BallSymbols::on() { return PlayerPrefs::GetInt(keys::kIsSymbols, keys::kIsSymbolsDefault) == 1; }

void BallSymbols::Start() {
    if (auto* button = gameObject().get<platform::Button>()) button->addListener([this] { ClickSymbols(); });
    showOffMark();
}

void BallSymbols::showOffMark() {
    if (platform::GameObject* off = gameObject().child(slots::kSwitchOffMark)) off->SetActive(!on());
}

void BallSymbols::ClickSymbols() {
    PlayerPrefs::SetInt(keys::kIsSymbols, on() ? 0 : 1);
    showOffMark();
}

void BallSymbols::Update() {
    if (!board) return;
    const bool shown = on();
    for (const auto& list : board->ballLists())
        for (platform::GameObject* ball : list) {
            auto* image = ball->get<platform::Image>();
            if (!image) continue;
            // A tag that doesn't start with a number leaves this at -1, which shows no symbol.
            int colour = -1;
            const std::string& tag = ball->tag;
            std::from_chars(tag.data(), tag.data() + tag.size(), colour);
            // Tag "2" gives symbol 3; 0 clears the symbol.
            image->symbol = shown && colour >= 0 ? ballSymbol(colour) : 0;
        }
}

}  // namespace bowlful

#include "board/HintPrice.h"

#include <string>

#include "board/Board.h"
#include "board/Tuning.h"
#include "common/Price.h"

namespace bowlful {

void HintPrice::Start() {
    if (const auto* image = gameObject().get<platform::Image>()) face_ = image->sprite;
}

void HintPrice::Update() {
    if (!board || !label) return;
    const bool free = board->levelCurrent <= tuning::kFreeHintsThroughLevel;
    label->text = free ? kFree : std::to_string(tuning::kHintPrice);
    showPrice(gameObject().get<platform::Button>(), label, free ? 0 : tuning::kHintPrice, face_);
}

}  // namespace bowlful

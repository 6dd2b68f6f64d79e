#include "common/ClosingRow.h"

#include <memory>

namespace bowlful {

void ClosingRow::follow() {
    platform::GameObject& card = gameObject();
    if (!row || row->parent() != &card || row->activeSelf() == open_) return;
    open_ = row->activeSelf();
    const float half = (open_ ? height : -height) / 2;
    // The card's top edge stays: its centre moves by half the change, what it holds the other way.
    card.size.y += 2 * half;
    platform::Vec3 centre = card.localPosition();
    centre.y -= half;
    card.setLocalPosition(centre);
    for (const auto& child : card.children()) {
        platform::Vec3 at = child->localPosition();
        at.y += half;
        child->setLocalPosition(at);
    }
}

}  // namespace bowlful

/*
 * Resizes a card and shifts its other children when its row is shown or hidden, acting only on a
 * change so that the shifts do not pile up.
 */
#include "common/ClosingRow.h"

#include <memory>

namespace bowlful {

void ClosingRow::follow() {
    platform::GameObject& card = gameObject();
    if (!row || row->parent() != &card || row->activeSelf() == open_) return;
    open_ = row->activeSelf();
    // Signed: with height 120, hiding gives -60, so the card loses 120.
    const float half = (open_ ? height : -height) / 2;
    card.size.y += 2 * half;
    const float rowY = row->localPosition().y;
    for (const auto& child : card.children()) {
        if (child.get() == row) continue;
        platform::Vec3 at = child->localPosition();
        at.y += at.y > rowY ? half : -half;
        child->setLocalPosition(at);
    }
}

}  // namespace bowlful

#pragma once
// The daily puzzle's button on the board screen and the calendar screen it opens.

#include "platform/scene.h"

namespace bowlful {

// Adds "PanelDaily" under `canvas` and its opening button "Daily" to `topBar`.
void buildDailyPanel(platform::Scene& scene, platform::GameObject& canvas, platform::GameObject& topBar);

}  // namespace bowlful

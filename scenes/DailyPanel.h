#pragma once
// The daily puzzle's button on the board screen and the calendar screen it opens.

#include <functional>
#include <optional>

#include "platform/calendar.h"
#include "platform/scene.h"

namespace bowlful {

// "Everyone" under `parent` at `at`: how everyone did on the day `day` gives, in two lines and a
// small bar chart, hidden while there is no answer; its script runs on `parent`.
void buildEveryoneView(platform::Scene& scene, platform::GameObject& parent, platform::Vec2 at,
                       std::function<std::optional<platform::Date>()> day, bool saysDate);

// Adds "PanelDaily" under `canvas` and its opening button "Daily" to `topBar`.
void buildDailyPanel(platform::Scene& scene, platform::GameObject& canvas, platform::GameObject& topBar);

}  // namespace bowlful

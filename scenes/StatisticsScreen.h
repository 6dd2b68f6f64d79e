#pragma once
// The statistics screen, and the completion card's notes on a win ("New best", a milestone's
// gift). The screen is one panel a scene carries under its canvas; any button of the scene
// opens it with openStatistics.

#include "platform/object.h"
#include "platform/scene.h"
#include "platform/widgets.h"

namespace bowlful {

// Builds the hidden panel "PanelStatistics" as the last child of `canvas`, so it covers
// whatever panel opens it.
platform::GameObject& buildStatisticsScreen(platform::Scene& scene, platform::GameObject& canvas);
// Shows the scene's statistics screen, read afresh; false (and a log line) when the scene has none.
bool openStatistics(platform::Scene& scene);

// On the statistics panel: fills in the figures whenever the panel shows.
class StatisticsScreen : public platform::Script {
public:
    // --- set by the scene ---
    platform::GameObject* rows = nullptr;  // one child per figure, named as below, value at child 1

    void onActiveChanged(bool active) override;
    void refresh();
};

// On the completion card: shows what the win just recorded beat or reached.
class WinNotes : public platform::Script {
public:
    // --- set by the scene ---
    platform::Text* newBest = nullptr;
    platform::Text* milestone = nullptr;

    void onActiveChanged(bool active) override;
};

}  // namespace bowlful

#pragma once
// The settings' "Sync" section (menus/SyncSettings.h): "PanelSync" with its rows, and
// "PanelCode", where a code from another device is typed or picked from the code's alphabet.

#include "menus/SyncSettings.h"
#include "platform/scene.h"

namespace bowlful {

// Adds both panels under `canvas`, above what is there already (the settings they open from).
SyncSettings& buildSyncPanel(platform::Scene& scene, platform::GameObject& canvas);

}  // namespace bowlful

#include "scenes/Panels.h"

namespace bowlful {

void buildPanels(platform::Scene&, platform::GameObject&, platform::GameObject&, Board&) {}

}  // namespace bowlful

#pragma once
// The runner's game keys: "key <name>" and "pad <button>" press what the window's keys and a
// gamepad press (common/GameKeys.h).

namespace bowlful::app {

class Runner;

void registerKeyCommands(Runner& runner);

}  // namespace bowlful::app

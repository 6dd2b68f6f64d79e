#pragma once
// The words a player reads, in the player's language. Game code writes every such text in
// English through `tr` (or `Text::say`, which also lets the label follow a change of
// language), with "{}" where a number or a name goes. Log lines, object names and stored
// keys stay English and never pass through here.

#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

// `english` in the current language, its "{}" marks filled in order from `args`.
std::string tr(std::string_view english, std::initializer_list<std::string_view> args = {});

}  // namespace platform

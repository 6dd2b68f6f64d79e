#pragma once
// Children of the board scene that the board reaches by their place under a parent, each
// named once: the scene builder (scenes/BoardScene.cpp) builds them under these names, in
// these places, and checks each when it builds a scene; the board and the tests reach them
// through these names. The places are the scene's layout and stay as they are.

#include "platform/object.h"

namespace bowlful::slots {

using platform::ChildSlot;

// A bowl slot ("Bowl0" .. "BowlN"): where a lifted ball hovers, the bowl's picture, then its
// balls from the floor up.
inline constexpr ChildSlot kBowlAnchor{0, "Anchor"};
inline constexpr ChildSlot kBowlPicture{1, "Picture"};
inline constexpr int kBowlFirstBall = 2;

// The undo button: the undos left, and the ad mark that takes the count's corner once they
// have run out.
inline constexpr ChildSlot kUndoCount{1, "Count"};
inline constexpr ChildSlot kUndoAdMark{3, "Ad"};

// The extra bowl button: the badge that says an ad can grant it.
inline constexpr ChildSlot kAddBowlBadge{1, "Ad"};

// The coin bonus button: its ad badge and its shine, hidden while the bonus rests.
inline constexpr ChildSlot kAddCoinsBadge{1, "Ad"};
inline constexpr ChildSlot kAddCoinsShine{4, "Shine"};

// The sound, vibration and symbols switches: the mark shown while one is off.
inline constexpr ChildSlot kSwitchOffMark{1, "Off"};

}  // namespace bowlful::slots

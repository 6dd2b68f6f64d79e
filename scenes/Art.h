#pragma once
// The game's pictograms, shared by the scene content that places them and the front end that
// draws them (a sprite of kind Icon carries one of these as its variant).

#include "platform/types.h"

namespace bowlful {

enum class Icon {
    None = 0,
    Undo,
    PlusBowl,
    Coin,
    Sound,
    Vibrate,
    OffMark,
    Menu,
    Shop,
    Restart,
    Next,
    Lock,
    Star,
    Gift,
    AdBadge,
    Close,
    Back,
    Home,
    Forward,
    Ball,
    Bowl,
    Picture,
    Dice,
    Check,
    Play,
    Bulb,       // the hint
    Hand,       // a first level's pointing hand, fingertip down
    Symbols,    // the symbols switch
    Chart,      // the statistics
    Gear,       // the settings panel
};
// The last pictogram: every one up to it is a sprite resource (move it along with new ones).
inline constexpr Icon kLastIcon = Icon::Gear;

// Canvas of every board scene, in pixels, y up.
inline constexpr float kCanvasWidth = 1080;
inline constexpr float kCanvasHeight = 1920;
// The banner ad's strip along the bottom of the canvas: nothing the player needs lies under it.
inline constexpr float kBannerHeight = 150;
// How a button that cannot be pressed now looks: dimmed, with everything on it.
inline constexpr platform::Color kDimmedButton{150, 150, 150, 235};

}  // namespace bowlful

#pragma once
// Binds a button to a one-argument handler with the argument fixed at binding time: how the
// bowl slots, level items and shop items each call the same operation with their own index.

#include <functional>
#include <utility>

#include "platform/widgets.h"

namespace bowlful {

struct ButtonExtension {
    // Adds (never removes) a click listener that calls onClick(param).
    template <class Param, class Handler>
    static void AddEventListener(platform::Button& button, Param param, Handler onClick) {
        button.addListener([param = std::move(param), onClick = std::move(onClick)]() mutable {
            onClick(param);
        });
    }
};

}  // namespace bowlful

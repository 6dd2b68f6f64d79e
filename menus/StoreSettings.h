#pragma once
// Where the rate button sends the player: the app's page in the store.

#include <string>
#include <string_view>

namespace bowlful {

struct StoreSettings {
    std::string storeHost = "https://play.google.com";
    std::string appId = "com.bowlful.game";  // the app's identifier in the store
};

// Percent-encodes every byte outside the unreserved characters (letters, digits, - . _ ~).
std::string percentEncode(std::string_view text);

// The store's app-details page for the app: host + "/store/apps/details?id=" + encoded id.
std::string storePageAddress(const StoreSettings& settings);

}  // namespace bowlful

/*
 * Builds a store page address from the app's settings and opens it when the button on the same
 * object is clicked. If the app id or the host is empty, the click only writes a log line.
 */
#include "menus/Rate.h"

#include "platform/runtime.h"
#include "platform/widgets.h"

namespace bowlful {

std::string percentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Read as unsigned so that bytes above 127 stay positive and the shift below gives an index
    // from 0 to 15.
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High four bits first, then the low four: a space, byte 32, becomes %20.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string storePageAddress(const StoreSettings& settings) {
    // Trailing slashes go, because the path added below starts with its own.
    std::string host = settings.storeHost;
    while (!host.empty() && host.back() == '/') host.pop_back();
    return host + "/store/apps/details?id=" + percentEncode(settings.appId);
}

void Rate::Start() {
    if (auto* button = gameObject().get<platform::Button>()) button->addListener([this] { ClickRate(); });
}

void Rate::ClickRate() {
    if (settings.appId.empty() || settings.storeHost.empty()) {
        platform::Log::write("The store address is not set; the rate button opens nothing");
        return;
    }
    // Handed to the platform as one address: nothing is run through a shell.
    platform::Application::OpenURL(storePageAddress(settings));
}

}  // namespace bowlful

#include "platform/words.h"

namespace platform {

std::string tr(std::string_view english, std::initializer_list<std::string_view> args) {
    std::string out;
    auto next = args.begin();
    for (size_t i = 0; i < english.size(); ++i) {
        if (english[i] == '{' && i + 1 < english.size() && english[i + 1] == '}' && next != args.end()) {
            out += *next++;
            ++i;
        } else {
            out += english[i];
        }
    }
    return out;
}

}  // namespace platform

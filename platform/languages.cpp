#include "platform/languages.h"

#include <algorithm>

namespace platform {

namespace {

// Index into languages() of the one spoken now.
size_t& current() {
    static size_t index = 0;
    return index;
}

}  // namespace

const std::vector<Language>& languages() {
    static const std::vector<Language> all = {{"en", "English"}};
    return all;
}

const Language* findLanguage(const std::string& code) {
    const auto& all = languages();
    const auto it = std::find_if(all.begin(), all.end(), [&](const Language& l) { return l.code == code; });
    return it == all.end() ? nullptr : &*it;
}

void useLanguage(const std::string& code) {
    const Language* found = findLanguage(code);
    current() = found ? static_cast<size_t>(found - languages().data()) : 0;
}

const Language& currentLanguage() { return languages()[current()]; }

}  // namespace platform

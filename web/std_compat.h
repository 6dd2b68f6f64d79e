#pragma once
// Force-included in the web build only (see cmake/web.cmake): emscripten's libc++ 13 lacks
// std::bit_cast and the floating-point std::to_chars / std::from_chars that the game uses. They
// are supplied here with the standard's results, and step aside when the library has them.

#ifdef __cplusplus
#include <version>

#if !defined(__cpp_lib_bit_cast)
#include <type_traits>
namespace std {
template <class To, class From>
    requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#include <charconv>

#include "web/float_text.h"
namespace std {
inline to_chars_result to_chars(char* first, char* last, float v) {
    const auto r = bowlful::web::shortestText(first, last, v);
    return {r.ptr, r.ec};
}
inline to_chars_result to_chars(char* first, char* last, double v) {
    const auto r = bowlful::web::shortestText(first, last, v);
    return {r.ptr, r.ec};
}
inline from_chars_result from_chars(const char* first, const char* last, float& v) {
    const auto r = bowlful::web::parseText(first, last, v);
    return {r.ptr, r.ec};
}
inline from_chars_result from_chars(const char* first, const char* last, double& v) {
    const auto r = bowlful::web::parseText(first, last, v);
    return {r.ptr, r.ec};
}
}  // namespace std
#endif
#endif

#pragma once
// Numbers read one strict way for every option, address parameter and script
// word: the whole text is the number, with no spaces and no '+' in front.
// The decimal one also where the library lacks floating-point from_chars
// (the web toolchain's).
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <string>

namespace th {

// True when [b, e) is wholly one decimal number: no spaces, no '+' in front,
// no hexadecimal, "inf" or "nan".
inline bool readDouble(const char* b, const char* e, double& v) {
#if defined(__cpp_lib_to_chars)
    auto [end, ec] = std::from_chars(b, e, v);
    return ec == std::errc() && end == e;
#else
    if (b == e || !(std::isdigit(static_cast<unsigned char>(*b)) || *b == '-' || *b == '.')) return false;
    for (const char* p = b; p != e; ++p)
        if (!std::isdigit(static_cast<unsigned char>(*p)) && *p != '-' && *p != '+' && *p != '.' && *p != 'e' && *p != 'E')
            return false;
    std::string s(b, e);
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size();
#endif
}

// True when [b, e) is wholly one whole number that fits a long ("12", "-3";
// not "+5", " 5", "5 ", "1e3" or "0x10").
inline bool readWhole(const char* b, const char* e, long& v) {
    auto [end, ec] = std::from_chars(b, e, v);
    return b != e && ec == std::errc() && end == e;
}

}  // namespace th

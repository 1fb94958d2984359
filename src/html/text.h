// Texts as the page readers compare them: white space by the Unicode White_Space property,
// upper case by the Unicode simple mapping. Bytes that are not valid UTF-8 are kept as they are
// and count as ordinary, non-space characters.
#pragma once

#include <string>
#include <string_view>

namespace html {

// U+0009-000D, 0020, 0085, 00A0, 1680, 2000-200A, 2028, 2029, 202F, 205F, 3000.
bool IsWhiteSpace(char32_t c);

// The text without white space at either end.
std::string_view Trim(std::string_view text);

// The first and the last maximal run of non-white-space characters; empty when there is none.
std::string_view FirstWord(std::string_view text);
std::string_view LastWord(std::string_view text);

// The code point's simple upper-case mapping, or the code point itself when it has none.
char32_t SimpleUpper(char32_t c);

// Every character replaced by its simple upper-case mapping.
std::string ToUpper(std::string_view text);

}  // namespace html

// Page bytes made safe for gumbo and turned back after the parse (base/utf8.h decodes them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace html {

// gumbo 0.10.1 follows an older edition of the HTML standard and loses three kinds of input:
// - every byte that is not valid UTF-8 becomes U+FFFD; page texts must keep such bytes as they
//   were (a page in a single-byte encoding still yields its own bytes);
// - controls other than ASCII white space and NUL (U+0001-0008, 000B, 000E-001F, 007F-009F) and
//   noncharacters (U+FDD0-FDEF and U+xFFFE, U+xFFFF of every plane) become U+FFFD, where the
//   current standard keeps them (they are parse errors, emitted unchanged);
// - a numeric character reference whose value does not fit in 32 bits wraps around (gumbo's
//   int overflows): "&#x100000041;" gives "A" and "&#x80000000;" ends the document, where the
//   standard gives U+FFFD for every value beyond U+10FFFF.
// So before parsing, the page is rewritten with characters of one private-use block,
// U+10FE00-10FEFF, which gumbo passes through unchanged and no parsing rule treats apart from
// any other letter; afterwards every text, attribute, name and doctype string that gumbo built
// is turned back:
// - U+10FE80 + b - 0x80 stands for the byte b (0x80-0xFF) when it is not part of valid UTF-8;
//   a character of the block that the page itself holds has its four bytes written this way,
//   one by one, so it comes back unchanged too;
// - U+10FE00 + k stands for kept character k (0-125), the controls and noncharacters above;
// - U+10FE7E (hexadecimal) and U+10FE7F (decimal) cut the digits of a numeric reference: one
//   whose value grows beyond U+10FFFF is cut right after that point, so gumbo reads a number it
//   can hold and gives U+FFFD; one whose value lies in the block itself is cut before its last
//   digit, so gumbo gives another character. Where references are decoded, the cut follows the
//   character that gumbo made of the digits before it, and the restore finishes the reference
//   (U+FFFD, or the block's character) and drops the digits and ";" after the cut; where they
//   are not (scripts, comments, names), the cut follows a digit and is simply dropped.
// CR, CRLF and NUL are left to gumbo, which treats them as the current standard does.
//
// None, leaving `out` untouched, when `bytes` need no escaping at all; TooLong, leaving `out`
// untouched and allocating nothing, when the escaped form (up to four times as long as `bytes`)
// would be longer than `limit` bytes; else Done, with the escaped form in `out`.
enum class Escaping { None, Done, TooLong };
Escaping EscapeForParser(std::string_view bytes, std::string& out, size_t limit = SIZE_MAX);

// Turns the escapes back in place, in the `length` bytes at `text` (which may hold NUL bytes);
// returns the new length, never more than `length`.
size_t RestoreEscapes(char* text, size_t length);

// The same for a NUL-terminated string that gumbo built; returns whether anything changed.
bool RestoreEscapes(char* text);

}  // namespace html

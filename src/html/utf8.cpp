#include "html/utf8.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "base/utf8.h"

namespace html {
namespace {

using base::DecodeUtf8;
using base::IsUtf8Continuation;
using base::PutUtf8;
using base::Utf8Step;

// The escapes are the characters U+10FE00 + code, code 0-255, in UTF-8: F4 8F (B8 | code >> 6)
// (80 | code & 3F), whose third byte is B8-BB. Codes 0x80-0xFF are bytes, 0-125 kept
// characters, 126 and 127 the cuts of a hexadecimal and a decimal reference.
constexpr char32_t kBlock = 0x10FE00;
constexpr unsigned kKeptCount = 126;
constexpr unsigned kCutHex = 126;
constexpr unsigned kCutDecimal = 127;

// The kept characters in the order of their codes: U+0001-0008, 000B, 000E-001F, 007F-009F,
// FDD0-FDEF, then U+xFFFE and U+xFFFF of planes 0-16.
constexpr std::array<char32_t, kKeptCount> kKept = [] {
  std::array<char32_t, kKeptCount> kept{};
  unsigned k = 0;
  for (char32_t c = 0x01; c <= 0x08; ++c) kept[k++] = c;
  kept[k++] = 0x0B;
  for (char32_t c = 0x0E; c <= 0x1F; ++c) kept[k++] = c;
  for (char32_t c = 0x7F; c <= 0x9F; ++c) kept[k++] = c;
  for (char32_t c = 0xFDD0; c <= 0xFDEF; ++c) kept[k++] = c;
  for (char32_t plane = 0; plane <= 0x10; ++plane) {
    kept[k++] = (plane << 16) | 0xFFFE;
    kept[k++] = (plane << 16) | 0xFFFF;
  }
  return kept;
}();

// The code of a kept character, or -1 for any other.
int KeptCode(char32_t c) {
  if (c < 0x20) {
    if (c >= 0x01 && c <= 0x08) return static_cast<int>(c) - 0x01;
    if (c == 0x0B) return 8;
    if (c >= 0x0E) return static_cast<int>(c) - 0x0E + 9;
    return -1;  // NUL and the ASCII white space
  }
  if (c >= 0x7F && c <= 0x9F) return static_cast<int>(c) - 0x7F + 27;
  if (c >= 0xFDD0 && c <= 0xFDEF) return static_cast<int>(c) - 0xFDD0 + 60;
  if ((c & 0xFFFE) == 0xFFFE && c <= 0x10FFFF)
    return 92 + static_cast<int>(2 * (c >> 16) + (c & 1));
  return -1;
}

bool InBlock(char32_t c) {
  return c >= kBlock && c <= kBlock + 0xFF;
}

// Whether an ASCII byte is a kept control (not NUL, tab, line feed, form feed or CR).
bool KeptAscii(unsigned char b) {
  constexpr uint32_t kPassed =
      (1u << 0x00) | (1u << 0x09) | (1u << 0x0A) | (1u << 0x0C) | (1u << 0x0D);
  return b == 0x7F || (b < 0x20 && ((kPassed >> b) & 1u) == 0);
}

// Where the escaped form goes: a std::string, or a Measure that only counts its bytes.
struct Measure {
  size_t Length = 0;
};

void Put(std::string& out, std::string_view bytes) {
  out.append(bytes);
}

void Put(Measure& out, std::string_view bytes) {
  out.Length += bytes.size();
}

template <class Out>
void AppendEscape(Out& out, unsigned code) {
  const char bytes[4] = {'\xF4', '\x8F', static_cast<char>(0xB8 | (code >> 6)),
                         static_cast<char>(0x80 | (code & 0x3F))};
  Put(out, std::string_view(bytes, 4));
}

bool IsEscape(const unsigned char* s, const unsigned char* end) {
  return end - s >= 4 && s[0] == 0xF4 && s[1] == 0x8F && (s[2] & 0xFC) == 0xB8 &&
         IsUtf8Continuation(s[3]);
}

int DigitValue(unsigned char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A value beyond U+10FFFF, where the running value of a reference's digits stops growing.
constexpr uint32_t kBeyond = 0x110000;

uint32_t AddDigit(uint32_t value, int digit, bool hex) {
  const uint32_t next = value * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
  return next > kBeyond ? kBeyond : next;
}

// A numeric reference "&#" [xX] digits starting at `at` (a "&"), read without regard to where
// it stands: its digits end at `End`, and `Cut` is where a cut goes, or npos when none does.
struct Reference {
  size_t End;
  size_t Cut;
  bool Hex;
};

Reference ScanReference(std::string_view bytes, size_t at) {
  constexpr size_t kNone = std::string_view::npos;
  size_t i = at + 1;
  if (i >= bytes.size() || bytes[i] != '#') return {i, kNone, false};
  ++i;
  const bool hex = i < bytes.size() && (bytes[i] == 'x' || bytes[i] == 'X');
  if (hex) ++i;
  uint32_t value = 0;
  size_t cut = kNone;
  int digit = 0;
  while (i < bytes.size() && (digit = DigitValue(static_cast<unsigned char>(bytes[i]), hex)) >= 0) {
    value = AddDigit(value, digit, hex);
    ++i;
    if (value == kBeyond && cut == kNone)
      cut = i;  // right after the digit that takes the value beyond U+10FFFF
  }
  if (cut == i)
    cut = kNone;  // no digit follows: gumbo holds the value and gives U+FFFD itself
  else if (cut == kNone && InBlock(value))
    cut = i - 1;  // before the last digit; the value needs at least six digits
  return {i, cut, hex};
}

// Length of the run starting at `at` that needs no escaping.
size_t CleanRun(std::string_view bytes, size_t at) {
  const size_t start = at;
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  while (at < bytes.size()) {
    // Eight bytes at a time while none is beyond ASCII, below 0x20, DEL or "&": the common case
    // of markup and text. Each term sets the high bit of some byte exactly when one of its
    // bytes is of that kind.
    if (bytes.size() - at >= 8) {
      uint64_t word;
      std::memcpy(&word, s + at, 8);
      const uint64_t del = word ^ (kOnes * 0x7F);
      const uint64_t amp = word ^ (kOnes * '&');
      const uint64_t marks =
          word | ((word - kOnes * 0x20) & ~word) | ((del - kOnes) & ~del) | ((amp - kOnes) & ~amp);
      if ((marks & kHigh) == 0) {
        at += 8;
        continue;
      }
    }
    const unsigned char b = s[at];
    if (b < 0x80) {
      if (KeptAscii(b)) break;
      if (b == '&') {
        const Reference reference = ScanReference(bytes, at);
        if (reference.Cut != std::string_view::npos) break;
        at = reference.End;
        continue;
      }
      ++at;
      continue;
    }
    const Utf8Step step = DecodeUtf8(bytes, at);
    if (!step.Valid || InBlock(step.CodePoint) || KeptCode(step.CodePoint) >= 0) break;
    at += step.Length;
  }
  return at - start;
}

// Writes the escaped form of what stops a clean run at `at`; returns where the next run starts.
template <class Out>
size_t EscapeAt(std::string_view bytes, size_t at, Out& out) {
  if (bytes[at] == '&') {
    const Reference reference = ScanReference(bytes, at);
    Put(out, bytes.substr(at, reference.Cut - at));
    AppendEscape(out, reference.Hex ? kCutHex : kCutDecimal);
    return reference.Cut;  // the digits after the cut are clean
  }
  const Utf8Step step = DecodeUtf8(bytes, at);
  if (step.Valid && !InBlock(step.CodePoint)) {
    AppendEscape(out, static_cast<unsigned>(KeptCode(step.CodePoint)));
    return at + step.Length;
  }
  // A byte that is not valid UTF-8, or each byte of a character of the block.
  for (size_t i = 0; i < step.Length; ++i)
    AppendEscape(out, static_cast<unsigned char>(bytes[at + i]));
  return at + step.Length;
}

// The character that ends the restored text [begin, to), and where it starts; U+FFFD with
// `at` == to when there is none.
char32_t LastCharacter(unsigned char* begin, unsigned char* to, unsigned char** at) {
  unsigned char* start = to;
  while (start > begin && to - start < 4) {
    --start;
    if (!IsUtf8Continuation(*start)) break;
  }
  const std::string_view text(reinterpret_cast<const char*>(start),
                              static_cast<size_t>(to - start));
  if (!text.empty()) {
    const Utf8Step step = DecodeUtf8(text, 0);
    if (step.Valid && step.Length == text.size()) {
      *at = start;
      return step.CodePoint;
    }
  }
  *at = to;
  return 0xFFFD;
}

}  // namespace

namespace {

// The escaped form of `bytes`, whose first clean run ends at `at`.
template <class Out>
void EscapeFrom(std::string_view bytes, size_t at, Out& out) {
  Put(out, bytes.substr(0, at));
  while (at < bytes.size()) {
    at = EscapeAt(bytes, at, out);
    const size_t run = CleanRun(bytes, at);
    Put(out, bytes.substr(at, run));
    at += run;
  }
}

}  // namespace

Escaping EscapeForParser(std::string_view bytes, std::string& out, size_t limit) {
  const size_t at = CleanRun(bytes, 0);
  if (at == bytes.size()) return Escaping::None;
  // Measured first: the escaped form may be up to four times as long as the page, and is then
  // allocated once, to its size, or not at all.
  Measure measure;
  EscapeFrom(bytes, at, measure);
  if (measure.Length > limit) return Escaping::TooLong;
  out.clear();
  out.reserve(measure.Length);
  EscapeFrom(bytes, at, out);
  return Escaping::Done;
}

size_t RestoreEscapes(char* text, size_t length) {
  auto* const begin = reinterpret_cast<unsigned char*>(text);
  const unsigned char* const end = begin + length;
  const unsigned char* from = begin;
  while (from != end && !IsEscape(from, end)) ++from;
  if (from == end) return length;
  // Every escape is four bytes and stands for at most four, so `to` never passes `from`.
  unsigned char* to = begin + (from - begin);
  while (from != end) {
    if (!IsEscape(from, end)) {
      *to++ = *from++;
      continue;
    }
    const unsigned code = ((from[2] & 0x03u) << 6) | (from[3] & 0x3Fu);
    from += 4;
    if (code >= 0x80) {
      *to++ = static_cast<unsigned char>(code);
      continue;
    }
    if (code < kKeptCount) {
      to = PutUtf8(to, kKept[code]);
      continue;
    }
    // A cut in a reference's digits. After a digit, no reference was decoded here: drop it.
    const bool hex = code == kCutHex;
    if (to != begin && DigitValue(to[-1], hex) >= 0) continue;
    // Otherwise gumbo decoded the digits before the cut into the character before it: U+FFFD
    // when the value had grown beyond U+10FFFF, else the value itself. Finish the reference.
    unsigned char* at = to;
    const char32_t before = LastCharacter(begin, to, &at);
    if (at == to) continue;  // nothing before it; not made by the escaping
    uint32_t value = before == 0xFFFD ? kBeyond : static_cast<uint32_t>(before);
    int digit = 0;
    while (from != end && (digit = DigitValue(*from, hex)) >= 0) {
      value = AddDigit(value, digit, hex);
      ++from;
    }
    if (from != end && *from == ';') ++from;
    to = PutUtf8(at, value >= kBeyond ? char32_t{0xFFFD} : static_cast<char32_t>(value));
  }
  return static_cast<size_t>(to - begin);
}

bool RestoreEscapes(char* text) {
  const size_t length = std::strlen(text);
  const size_t restored = RestoreEscapes(text, length);
  text[restored] = '\0';
  return restored != length;
}

}  // namespace html

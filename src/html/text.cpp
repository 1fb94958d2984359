/*
 * Finds white space in UTF-8 text and cuts trimmed text or single words out of it, and builds
 * upper-case copies. Trimming and word search step through whole characters with one shared
 * decoding test. Their results are views into the caller's bytes, so they last only as long as
 * those bytes do.
 */
#include "html/text.h"

#include "base/utf8.h"

namespace html {

bool IsWhiteSpace(char32_t c) {
  if (c < 0x80) return (c >= 0x09 && c <= 0x0D) || c == 0x20;
  switch (c) {
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

namespace {

// Sets `length` for non-space characters too, because the word loops advance by it either way.
bool SpaceAt(std::string_view text, size_t at, size_t& length) {
  const base::Utf8Step step = base::DecodeUtf8(text, at);
  length = step.Length;
  return step.Valid && IsWhiteSpace(step.CodePoint);
}

// Length of the white space that ends `text`. Walks back to the start of the last character:
// a valid sequence is at most four bytes long and starts at a non-continuation byte.
size_t TrailingSpace(std::string_view text) {
  size_t end = text.size();
  while (end > 0) {
    size_t start = end - 1;
    while (start > 0 && end - start < 4 && base::IsUtf8Continuation(text[start])) --start;
    size_t length = 0;
    // The decoded character must end exactly at `end`. For a space followed by a stray byte 0x80,
    // the walk back reaches the space, but 0 + 1 != 2, so the stray byte counts as text and
    // trimming stops.
    if (!SpaceAt(text, start, length) || start + length != end) break;
    end = start;
  }
  return text.size() - end;
}

}  // namespace

std::string_view Trim(std::string_view text) {
  size_t begin = 0;
  size_t length = 0;
  while (begin < text.size() && SpaceAt(text, begin, length)) begin += length;
  text.remove_prefix(begin);
  text.remove_suffix(TrailingSpace(text));
  return text;
}

std::string_view FirstWord(std::string_view text) {
  size_t at = 0;
  size_t length = 0;
  while (at < text.size() && SpaceAt(text, at, length)) at += length;
  const size_t begin = at;
  while (at < text.size() && !SpaceAt(text, at, length)) at += length;
  return text.substr(begin, at - begin);
}

std::string_view LastWord(std::string_view text) {
  std::string_view last;
  size_t at = 0;
  size_t length = 0;
  size_t word = std::string_view::npos;  // where the word being read began
  while (at < text.size()) {
    if (SpaceAt(text, at, length)) {
      // Trailing space leaves `last` standing: "a b " ends with `last` = "b" and `word` = npos.
      if (word != std::string_view::npos) last = text.substr(word, at - word);
      word = std::string_view::npos;
    } else if (word == std::string_view::npos) {
      word = at;
    }
    at += length;
  }
  return word != std::string_view::npos ? text.substr(word) : last;
}

std::string ToUpper(std::string_view text) {
  std::string out;
  // Only a starting size, since a mapped character may take a different number of bytes.
  out.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    const base::Utf8Step step = base::DecodeUtf8(text, at);
    if (step.Valid)
      base::AppendUtf8(out, SimpleUpper(step.CodePoint));
    else
      out.push_back(text[at]);
    at += step.Length;
  }
  return out;
}

}  // namespace html

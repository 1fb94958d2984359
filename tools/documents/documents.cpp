/*
 * Turns the tables of offices, currencies and languages into the wording the documents use and
 * sets it into their text. FillTemplate asks PlaceholderText for the words behind a placeholder,
 * while RefreshedReadme asks ReadmeBlock for what belongs between two markers. Both walk their
 * input once from left to right, with `at` marking the first character not yet copied, and build a
 * new string. A name that the lookups don't know comes back as nullopt, which the callers turn
 * into a failure with an empty value. Reflowed counts the characters of the text it is given, so
 * it belongs after the filling, which changes line lengths.
 */
#include "documents/documents.h"

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "base/utf8.h"
#include "ravo/utilities/currencies.h"
#include "ravo/utilities/languages.h"
#include "ravo/utilities/office_buttons.h"

namespace ravo::documents {
namespace {

using utilities::kCurrencies;
using utilities::kLanguages;
using utilities::kOffices;
using utilities::OfficeFacts;

// "a, b and c" (with `last` "and"), "a and b", "a".
std::string Listed(const std::vector<std::string>& words, std::string_view last) {
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0)
      text.append(i + 1 == words.size() ? std::string(" ").append(last).append(" ") : ", ");
    text.append(words[i]);
  }
  return text;
}

// The separator goes in only once `text` holds something, so empty words at the front leave no
// separator behind them.
std::string Joined(const std::vector<std::string>& words, std::string_view between) {
  std::string text;
  for (const std::string& w : words) text.append(text.empty() ? "" : between).append(w);
  return text;
}

// Row is deduced from the span, and deduction allows no conversion, so a table passed here must
// itself be a std::span of const rows. `word` gets a reference to the table's own row, not a copy,
// which PortOfExample relies on.
template <class Row, class Word>
std::vector<std::string> Each(std::span<const Row> rows, Word word) {
  std::vector<std::string> words;
  for (const Row& r : rows) words.push_back(word(r));
  return words;
}

// An office without a button goes by its key. Having no brackets, a plain key then also serves as
// the office's name and adds nothing to Places.
std::string Label(const OfficeFacts& office) {
  const utilities::OfficeButton* button = utilities::OfficeButtonOf(office.Key);
  return std::string(button != nullptr ? button->Label : office.Key);
}

// HOST stays as a literal word for the reader to replace. Nothing is put between it and the path,
// so the path has to bring its own leading slash.
std::string Address(const OfficeFacts& office) {
  return std::string(office.Scheme) + "://HOST" + std::string(office.Path);
}

// The places in brackets after the offices' names, each once, in alphabetical order.
std::vector<std::string> Places() {
  std::vector<std::string> places;
  for (const OfficeFacts& o : kOffices) {
    const std::string label = Label(o);
    const size_t open = label.find(" ("), close = label.rfind(')');
    // Once these tests pass, `close` lies at least two past `open`, because the blank and the
    // bracket come first, so the length computed below can't wrap around.
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    const std::string inside = label.substr(open + 2, close - open - 2);
    // Splits at " / ". For "A / B", of size 5, the first round finds 1, takes "A" and moves to 4;
    // the second finds no separator, so `to` is 5, "B" is taken, and 8 ends the loop.
    for (size_t from = 0; from <= inside.size();) {
      const size_t to = std::min(inside.find(" / ", from), inside.size());
      places.push_back(inside.substr(from, to - from));
      from = to + 3;
    }
  }
  // std::unique drops only neighbouring duplicates, so the sort has to come first.
  std::sort(places.begin(), places.end());
  places.erase(std::unique(places.begin(), places.end()), places.end());
  return places;
}

// The last office's example shows how a port is written.
std::string PortOfExample(const OfficeFacts& office) {
  // Compares addresses, not contents: the argument must be the element inside kOffices, since a
  // copy of the last row would get no port.
  return &office == &kOffices.back() ? ":8080" : "";
}

// The lines of an indented code block of the README.
std::string CodeBlock(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines)
    text.append(text.empty() ? "" : "\n").append("    ").append(line);
  return text;
}

// The words of a command line, broken with " \" before a word that would pass 96 columns.
std::vector<std::string> CommandLines(const std::vector<std::string>& words) {
  constexpr size_t kWidth = 96 - 4;  // within the code block's indent
  std::vector<std::string> lines(1);
  for (const std::string& w : words) {
    // Counts the joining blank and the two characters of " \", even for the last word. After 60
    // characters a word of 29 makes 92 and stays, while one of 30 makes 93 and moves down. An
    // empty line takes a word of whatever length, so an overlong one stands alone.
    if (!lines.back().empty() && lines.back().size() + 1 + w.size() + 2 > kWidth) {
      lines.back() += " \\";
      lines.emplace_back();
    }
    lines.back().append(lines.back().empty() ? "" : " ").append(w);
  }
  return lines;
}

// With the key "tadek" and the setting RAVO_TADEK_HOST this gives the setting, an equals sign and
// "tadek-host" in angle brackets.
std::string Placeholder(const OfficeFacts& office) {
  return std::string(office.HostSetting) + "=<" + std::string(office.Key) + "-host>";
}

// The blocks end without a newline, as RefreshedReadme adds the blank lines around them. A new
// block's name must keep to lower-case letters and hyphens, or the marker's name is cut short
// there.
std::optional<std::string> ReadmeBlock(std::string_view name) {
  if (name == "office-pages") {
    std::string table = "| Office | Its rate page | Its host setting |\n|---|---|---|";
    for (const OfficeFacts& o : kOffices)
      table.append("\n| ")
          .append(ShortName(o))
          .append(" | `")
          .append(Address(o))
          .append("` | `")
          .append(o.HostSetting)
          .append("` |");
    return table;
  }
  if (name == "environment-example") {
    std::vector<std::string> words = Each(kOffices, Placeholder);
    // The script comes last because the shell passes on only those assignments that stand before
    // the command.
    words.emplace_back("scripts/run.sh");
    return CodeBlock(CommandLines(words));
  }
  if (name == "settings-file-example") {
    std::vector<std::string> lines = {"# ~/.config/ravo/offices.conf"};
    for (const OfficeFacts& o : kOffices) lines.push_back(Placeholder(o) + PortOfExample(o));
    return CodeBlock(lines);
  }
  return std::nullopt;
}

// The characters of `text`, not its bytes.
size_t Width(std::string_view text) {
  // Each character has exactly one byte that isn't a continuation byte, so "Rzeszów" counts 7
  // though it takes 8 bytes.
  return static_cast<size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return !base::IsUtf8Continuation(c); }));
}

}  // namespace

std::string CountWord(size_t n) {
  // The index is the number itself, from 0 for "no" to 12 for "twelve"; 13 is the first written in
  // digits.
  static const char* const kWords[] = {"no",    "one",   "two",  "three", "four",   "five",  "six",
                                       "seven", "eight", "nine", "ten",   "eleven", "twelve"};
  return n < std::size(kWords) ? kWords[n] : std::to_string(n);
}

std::string OfficeName(const OfficeFacts& office) {
  const std::string label = Label(office);
  // Without brackets find gives npos, and substr then keeps the whole label.
  return label.substr(0, label.find(" ("));
}

std::string ShortName(const OfficeFacts& office) {
  const std::string name = OfficeName(office);
  // 7 is the length of "Kantor " with its blank; the two must change together.
  return name.starts_with("Kantor ") ? name.substr(7) : name;
}

// Bold words as roff lines in a sentence: ".BR EUR ,", ".B USD", "or", ".BR GBP" (a comma after
// each but the last two, the conjunction between those); the template writes what follows the
// last one.
std::string BoldListRoff(const std::vector<std::string>& words, const std::string& conjunction) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < words.size(); ++i) {
    // Adding to `i` rather than subtracting from size() keeps the unsigned arithmetic from
    // wrapping for lists of one word. A single word meets only the last condition and gets neither
    // comma nor conjunction.
    if (i + 2 < words.size()) lines.push_back(".BR " + words[i] + " ,");
    if (i + 2 == words.size()) lines.insert(lines.end(), {".B " + words[i], conjunction});
    if (i + 1 == words.size()) lines.push_back(".BR " + words[i]);
  }
  return Joined(lines, "\n");
}

std::optional<std::string> PlaceholderText(std::string_view name) {
  const auto host = [](const OfficeFacts& o) { return std::string(o.HostSetting); };
  const auto code = [](const auto& row) { return std::string(row.Code); };
  const auto key = [](const OfficeFacts& o) { return std::string(o.Key); };
  // Holds functions rather than finished strings, so a call computes only the text it was asked
  // for. Some of them refer to the three lambdas above, so the map must not outlive this call.
  const std::map<std::string_view, std::function<std::string()>> texts = {
      {"OFFICE_COUNT", [] { return CountWord(kOffices.size()); }},
      {"SETTING_COUNT", [] { return CountWord(kOffices.size() + 1); }},
      {"OFFICE_NAMES_AND", [] { return Listed(Each(kOffices, OfficeName), "and"); }},
      {"OFFICE_NAMES_OR", [] { return Listed(Each(kOffices, OfficeName), "or"); }},
      {"OFFICE_PLACES", [] { return Listed(Places(), "and"); }},
      {"CURRENCY_CODES", [&] { return Joined(Each(kCurrencies, code), ", "); }},
      {"CURRENCY_NAMES_OR",
       [] {
         return Listed(
             Each(kCurrencies,
                  [](const utilities::CurrencyFacts& c) { return std::string(c.InWords); }),
             "or");
       }},
      {"LANGUAGE_CODES", [&] { return Joined(Each(kLanguages, code), ", "); }},
      {"LANGUAGE_NAMES_OR",
       [] {
         return Listed(
             Each(kLanguages,
                  [](const utilities::LanguageFacts& l) { return std::string(l.NameInEnglish); }),
             "or");
       }},
      {"FIRST_HOST_SETTING", [&] { return host(kOffices.front()); }},
      {"HOST_SETTINGS_ROFF", [&] { return Joined(Each(kOffices, host), " \", \" "); }},
      {"CURRENCY_CODES_ROFF", [&] { return BoldListRoff(Each(kCurrencies, code), "or"); }},
      {"CURRENCY_CODES_ROFF_LUB", [&] { return BoldListRoff(Each(kCurrencies, code), "lub"); }},
      {"CURRENCY_CODES_ROFF_ODER", [&] { return BoldListRoff(Each(kCurrencies, code), "oder"); }},
      {"OFFICE_KEYS_ROFF_LUB", [&] { return BoldListRoff(Each(kOffices, key), "lub"); }},
      {"OFFICE_KEYS_ROFF_ODER", [&] { return BoldListRoff(Each(kOffices, key), "oder"); }},
      {"OFFICE_KEYS_SPACED", [&] { return Joined(Each(kOffices, key), " "); }},
      {"CURRENCY_CODES_SPACED", [&] { return Joined(Each(kCurrencies, code), " "); }},
      {"OFFICE_ENTRIES_ROFF",
       [] {
         return Joined(
             Each(kOffices,
                  [](const OfficeFacts& o) {
                    // The line after .TP is the entry's tag, here the key in bold, and the name
                    // below it becomes the indented text.
                    return std::string(".TP\n.B ")
                        .append(o.Key)
                        .append("\n")
                        .append(OfficeName(o))
                        .append(o.QuotedPer100 ? "; quotes its rates per 100 units." : ".");
                  }),
             "\n");
       }},
      {"OFFICE_PAGES_COMMENT",
       [] {
         // The widest name sets the column where the addresses begin. With "SuperSam" as the
         // widest (8), "Tadek" (5) gets 8 + 2 - 5 = 5 blanks. The count can't fall below 2, and
         // measuring characters instead of bytes keeps names with Polish letters in line.
         size_t widest = 0;
         for (const OfficeFacts& o : kOffices) widest = std::max(widest, Width(ShortName(o)));
         return Joined(Each(kOffices,
                            [&](const OfficeFacts& o) {
                              const std::string name = ShortName(o);
                              return std::string("#   ")
                                  .append(name)
                                  .append(widest + 2 - Width(name), ' ')
                                  .append(Address(o));
                            }),
                       "\n");
       }},
      {"HOST_SETTING_LINES",
       [] {
         return Joined(Each(kOffices,
                            [](const OfficeFacts& o) {
                              return std::string("#")
                                  .append(o.HostSetting)
                                  .append("=")
                                  .append(o.Key)
                                  .append(".example.com")
                                  .append(PortOfExample(o));
                            }),
                       "\n");
       }},
  };
  const auto found = texts.find(name);
  if (found == texts.end()) return std::nullopt;
  return found->second();
}

base::Result<std::string> FillTemplate(std::string_view text) {
  auto isNameChar = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  };
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t open = text.find('@', at);
    if (open == std::string_view::npos) break;
    size_t end = open + 1;
    while (end < text.size() && isNameChar(text[end])) ++end;
    out.append(text.substr(at, open - at));
    // A name needs at least one character, a capital in front and a closing '@'. So "@@" and
    // "@2X@" remain as they are.
    const bool placeholder = end > open + 1 && end < text.size() && text[end] == '@' &&
                             text[open + 1] >= 'A' && text[open + 1] <= 'Z';
    if (!placeholder) {
      out += '@';
      // Steps over this one '@' only, since the '@' that ended the rejected name may open a real
      // one: in "@1@OFFICE_COUNT@" the second does.
      at = open + 1;
      continue;
    }
    const std::string_view name = text.substr(open + 1, end - open - 1);
    const std::optional<std::string> filled = PlaceholderText(name);
    if (!filled)
      return {{}, base::NewFailure(std::string("unknown placeholder @").append(name).append("@"))};
    // The filled words go straight to the output and aren't scanned again, so an '@' in a table's
    // text can't start another placeholder.
    out += *filled;
    at = end + 1;
  }
  if (at < text.size()) out.append(text.substr(at));
  return {std::move(out), std::nullopt};
}

std::string Reflowed(std::string_view text, size_t width) {
  std::string out;
  std::string line;
  // Does nothing when no words are waiting, so it may be called at every blank line and once more
  // at the end.
  auto endLine = [&] {
    if (!line.empty()) out.append(line).append("\n");
    line.clear();
  };
  size_t at = 0;
  while (at < text.size()) {
    // A last line without a newline ends at the text's size; `at` then passes the size and stops
    // the loop.
    const size_t eol = std::min(text.find('\n', at), text.size());
    const std::string_view source = text.substr(at, eol - at);
    at = eol + 1;
    if (source.find_first_not_of(" \t") == std::string_view::npos) {
      endLine();
      // A run of blank lines shrinks to one, and those before the first paragraph vanish because
      // `out` is still empty.
      if (!out.empty() && !out.ends_with("\n\n")) out += '\n';
      continue;
    }
    for (size_t from = 0; from < source.size();) {
      const size_t start = source.find_first_not_of(" \t", from);
      if (start == std::string_view::npos) break;
      const size_t stop = std::min(source.find_first_of(" \t", start), source.size());
      const std::string_view word = source.substr(start, stop - start);
      // `line` lives on across source lines, so a newline inside a paragraph counts as a blank. At
      // width 20 a line of 14 takes a word of 5 (14 + 1 + 5 = 20) but not one of 6. A word wider
      // than the limit gets a line to itself.
      if (!line.empty() && Width(line) + 1 + Width(word) > width) endLine();
      line.append(line.empty() ? "" : " ").append(word);
      from = stop;
    }
  }
  // The last paragraph may have no blank line after it to flush it. The trimming below then leaves
  // one newline at the end.
  endLine();
  while (out.ends_with("\n\n")) out.pop_back();
  return out;
}

base::Result<std::string> RefreshedReadme(std::string_view readme) {
  constexpr std::string_view kBegin = "<!-- begin ", kEnd = "<!-- end ";
  std::string out;
  size_t at = 0;
  while (true) {
    const size_t begin = readme.find(kBegin, at);
    if (begin == std::string_view::npos) break;
    const size_t nameStart = begin + kBegin.size();
    // The name needs a blank after it, or the dashes that close the marker would be read as part
    // of it. The rest of that line is free for a note, as it is copied unchanged.
    const size_t nameEnd = readme.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", nameStart);
    const std::string name(readme.substr(nameStart, nameEnd - nameStart));
    const size_t lineEnd = readme.find('\n', begin);
    const std::string endMarker = std::string(kEnd) + name + " -->";
    // Searching from the end of the begin line means an end marker on that same line doesn't
    // count. If there is no line end, this search fails too, and both cases share one message.
    const size_t end = readme.find(endMarker, lineEnd);
    if (lineEnd == std::string_view::npos || end == std::string_view::npos)
      return {{},
              base::NewFailure(std::string("the block ")
                                   .append(name)
                                   .append(" has no \"")
                                   .append(endMarker)
                                   .append("\""))};
    const std::optional<std::string> block = ReadmeBlock(name);
    if (!block) return {{}, base::NewFailure(std::string("unknown block ").append(name))};
    // Copies up to and including the begin line, then the new block; the old lines up to `end` are
    // skipped. The end marker itself is copied with the next piece, so refreshing an already
    // refreshed text gives the same text again.
    out.append(readme.substr(at, lineEnd + 1 - at)).append("\n").append(*block).append("\n\n");
    at = end;
  }
  out.append(readme.substr(at));
  return {std::move(out), std::nullopt};
}

}  // namespace ravo::documents

// ravo-rates' catalogs against its source: every text that the source wraps (xgettext finds
// them, po/extract.sh) is translated in every language of po/LINGUAS (the window's, English
// aside), in all its plural forms,
// with the placeholders and the options of the English; and Filled, which fills a translation's
// placeholders, reads nothing else from it.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "devkit/process.h"
#include "ravo/utilities/languages.h"
#include "translate.h"

namespace ravo::testing {
namespace {

// One entry of a .po or .pot file.
struct PoEntry {
  std::string Context, Id, Plural;
  std::vector<std::string> Texts;  // msgstr, or msgstr[0], msgstr[1], ...
  bool Fuzzy = false;
};

std::string Unquoted(const std::string& line) {
  const size_t open = line.find('"'), close = line.rfind('"');
  std::string out;
  for (size_t i = open + 1; i < close; ++i) {
    if (line[i] != '\\' || i + 1 == close) {
      out += line[i];
      continue;
    }
    const char c = line[++i];
    out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
  }
  return out;
}

// The entries of a catalog, without obsolete ones (#~); the header is the one with an empty Id.
std::vector<PoEntry> ReadPo(const std::string& text) {
  std::vector<PoEntry> entries;
  PoEntry entry;
  std::string* field = nullptr;
  bool started = false;
  auto finish = [&] {
    if (started) entries.push_back(entry);
    entry = {};
    field = nullptr;
    started = false;
  };
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end == std::string::npos ? end : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    if (line.empty()) {
      finish();
    } else if (line.starts_with("#,")) {
      entry.Fuzzy = entry.Fuzzy || line.find("fuzzy") != std::string::npos;
    } else if (line.starts_with("#")) {
      continue;
    } else if (line.starts_with("\"")) {
      if (field) *field += Unquoted(line);
    } else {
      started = true;
      const std::string keyword = line.substr(0, line.find(' '));
      if (keyword == "msgctxt") {
        field = &entry.Context;
      } else if (keyword == "msgid") {
        field = &entry.Id;
      } else if (keyword == "msgid_plural") {
        field = &entry.Plural;
      } else {  // msgstr, msgstr[N]
        entry.Texts.emplace_back();
        field = &entry.Texts.back();
      }
      *field = Unquoted(line);
    }
  }
  finish();
  return entries;
}

// What a translation must keep of its English: the placeholders ("{office}") and the options
// ("--every"), each as often.
std::multiset<std::string> KeptWords(const std::string& text) {
  std::multiset<std::string> kept;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') {
      const size_t close = text.find('}', i);
      if (close != std::string::npos) kept.insert(text.substr(i, close - i + 1));
    } else if (text.compare(i, 2, "--") == 0 && i + 2 < text.size() && text[i + 2] >= 'a' &&
               text[i + 2] <= 'z' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '[')) {
      size_t end = i + 2;
      while (end < text.size() && ((text[end] >= 'a' && text[end] <= 'z') || text[end] == '-'))
        ++end;
      kept.insert(text.substr(i, end - i));
      i = end - 1;
    }
  }
  return kept;
}

using Key = std::tuple<std::string, std::string, std::string>;  // context, id, plural

std::map<Key, PoEntry> ByKey(const std::vector<PoEntry>& entries) {
  std::map<Key, PoEntry> out;
  for (const PoEntry& e : entries)
    if (!e.Id.empty()) out[{e.Context, e.Id, e.Plural}] = e;
  return out;
}

// How many plural forms the catalog's header says its language has; 0 when it says none.
size_t PluralForms(const std::vector<PoEntry>& entries) {
  for (const PoEntry& e : entries) {
    if (!e.Id.empty() || e.Texts.empty()) continue;
    const size_t at = e.Texts[0].find("nplurals=");
    return at == std::string::npos ? 0 : std::stoul(e.Texts[0].substr(at + 9));
  }
  return 0;
}

std::vector<std::string> Languages() {
  std::vector<std::string> languages;
  const std::string list = devkit::ReadFile(RAVO_SOURCE_DIR "/po/LINGUAS");
  for (size_t at = 0; at < list.size();) {
    const size_t end = list.find('\n', at);
    const std::string line = list.substr(at, end - at);
    if (!line.empty() && line[0] != '#') languages.push_back(line);
    at = end == std::string::npos ? list.size() : end + 1;
  }
  return languages;
}

TEST(Catalogs, TranslateEveryTextOfTheSourceKeepingItsPlaceholdersAndOptions) {
  ASSERT_NE(devkit::FindProgram("xgettext"), "") << "scripts/setup.sh installs gettext";
  const std::string dir = devkit::MakeTempDir("ravo-catalogs-");
  const std::string pot = dir + "/ravo-rates.pot";
  ASSERT_EQ(devkit::RunCommand({RAVO_SOURCE_DIR "/po/extract.sh", pot}, dir + "/log"), 0)
      << devkit::ReadFile(dir + "/log");
  const std::map<Key, PoEntry> wrapped = ByKey(ReadPo(devkit::ReadFile(pot)));
  devkit::RemoveTree(dir);
  // The source's texts are found: the usage line's word and a plural among them.
  ASSERT_TRUE(wrapped.count({"", "usage:", ""}));
  ASSERT_TRUE(std::any_of(wrapped.begin(), wrapped.end(),
                          [](const auto& w) { return !w.second.Plural.empty(); }));

  // The window's languages, English aside, each with its catalog.
  const std::vector<std::string> languages = Languages();
  std::vector<std::string> window;
  for (const utilities::LanguageFacts& l : utilities::kLanguages)
    if (l.Code != "EN") window.push_back(base::AsciiLowered(std::string(l.Code)));
  EXPECT_EQ(languages, window);
  const std::string update = "; po/extract.sh and msgmerge bring it up to date (see po/extract.sh)";
  for (const std::string& language : languages) {
    SCOPED_TRACE(language);
    const std::vector<PoEntry> entries =
        ReadPo(devkit::ReadFile(RAVO_SOURCE_DIR "/po/" + language + ".po"));
    const size_t forms = PluralForms(entries);
    ASSERT_GT(forms, 0u) << "no Plural-Forms in the header";
    const std::map<Key, PoEntry> translated = ByKey(entries);
    for (const auto& [key, english] : wrapped) {
      SCOPED_TRACE(english.Id);
      const auto it = translated.find(key);
      if (it == translated.end()) {
        ADD_FAILURE() << "not in po/" << language << ".po" << update;
        continue;
      }
      const PoEntry& t = it->second;
      EXPECT_FALSE(t.Fuzzy) << "marked fuzzy: to be checked and translated";
      EXPECT_EQ(t.Texts.size(), english.Plural.empty() ? 1 : forms);
      for (const std::string& text : t.Texts) {
        EXPECT_NE(text, "") << "not translated";
        EXPECT_EQ(KeptWords(text), KeptWords(english.Id)) << text;
      }
    }
    for (const auto& [key, t] : translated)
      EXPECT_TRUE(wrapped.count(key)) << "po/" << language << ".po translates \"" << t.Id
                                      << "\", which the source no longer has" << update;
  }
}

TEST(Catalogs, KeptWordsAreThePlaceholdersAndTheOptions) {
  EXPECT_EQ(KeptWords("--every {value} is too long; choose --json or [--csv], not x--y"),
            (std::multiset<std::string>{"--every", "{value}", "--json", "--csv"}));
  EXPECT_EQ(KeptWords("{file}-shm beside {file}"),
            (std::multiset<std::string>{"{file}", "{file}"}));
}

TEST(Filled, ReplacesOnlyTheNamedPlaceholdersOnceAndReadsNothingElse) {
  const struct {
    std::string Format, Filled;
  } cases[] = {
      {"{office} sells at {rate}", "tadek sells at 4.31"},
      {"{rate} {rate}", "4.31 4.31"},
      // A value is never read as a format, though it holds a placeholder.
      {"kept in {file}", "kept in /tmp/{rate}%s%n"},
      // What a translation may bring: names the caller does not give, printf's formats, braces
      // without an end; they stay as they are.
      {"{currency} %s %n %1$s {", "{currency} %s %n %1$s {"},
      {"{a {office}}", "{a tadek}"},
      {"}{office}{", "}tadek{"},
      {"{}", "{}"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Format);
    EXPECT_EQ(rates::Filled(c.Format,
                            {{"office", "tadek"}, {"rate", "4.31"}, {"file", "/tmp/{rate}%s%n"}}),
              c.Filled);
  }
}

}  // namespace
}  // namespace ravo::testing

// The Windows resource script compiled with mingw-w64's windres into a .res file, read back
// record by record: the icon group the window takes its icon from, and the manifest the loader
// reads (DPI awareness, execution level, common controls 6, supported Windows versions).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>

#include "devkit/process.h"
#include "resources/res_file.h"
#include "resources/xml_elements.h"

namespace ravo::testing {
namespace {

// Windows' predefined type numbers; Find matches them against entries whose type is a number, not
// a string.
constexpr uint16_t kRtIcon = 3;
constexpr uint16_t kRtGroupIcon = 14;
constexpr uint16_t kRtManifest = 24;
constexpr const char* kWindres = "x86_64-w64-mingw32-windres";

// Error is empty when compiling and reading both succeeded. After a read error Bytes is still set
// and Entries holds the records before the bad one, so each test that uses this asserts on Error
// first.
struct Compiled {
  std::string Error;
  std::string Bytes;  // the .res file
  std::vector<ResEntry> Entries;
};

// The script configured by the build, compiled once for all tests here.
const Compiled& CompiledScript() {
  // The static's initialiser runs on the first call only, so windres starts once however many
  // tests ask. A failure is kept the same way and reported by each of them.
  static const Compiled compiled = [] {
    Compiled c;
    const std::string windres = devkit::FindProgram(kWindres);
    if (windres.empty()) {
      c.Error = std::string(kWindres) +
                " is not on PATH: install the Debian package binutils-mingw-w64-x86-64 "
                "(scripts/setup.sh does)";
      return c;
    }
    const std::string dir = devkit::MakeTempDir("ravo-res-");
    const std::string res = dir + "/ravo.res";
    const std::string log = dir + "/windres.log";
    if (devkit::RunCommand({windres, "-O", "res", RAVO_RC_FILE, res}, log) != 0) {
      // The log has to be read here, before RemoveTree deletes the directory that holds it.
      c.Error = windres + " failed on " RAVO_RC_FILE ":\n" + devkit::ReadFile(log);
    } else {
      c.Bytes = devkit::ReadFile(res);
      ResFile file = ReadResFile(c.Bytes);
      c.Error = file.Error;
      c.Entries = std::move(file.Entries);
    }
    devkit::RemoveTree(dir);
    return c;
  }();
  return compiled;
}

// The entry with number `type` and number `name`, or null; const or not, as `entries` is.
template <typename Entries>
auto Find(Entries& entries, uint16_t type, uint16_t name) -> decltype(&entries[0]) {
  // Returns the first match, as a pointer into `entries`: it dangles once the vector reallocates
  // or goes away. The Text checks matter because a string id leaves Number at 0.
  for (auto& e : entries)
    if (e.Type.Text.empty() && e.Type.Number == type && e.Name.Text.empty() &&
        e.Name.Number == name)
      return &e;
  return nullptr;
}

// Width and height of a PNG image (IHDR) or of a BMP-style icon image (BITMAPINFOHEADER, whose
// height counts the colour and the mask rows), and whether it holds 32 bits per pixel.
bool ImageSize(std::string_view image, uint32_t& width, uint32_t& height, bool& is32Bit) {
  constexpr std::string_view kPng("\x89PNG\r\n\x1a\n", 8);
  // PNG stores its integers big-endian, so Le32 would read them the wrong way round.
  const auto be32 = [&](size_t at) {
    return uint32_t(uint8_t(image[at])) << 24 | uint32_t(uint8_t(image[at + 1])) << 16 |
           uint32_t(uint8_t(image[at + 2])) << 8 | uint8_t(image[at + 3]);
  };
  if (image.starts_with(kPng)) {
    // 33 bytes are the 8-byte signature plus the whole IHDR chunk: length 4, type 4, data 13,
    // checksum 4. The type sits at 12, after signature and length, and the width at 16 starts the
    // data.
    if (image.size() < 33 || image.substr(12, 4) != "IHDR") return false;
    width = be32(16);
    height = be32(20);
    is32Bit = image[24] == 8 && image[25] == 6;  // 8-bit samples, RGBA
    return true;
  }
  // The header's first field is its own size, 40 for BITMAPINFOHEADER; this is what rejects data
  // that is no image.
  if (image.size() < 40 || Le32(image, 0) != 40) return false;
  width = Le32(image, 4);
  // A 48 px icon image stores 96 here, 48 colour rows and 48 mask rows.
  height = Le32(image, 8) / 2;
  is32Bit = Le16(image, 14) == 32;
  return true;
}

// What is wrong with icon group 1: it must list exactly the images of 256, 64, 48, 32 and 16 px,
// 32 bits each, every one an RT_ICON of the file holding an image of that size.
std::vector<std::string> IconGroupProblems(const std::vector<ResEntry>& entries) {
  std::vector<std::string> problems;
  const ResEntry* group = Find(entries, kRtGroupIcon, 1);
  // Without a group, or with a malformed one, there is nothing to go through, so these cases
  // return at once; later problems are gathered so that one run shows them all.
  if (!group) return {"no icon group (type 14) named 1"};
  const std::string_view dir = group->Data;
  if (dir.size() < 6 || Le16(dir, 0) != 0 || Le16(dir, 2) != 1) return {"bad GRPICONDIR header"};
  const size_t count = Le16(dir, 4);
  // Five images take 6 + 14 * 5 = 76 bytes. Demanding the exact size also keeps every field read
  // in the loop below within `dir`.
  if (dir.size() != 6 + 14 * count)
    return {"GRPICONDIR of " + std::to_string(dir.size()) + " bytes for " + std::to_string(count) +
            " images"};
  // A multiset, so that a size listed twice does not pass for a complete group.
  std::multiset<uint32_t> sizes;
  for (size_t i = 0; i < count; ++i) {
    const size_t at = 6 + 14 * i;
    const uint32_t width = uint8_t(dir[at]) ? uint8_t(dir[at]) : 256;  // 0 stands for 256
    const uint32_t height = uint8_t(dir[at + 1]) ? uint8_t(dir[at + 1]) : 256;
    const uint16_t bits = Le16(dir, at + 6);
    const uint32_t bytes = Le32(dir, at + 8);
    const uint16_t id = Le16(dir, at + 12);
    const std::string which = "image " + std::to_string(i) + " (icon " + std::to_string(id) + ")";
    // Recorded before the RT_ICON is looked up, so a missing icon is reported as just that and not
    // as a missing size too.
    sizes.insert(width);
    if (width != height) problems.push_back(which + " is not square");
    if (bits != 32) problems.push_back(which + " has " + std::to_string(bits) + " bits per pixel");
    const ResEntry* icon = Find(entries, kRtIcon, id);
    if (!icon) {
      problems.push_back(which + ": no RT_ICON with that number");
      // The remaining checks read the icon's data, which does not exist here.
      continue;
    }
    if (icon->Data.size() != bytes) problems.push_back(which + ": size differs from the RT_ICON");
    uint32_t w = 0, h = 0;
    bool is32Bit = false;
    if (!ImageSize(icon->Data, w, h, is32Bit)) {
      problems.push_back(which + ": neither PNG nor BMP");
    } else if (w != width || h != height || !is32Bit) {
      problems.push_back(which + ": the image is " + std::to_string(w) + "x" + std::to_string(h) +
                         (is32Bit ? "" : ", not 32-bit") + " where the group says " +
                         std::to_string(width));
    }
  }
  if (sizes != std::multiset<uint32_t>{256, 64, 48, 32, 16})
    problems.push_back("the group's images are not exactly 256, 64, 48, 32 and 16 px");
  return problems;
}

// What the manifest fails to declare. Each element is looked up by its place in the document
// and its namespace, since Windows ignores one that is anywhere else.
std::vector<std::string> ManifestProblems(std::string_view xml) {
  const XmlDocument doc = ReadXml(xml);
  if (!doc.Error.empty()) return {"manifest is not well formed: " + doc.Error};
  std::vector<std::string> problems;
  // Every element at exactly this path whose default namespace is `ns`, in document order. The
  // pointers refer into `doc`, which is not changed afterwards.
  const auto all = [&](const std::string& path, const std::string& ns) {
    std::vector<const XmlElement*> found;
    for (int i = 0; i < int(doc.Elements.size()); ++i)
      if (PathOf(doc, i) == path && NamespaceOf(doc, i) == ns) found.push_back(&doc.Elements[i]);
    return found;
  };
  // For elements that must occur exactly once. None and several are both reported here, and null
  // tells the caller to skip its check of the value.
  const auto one = [&](const std::string& path, const std::string& ns) -> const XmlElement* {
    const std::vector<const XmlElement*> found = all(path, ns);
    if (found.size() == 1) return found[0];
    problems.push_back(std::to_string(found.size()) + " elements " + path + " in " + ns);
    return nullptr;
  };
  // A missing attribute reads as "(none)", which equals no expected value, so it fails the same
  // comparisons as a wrong one and shows up in the message.
  const auto attribute = [](const XmlElement& e, const std::string& name) {
    const auto it = e.Attributes.find(name);
    return it == e.Attributes.end() ? std::string("(none)") : it->second;
  };
  // Trims the white space at both ends, so a value on a line of its own compares equal; text of
  // white space alone gives "".
  const auto text = [](const XmlElement& e) {
    const size_t from = e.Text.find_first_not_of(" \t\r\n");
    return from == std::string::npos
               ? ""
               : e.Text.substr(from, e.Text.find_last_not_of(" \t\r\n") - from + 1);
  };
  const std::string asmV1 = "urn:schemas-microsoft-com:asm.v1";
  const std::string asmV3 = "urn:schemas-microsoft-com:asm.v3";

  // The two settings share this path but live in different namespaces, the 2005 and the 2016 one,
  // so each is looked up with its own.
  const std::string settings = "assembly/application/windowsSettings/";
  if (const XmlElement* e =
          one(settings + "dpiAware", "http://schemas.microsoft.com/SMI/2005/WindowsSettings")) {
    if (text(*e) != "true") problems.push_back("dpiAware is '" + text(*e) + "'");
  }
  if (const XmlElement* e =
          one(settings + "dpiAwareness", "http://schemas.microsoft.com/SMI/2016/WindowsSettings")) {
    if (text(*e) != "permonitorv2,system") problems.push_back("dpiAwareness is '" + text(*e) + "'");
  }
  if (const XmlElement* e =
          one("assembly/trustInfo/security/requestedPrivileges/requestedExecutionLevel", asmV3)) {
    if (attribute(*e, "level") != "asInvoker")
      problems.push_back("execution level " + attribute(*e, "level"));
    if (attribute(*e, "uiAccess") != "false")
      problems.push_back("uiAccess " + attribute(*e, "uiAccess"));
  }
  // One dependency has to match in all four attributes; further dependencies are allowed, which is
  // why this uses `all` and not `one`.
  bool commonControls6 = false;
  for (const XmlElement* e : all("assembly/dependency/dependentAssembly/assemblyIdentity", asmV1)) {
    commonControls6 |= attribute(*e, "type") == "win32" &&
                       attribute(*e, "name") == "Microsoft.Windows.Common-Controls" &&
                       attribute(*e, "version") == "6.0.0.0" &&
                       attribute(*e, "publicKeyToken") == "6595b64144ccf1df";
  }
  if (!commonControls6) problems.push_back("no dependency on Microsoft.Windows.Common-Controls 6");
  std::set<std::string> systems;
  for (const XmlElement* e : all("assembly/compatibility/application/supportedOS",
                                 "urn:schemas-microsoft-com:compatibility.v1")) {
    // Lower-cased because the expected ids are written that way and the case of a GUID's hex
    // digits carries no meaning.
    std::string id = attribute(*e, "Id");
    std::transform(id.begin(), id.end(), id.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    systems.insert(id);
  }
  const std::set<std::string> expected = {
      "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // Windows 7
      "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // Windows 8
      "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // Windows 8.1
      "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // Windows 10 and 11
  };
  // Equality of the sets catches an extra id as well as a missing one; an id given twice counts
  // once.
  if (systems != expected) problems.push_back("supportedOS ids are not those of 7, 8, 8.1, 10/11");
  return problems;
}

// Gives "" for an empty list, so that comparing with "" passes when there are no problems and
// otherwise prints every one of them.
std::string Lines(const std::vector<std::string>& problems) {
  std::string out;
  for (const std::string& p : problems) out += "\n  " + p;
  return out;
}

TEST(WindowsResources, ScriptCompilesToTheIconGroupAndTheManifest) {
  const Compiled& c = CompiledScript();
  ASSERT_EQ(c.Error, "");
  EXPECT_EQ(Lines(IconGroupProblems(c.Entries)), "");

  const ResEntry* manifest = Find(c.Entries, kRtManifest, 1);
  ASSERT_NE(manifest, nullptr) << "no RT_MANIFEST resource named 1";
  // EXPECT_TRUE on the comparison keeps both manifests out of the failure output.
  EXPECT_TRUE(manifest->Data == devkit::ReadFile(RAVO_MANIFEST_FILE))
      << "the manifest resource is not the bytes of " RAVO_MANIFEST_FILE;
  EXPECT_EQ(Lines(ManifestProblems(manifest->Data)), "");

  // Padding to a 4-byte boundary is at most 3 bytes, so cutting 5 always removes part of the last
  // record itself, which the reader has to report.
  EXPECT_NE(ReadResFile(std::string_view(c.Bytes).substr(0, c.Bytes.size() - 5)).Error, "")
      << "a .res cut short reads as whole";
}

// The checks above must notice each way the icon group can be wrong.
TEST(WindowsResources, IconGroupCheckCatchesEachFault) {
  const Compiled& c = CompiledScript();
  ASSERT_EQ(c.Error, "");
  // The helpers below dereference what Find returns, so the group must be there.
  ASSERT_NE(Find(c.Entries, kRtGroupIcon, 1), nullptr);
  using Entries = std::vector<ResEntry>;
  // Returns a reference to the entry's own bytes, so assigning through it damages that copy of the
  // entries.
  const auto group = [](Entries& e) -> std::string& { return Find(e, kRtGroupIcon, 1)->Data; };
  // The RT_ICON that the group's entry `image` names.
  const auto iconOf = [&](Entries& e, int image) {
    // Skips the 6-byte header and `image` entries of 14 bytes, then reads the icon number at byte
    // 12: for image 3 that is offset 60.
    return Find(e, kRtIcon, Le16(group(e), 6 + 14 * image + 12));
  };
  // Most damages leave the earlier checks satisfied so that a particular later one has to notice.
  // Dropping an image shortens the group to 62 bytes and also sets the count to 4, so the sizes
  // still agree and only the list of sizes is wrong. The 40 goes into both the width and the
  // height byte, 34 and 35, so the image stays square. "JUNK" replaces four bytes with four, so
  // the length still matches.
  const std::pair<std::string, std::function<void(Entries&)>> faults[] = {
      {"group named 2", [&](Entries& e) { Find(e, kRtGroupIcon, 1)->Name.Number = 2; }},
      {"one image fewer", [&](Entries& e) { group(e).resize(6 + 14 * 4), group(e)[4] = 4; }},
      {"24-bit image", [&](Entries& e) { group(e)[6 + 14 * 2 + 6] = 24; }},
      {"48 px listed as 40",
       [&](Entries& e) { group(e)[6 + 14 * 2] = group(e)[6 + 14 * 2 + 1] = 40; }},
      {"RT_ICON missing", [&](Entries& e) { iconOf(e, 3)->Type.Number = 99; }},
      {"image not an image", [&](Entries& e) { iconOf(e, 1)->Data.replace(0, 4, "JUNK"); }},
      {"images swapped", [&](Entries& e) { std::swap(iconOf(e, 3)->Data, iconOf(e, 4)->Data); }},
  };
  for (const auto& [name, damage] : faults) {
    // A fresh copy for each fault: the compiled script is shared by the tests, and one damage must
    // not hide another.
    Entries entries = c.Entries;
    damage(entries);
    EXPECT_FALSE(IconGroupProblems(entries).empty()) << name;
  }
}

// The manifest check must notice each declaration that goes missing or changes.
TEST(WindowsResources, ManifestCheckCatchesEachFault) {
  const std::string manifest = devkit::ReadFile(RAVO_MANIFEST_FILE);
  // The unedited manifest must pass first; otherwise the edited ones would fail for a reason that
  // has nothing to do with the edit.
  ASSERT_EQ(Lines(ManifestProblems(manifest)), "");
  // Each edit alters one declaration or what it depends on. Changing SMI/2005/WindowsSettings
  // moves dpiAware into another namespace, where the lookup finds 0 elements. The commented-out
  // supportedOS checks that comments do not count, and </trustinfo> that names are compared with
  // their case, which makes the document malformed.
  const std::pair<std::string, std::string> edits[] = {
      {">true</dpiAware>", ">false</dpiAware>"},
      {"SMI/2005/WindowsSettings", "SMI/2005/Settings"},
      {">permonitorv2,system<", ">system<"},
      {"level=\"asInvoker\"", "level=\"requireAdministrator\""},
      {"uiAccess=\"false\"", "uiAccess=\"true\""},
      {"version=\"6.0.0.0\"", "version=\"5.82.0.0\""},
      {"<supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>",
       "<!-- <supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/> -->"},
      {"<compatibility xmlns=\"urn:schemas-microsoft-com:compatibility.v1\">", "<compatibility>"},
      {"</trustInfo>", "</trustinfo>"},
  };
  for (const auto& [from, to] : edits) {
    const size_t at = manifest.find(from);
    // Fails when the manifest no longer contains the text, since the edit would then test nothing.
    ASSERT_NE(at, std::string::npos) << from;
    std::string edited = manifest;
    edited.replace(at, from.size(), to);
    EXPECT_FALSE(ManifestProblems(edited).empty()) << from << " -> " << to;
  }
}

}  // namespace
}  // namespace ravo::testing

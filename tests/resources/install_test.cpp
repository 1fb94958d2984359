// What `cmake --install` puts under a prefix, the files that the Debian package is made of: the
// icon theme's sizes, the bash completion, the settings example, the licence in the copyright
// file and in the AppStream metadata, which appstreamcli passes with its pedantic checks.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "devkit/process.h"
#include "resources/xml_elements.h"

namespace ravo::testing {
namespace {

// The build installed into a fresh prefix for each test.
struct Installed : ::testing::Test {
  std::string Prefix = devkit::MakeTempDir("ravo-install-");
  void SetUp() override {
    const int status = devkit::RunCommand(
        {"cmake", "--install", RAVO_BUILD_DIR, "--prefix", Prefix}, Prefix + "/install.log");
    ASSERT_EQ(status, 0) << devkit::ReadFile(Prefix + "/install.log");
  }
  void TearDown() override { devkit::RemoveTree(Prefix); }
};

// Width and height from a PNG file's IHDR chunk; 0 x 0 when it is no PNG.
std::pair<uint32_t, uint32_t> PngSize(const std::string& png) {
  if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
      png.compare(12, 4, "IHDR") != 0)
    return {0, 0};
  const auto be32 = [&](size_t at) {
    return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
           uint32_t(uint8_t(png[at + 2])) << 8 | uint8_t(png[at + 3]);
  };
  return {be32(16), be32(20)};
}

TEST_F(Installed, IconsForEverySizeOfTheIconTheme) {
  for (uint32_t size : {16u, 32u, 48u, 64u, 128u, 256u}) {
    const std::string n = std::to_string(size);
    const std::string path = Prefix + "/share/icons/hicolor/" + n + "x" + n + "/apps/ravo.png";
    EXPECT_EQ(PngSize(devkit::ReadFile(path)), std::make_pair(size, size)) << path;
  }
}

TEST_F(Installed, CompletionAndSettingsExample) {
  // The build writes the completion and the example from their templates and the program's
  // tables.
  EXPECT_EQ(devkit::ReadFile(Prefix + "/share/bash-completion/completions/ravo-rates"),
            devkit::ReadFile(RAVO_BUILD_DIR "/tools/ravo_rates/ravo-rates.bash"));
  EXPECT_EQ(devkit::ReadFile(Prefix + "/share/doc/ravo/offices.conf.example"),
            devkit::ReadFile(RAVO_BUILD_DIR "/resources/docs/offices.conf.example"));
}

// ravo-rates speaks Polish and German from the catalogs installed beside it, wherever the
// prefix is, and its manual page is there in both languages too.
TEST_F(Installed, RavoRatesFindsItsCatalogsUnderThePrefix) {
  const struct {
    std::string Language, Locale, Usage;
  } languages[] = {{"pl", "pl_PL.UTF-8", "użycie: "}, {"de", "de_DE.UTF-8", "Aufruf: "}};
  for (const auto& l : languages) {
    SCOPED_TRACE(l.Language);
    EXPECT_EQ(
        devkit::ReadFile(Prefix + "/share/locale/" + l.Language + "/LC_MESSAGES/ravo-rates.mo"),
        devkit::ReadFile(RAVO_BUILD_DIR "/tools/share/locale/" + l.Language +
                         "/LC_MESSAGES/ravo-rates.mo"));
    EXPECT_TRUE(std::filesystem::is_regular_file(Prefix + "/share/man/" + l.Language +
                                                 "/man1/ravo-rates.1.gz"));
    devkit::Launch launch;
    launch.Argv = {Prefix + "/bin/ravo-rates", "--help"};
    launch.Unset = {"LANGUAGE", "LC_ALL", "LC_MESSAGES"};
    launch.Env = {"LANG=" + l.Locale};
    launch.Out = devkit::Sink::File;
    launch.OutFile = Prefix + "/help";
    ASSERT_EQ(devkit::RunToEnd(launch).value_or(-1), 0);
    EXPECT_EQ(devkit::ReadFile(Prefix + "/help").rfind(l.Usage, 0), 0u)
        << devkit::ReadFile(Prefix + "/help");
  }
}

TEST_F(Installed, TheLicenceIsMitEverywhere) {
  const std::string licence = devkit::ReadFile(RAVO_SOURCE_DIR "/LICENSE");
  ASSERT_EQ(licence.rfind("MIT License\n\nCopyright (c) 2026 the Ravo authors\n", 0), 0u);
  const std::string copyright = devkit::ReadFile(Prefix + "/share/doc/ravo/copyright");
  EXPECT_NE(copyright.find(licence), std::string::npos) << copyright;
  EXPECT_EQ(copyright.find("All rights reserved"), std::string::npos);

  const std::string metainfo = Prefix + "/share/metainfo/invalid.ravo.Ravo.metainfo.xml";
  const XmlDocument doc = ReadXml(devkit::ReadFile(metainfo));
  ASSERT_EQ(doc.Error, "");
  std::map<std::string, std::string> licences;
  for (int i = 0; i < int(doc.Elements.size()); ++i) {
    const std::string path = PathOf(doc, i);
    if (path.ends_with("_license")) licences[path] = doc.Elements[i].Text;
  }
  EXPECT_EQ(licences, (std::map<std::string, std::string>{{"component/metadata_license", "CC0-1.0"},
                                                          {"component/project_license", "MIT"}}));

  const std::string appstream = devkit::FindProgram("appstreamcli");
  ASSERT_NE(appstream, "") << "appstreamcli is not on PATH: scripts/setup.sh installs appstream";
  const std::string log = Prefix + "/appstream.log";
  EXPECT_EQ(devkit::RunCommand({appstream, "validate", "--pedantic", "--no-net", metainfo}, log), 0)
      << devkit::ReadFile(log);
}

}  // namespace
}  // namespace ravo::testing

// The fuzz targets' seeds, and every input that once crashed, leaked, hung or broke a rule in a
// fuzz run, through the checks that the targets make (checks.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "devkit/process.h"
#include "fuzzing/checks.h"

namespace {

namespace fs = std::filesystem;
using namespace ravo::testing;

const fs::path kSource = RAVO_SOURCE_DIR;
const fs::path kSeedPages = kSource / "fuzz/corpus/pages";
const fs::path kSeedSelectors = kSource / "fuzz/corpus/selectors";
// One folder per fuzz target; a folder that holds nothing yet may be missing.
const fs::path kFound = kSource / "tests/fixtures/fuzz-regressions";

// The files of a folder, by name.
std::vector<fs::path> FilesIn(const fs::path& dir) {
  std::vector<fs::path> files;
  if (!fs::is_directory(dir)) return files;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// The seeds first; a seed folder must not be empty, or the test would pass on nothing.
std::vector<fs::path> Inputs(const fs::path& seeds, const fs::path& found) {
  std::vector<fs::path> files = FilesIn(seeds);
  EXPECT_FALSE(files.empty()) << seeds;
  const std::vector<fs::path> more = FilesIn(found);
  files.insert(files.end(), more.begin(), more.end());
  return files;
}

TEST(FuzzInputs, PagesWalkSoundly) {
  for (const fs::path& file : Inputs(kSeedPages, kFound / "page"))
    EXPECT_EQ(CheckPage(ravo::devkit::ReadFile(file)), "") << file;
}

TEST(FuzzInputs, SelectorsCompileAndQuerySoundly) {
  for (const fs::path& file : Inputs(kSeedSelectors, kFound / "selector"))
    EXPECT_EQ(CheckSelector(ravo::devkit::ReadFile(file)), "") << file;
}

TEST(FuzzInputs, ReadersFetchPagesSoundly) {
  auto server = StartBodyServer();
  for (const fs::path& file : Inputs(kSeedPages, kFound / "reader"))
    EXPECT_EQ(CheckReaders(ravo::devkit::ReadFile(file), *server), "") << file;
  StopBodyServer(*server);
}

}  // namespace

// make_documents: writes a document from its template with the lists of the program's tables
// in place of its placeholders, or refreshes the README's blocks where it stands (documents.h).
//
//   make_documents [--width N] TEMPLATE OUTPUT
//   make_documents --readme FILE
//
// With --width the filled text's paragraphs are filled to lines of at most N columns. OUTPUT
// and FILE are written only when their text changes.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "devkit/options.h"
#include "documents/documents.h"

namespace {

namespace devkit = ravo::devkit;

constexpr devkit::OptionRule kOptions[] = {
    {"--width", "N", "fill the paragraphs to lines of at most N columns"},
    {"--readme", "FILE", "refresh the blocks of FILE, a README, where it stands"},
};
const devkit::CommandSpec kSpec{"make_documents", kOptions, "TEMPLATE OUTPUT"};

std::optional<std::string> Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) return std::nullopt;
  return text.str();
}

// Writes `text` to `path` unless it is there already: the build reruns nothing for an unchanged
// document, and a README is not touched.
bool Write(const std::string& path, const std::string& text) {
  if (Read(path) == text) return true;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

[[noreturn]] void Quit(const std::string& why) {
  std::fprintf(stderr, "make_documents: %s\n", why.c_str());
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  const devkit::CommandLine line = devkit::ReadCommandLineOrExit(kSpec, argc, argv);
  std::optional<uint64_t> width;
  std::string readme;
  for (const devkit::GivenOption& g : line.Options) {
    if (g.Rule->Name == "--width") {
      width = devkit::WholeNumber(g.Value, 20, 1000);
      if (!width) devkit::ExitWithUsage(kSpec, "--width wants a number of columns");
    } else {
      readme = g.Value;
    }
  }
  if (!readme.empty()) {
    if (!line.Operands.empty() || width) devkit::ExitWithUsage(kSpec, "--readme takes no more");
    const std::optional<std::string> text = Read(readme);
    if (!text) Quit("cannot read " + readme);
    const base::Result<std::string> refreshed = ravo::documents::RefreshedReadme(*text);
    if (!refreshed.Ok()) Quit(readme + ": " + refreshed.Error->Text);
    if (!Write(readme, refreshed.Value)) Quit("cannot write " + readme);
    return 0;
  }
  if (line.Operands.size() != 2) devkit::ExitWithUsage(kSpec, "expected TEMPLATE OUTPUT");
  const std::optional<std::string> text = Read(line.Operands[0]);
  if (!text) Quit("cannot read " + line.Operands[0]);
  base::Result<std::string> filled = ravo::documents::FillTemplate(*text);
  if (!filled.Ok()) Quit(line.Operands[0] + ": " + filled.Error->Text);
  if (width) filled.Value = ravo::documents::Reflowed(filled.Value, *width);
  if (!Write(line.Operands[1], filled.Value)) Quit("cannot write " + line.Operands[1]);
  return 0;
}

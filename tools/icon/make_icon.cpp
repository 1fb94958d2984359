// Renders the program's icon with the toolkit: one PNG per size of the desktop's icon theme, and
// a Windows .ico that holds the sizes Windows asks for (32-bit images stored as PNG, which
// Windows accepts since Vista).
//
// Usage: make_icon OUTDIR
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "ravo/utilities/icon.h"
#include "toolkit/raster.h"

namespace {

void Put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 255));
  out.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v & 0xffff));
  Put16(out, static_cast<uint16_t>(v >> 16));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon OUTDIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  const int themeSizes[] = {256, 128, 64, 48, 32, 16};
  const int icoSizes[] = {256, 64, 48, 32, 16};
  std::map<int, std::string> pngs;
  for (int size : themeSizes) {
    toolkit::Ops ops;
    ravo::utilities::DrawIcon(ops, size);
    toolkit::Image img;
    toolkit::Resize(img, size, size);
    toolkit::Rasterize(ops, img);
    const std::string path = dir + "/ravo-" + std::to_string(size) + ".png";
    if (!toolkit::WritePng(img, path)) {
      std::fprintf(stderr, "make_icon: cannot write %s\n", path.c_str());
      return 1;
    }
    pngs[size] = ReadFile(path);
  }
  std::string ico;
  const uint16_t count = std::size(icoSizes);
  Put16(ico, 0), Put16(ico, 1), Put16(ico, count);
  uint32_t offset = 6 + 16 * uint32_t{count};
  for (int size : icoSizes) {
    ico.push_back(static_cast<char>(size >= 256 ? 0 : size));  // 0 means 256
    ico.push_back(static_cast<char>(size >= 256 ? 0 : size));
    ico.push_back(0), ico.push_back(0);
    Put16(ico, 1), Put16(ico, 32);
    Put32(ico, static_cast<uint32_t>(pngs[size].size()));
    Put32(ico, offset);
    offset += static_cast<uint32_t>(pngs[size].size());
  }
  for (int size : icoSizes) ico += pngs[size];
  std::ofstream out(dir + "/ravo.ico", std::ios::binary);
  out << ico;
  return out ? 0 : 1;
}

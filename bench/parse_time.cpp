// parse_time: how long the parse of one page takes on its own, as a reading parses it: the first
// parse in a fresh process (the parser's code and the document's memory still cold), timed around
// html::Parse alone. For the ratio measurements (bench/ratios/perf_ratios.cpp), which set it
// beside whole readings: what a reading cannot go below while gumbo parses its page.
//
// Usage: parse_time FILE
// Prints "parse_ms=T"; exit status 1 when the file cannot be read or the parse fails.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "base/clock.h"
#include "html/document.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: parse_time FILE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.is_open() || in.bad()) {
    std::fprintf(stderr, "parse_time: cannot read %s\n", argv[1]);
    return 1;
  }
  const base::Clock::time_point start = base::Clock::now();
  const auto parsed = html::Parse(std::move(page), start + std::chrono::minutes(1));
  const std::chrono::duration<double, std::milli> took = base::Clock::now() - start;
  if (!parsed.Ok()) {
    std::fprintf(stderr, "parse_time: %s\n", parsed.Error->Text.c_str());
    return 1;
  }
  std::printf("parse_ms=%.2f\n", took.count());
  return 0;
}

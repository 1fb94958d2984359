// Turns an operation list into pixels with cairo.
#pragma once

#include <cairo.h>
#include <memory>
#include <string>

#include "toolkit/color.h"
#include "toolkit/ops.h"

namespace toolkit {

// A premultiplied ARGB32 image (cairo's layout), reused from frame to frame.
struct Image {
  int Width = 0, Height = 0;
  std::shared_ptr<cairo_surface_t> Surface;
};

// Makes the image w × h px, keeping its pixels' storage when the size is unchanged.
void Resize(Image& img, int w, int h);
// Paints the operations in order onto the image, which starts transparent.
void Rasterize(const Ops& ops, Image& img);
// Raw access for the window: 32-bit pixels, `Stride` bytes a row.
const unsigned char* Pixels(const Image& img);
int Stride(const Image& img);
bool WritePng(const Image& img, const std::string& path);

}  // namespace toolkit

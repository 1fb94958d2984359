/*
 * Draws a chart of rate readings as PNG or SVG and puts it at its path in one step. The picture
 * goes into a new file beside that path, which is renamed over it once everything is written and
 * closed, so a failure leaves an earlier chart as it was. Both formats write through one function
 * that keeps the first error, and DrawChart removes the new file when writing or renaming fails.
 */
#include "chart.h"

#include <cairo.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "chart_paint.h"
#include "chart_svg.h"
#include "filled.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ravo::rates {
namespace {

// A new file beside the chart's path, written first, and the error of its first failed write.
struct PartFile {
  // Not closed by a destructor: DrawChart closes it.
  std::FILE* File = nullptr;
  std::string Path;
  // 0 while no write has failed.
  int Errno = 0;
};

// Has the form of cairo's write callback, with the PartFile as closure; the SVG is passed to it
// directly.
cairo_status_t WriteToPart(void* closure, const unsigned char* data, unsigned int length) {
  auto* part = static_cast<PartFile*>(closure);
  if (std::fwrite(data, 1, length, part->File) == length) return CAIRO_STATUS_SUCCESS;
  // EIO stands in when errno is 0, since 0 here would read as success.
  if (part->Errno == 0) part->Errno = errno != 0 ? errno : EIO;
  return CAIRO_STATUS_WRITE_ERROR;
}

base::Result<PartFile> NewPartFile(const std::string& path) {
  PartFile part;
#if defined(_WIN32)
  part.Path = path + ".part";
  // The x makes fopen fail if the file exists.
  part.File = std::fopen(part.Path.c_str(), "wbx");
  if (!part.File) return {{}, base::NewFailure(std::generic_category().message(errno))};
#else
  // mkstemp writes the chosen name over the six X's.
  std::string name = path + ".XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0) return {{}, base::NewFailure(std::generic_category().message(errno))};
  // mkstemp makes the file private; a chart is as readable as any file the user makes.
  const mode_t mask = umask(0);
  // The mask can be read just by setting it, so it is put back at once. With 022 the file gets
  // 0644.
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  part.Path = name;
  part.File = fdopen(fd, "wb");
  if (!part.File) {
    // Saved first, as close and remove may change errno.
    const int error = errno;
    close(fd);
    std::remove(name.c_str());
    return {{}, base::NewFailure(std::generic_category().message(error))};
  }
#endif
  return {std::move(part), std::nullopt};
}

// Writes the picture into the part file: painted into a PNG, or as an SVG.
cairo_status_t WritePicture(const ChartPicture& picture, ChartFormat format, ChartType& type,
                            PartFile& file) {
  if (format == ChartFormat::Svg) {
    const std::string svg = SvgOf(picture);
    return WriteToPart(&file, reinterpret_cast<const unsigned char*>(svg.data()),
                       static_cast<unsigned int>(svg.size()));
  }
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.Width, picture.Height);
  cairo_t* cr = cairo_create(surface);
  PaintChart(cr, picture, type);
  // A cairo context keeps its first error, so one check covers creation and painting.
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (status == CAIRO_STATUS_SUCCESS)
    status = cairo_surface_write_to_png_stream(surface, WriteToPart, &file);
  cairo_surface_destroy(surface);
  return status;
}

}  // namespace

base::Result<void> DrawChart(const ChartData& data, ChartFormat format, const std::string& path) {
  const bool points = std::any_of(data.Series.begin(), data.Series.end(),
                                  [](const ChartSeries& s) { return !s.Points.empty(); });
  const ChartTexts& texts = data.Texts;
  if (!points) return {base::NewFailure(Filled(texts.NoReadings, {{"currency", data.Currency}}))};
  base::Result<ChartType> type = NewChartType();
  if (!type.Ok())
    return {base::NewFailure(Filled(texts.CannotDrawTexts, {{"why", type.Error->Text}}))};

  base::Result<PartFile> part = NewPartFile(path);
  auto cannotWrite = [&](const std::string& why) {
    return base::Result<void>{
        base::NewFailure(Filled(texts.CannotWrite, {{"file", path}, {"why", why}}))};
  };
  if (!part.Ok()) return cannotWrite(part.Error->Text);
  PartFile& file = part.Value;
  // The same type measures and paints the texts, so their places fit.
  const ChartPicture picture = PictureOf(data, MeasureWith(type.Value), kChartWidth, kChartHeight);
  const cairo_status_t status = WritePicture(picture, format, type.Value, file);
  errno = 0;
  // Buffered bytes may fail to reach the disk as late as here or in fclose.
  if (std::fflush(file.File) != 0 && file.Errno == 0) file.Errno = errno != 0 ? errno : EIO;
  if (std::fclose(file.File) != 0 && file.Errno == 0) file.Errno = errno != 0 ? errno : EIO;
  if (status != CAIRO_STATUS_SUCCESS || file.Errno != 0) {
    std::remove(file.Path.c_str());
    // The system's reason is more exact than cairo's general write error.
    if (file.Errno != 0) return cannotWrite(std::generic_category().message(file.Errno));
    return cannotWrite(cairo_status_to_string(status));
  }
  std::error_code error;
  std::filesystem::rename(file.Path, path, error);
  if (error) {
    std::remove(file.Path.c_str());
    return cannotWrite(error.message());
  }
  return {};
}

}  // namespace ravo::rates

// The chart drawn by the module ravo-rates-chart, loaded at the first chart (chart_module.h).
// The module is looked for only in the folder that the build put it in, relative to the
// program's own file (never on a search path or from the environment), so what runs is what
// was installed with the program.
#include <dlfcn.h>

#include <filesystem>

#include "base/beside_program.h"
#include "chart_module.h"
#include "filled.h"

namespace ravo::rates {
namespace {

base::Result<RavoDrawChart> LoadModule(const ChartTexts& texts) {
  const base::Result<std::filesystem::path> found = base::BesideProgram(RAVO_CHART_MODULE);
  if (!found.Ok())
    return {nullptr,
            base::NewFailure(Filled(texts.CannotFindModule, {{"why", found.Error->Text}}))};
  const std::filesystem::path& module = found.Value;
  void* library = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    return {nullptr, base::NewFailure(
                         Filled(texts.CannotLoadModule, {{"why", why ? why : module.string()}}))};
  }
  auto draw = reinterpret_cast<RavoDrawChart>(dlsym(library, kChartEntry));
  if (!draw)
    return {nullptr, base::NewFailure(Filled(
                         texts.NoEntry, {{"module", module.string()}, {"entry", kChartEntry}}))};
  return {draw, {}};
}

}  // namespace

base::Result<void> PlotChart(const ChartData& data, ChartFormat format, const std::string& path) {
  base::Result<RavoDrawChart> draw = LoadModule(data.Texts);
  if (!draw.Ok()) return {std::move(draw.Error)};
  std::vector<RavoChartSeries> series;
  const RavoChartRequest request = RequestOf(data, format, path, series);
  char why[1024] = "";
  if (draw.Value(&request, why, sizeof why) != 0) return {base::NewFailure(why)};
  return {};
}

}  // namespace ravo::rates

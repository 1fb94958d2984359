/*
 * Flattens a chart's data into a request of plain pointers, sizes and 0/1 flags, and builds chart
 * data again from such a request. RequestOf points into its arguments, so `data`, `path` and
 * `series` must stay alive and unchanged while the request is in use.
 */
#include "chart_module.h"

namespace ravo::rates {

RavoChartRequest RequestOf(const ChartData& data, ChartFormat format, const std::string& path,
                           std::vector<RavoChartSeries>& series) {
  series.clear();
  for (const ChartSeries& s : data.Series)
    series.push_back({s.Office.data(), s.Office.size(), s.Colour, s.Points.data(), s.Points.size(),
                      s.LatestBuy.data(), s.LatestBuy.size(), s.LatestSell.data(),
                      s.LatestSell.size(), s.BestBuy ? 1 : 0, s.BestSell ? 1 : 0});
  // `series` is complete by now: another push_back could move its array and leave the request's
  // pointer dangling.
  return {data.Currency.data(),
          data.Currency.size(),
          series.data(),
          series.size(),
          format == ChartFormat::Svg ? 1 : 0,
          path.c_str(),
          &data.Texts};
}

ChartData DataOf(const RavoChartRequest& request) {
  ChartData data;
  data.Currency = {request.Currency, request.CurrencySize};
  // Dereferenced without a check: `Texts` must not be null.
  data.Texts = *request.Texts;
  for (size_t i = 0; i < request.SeriesCount; ++i) {
    const RavoChartSeries& s = request.Series[i];
    data.Series.push_back({{s.Office, s.OfficeSize},
                           s.Colour,
                           {s.Points, s.PointCount},
                           {s.LatestBuy, s.LatestBuySize},
                           {s.LatestSell, s.LatestSellSize},
                           s.BestBuy != 0,
                           s.BestSell != 0});
  }
  return data;
}

}  // namespace ravo::rates

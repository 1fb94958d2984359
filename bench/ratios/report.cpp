/*
 * Turns measured medians and quartiles, with a saved run's medians beside them, into one
 * plain-text report. Small formatters make the cells, the Report methods build one Row for each
 * kind of comparison, and Line lays a Row out in fixed columns. RatioReport collects the rows in
 * printing order, joins them, and appends closing sentences that read the medians directly. Ratios
 * and differences between the two programs come in ready under their own names; only comparisons
 * with the saved run are divided here. Lookups in the current figures throw when a name is
 * missing, while a figure missing from the saved run just leaves its cell blank.
 */
#include "report.h"

#include <cstdio>
#include <vector>

namespace ravo::bench {

// Each name here is also read by a row of RatioReport, from both Medians and Quartiles, so a new
// pair needs an entry in this list, in both maps and in the table.
const char* const kPairResults[9] = {"ratio_start",     "extra_hwm_kb", "ratio_rates",
                                     "ratio_pup",       "ratio_floor",  "ratio_start_wl",
                                     "extra_hwm_kb_wl", "ratio_page",   "ratio_pup_5m"};

namespace {

// The cells are already formatted text in column order. Rows are filled by position, so moving a
// field means changing each braced initialiser and the format in Line.
struct Row {
  std::string Figure, Ravo, Reference, Result, Quartiles, Target, Verdict, Before;
};

std::string Line(const Row& r) {
  char text[512];
  // The widths are minimums: a longer cell pushes the rest of its line to the right instead of
  // being cut. Only a line over 511 characters is truncated, which would also lose its newline.
  std::snprintf(text, sizeof text, "%-38s %8s %9s %9s %15s %10s  %-8s %s\n", r.Figure.c_str(),
                r.Ravo.c_str(), r.Reference.c_str(), r.Result.c_str(), r.Quartiles.c_str(),
                r.Target.c_str(), r.Verdict.c_str(), r.Before.c_str());
  return text;
}

std::string Verdict(bool met) {
  return met ? "met" : "NOT met";
}

std::string Mb(double kb) {
  return Fixed(kb / 1024, 1);
}

// "+" and the megabytes (appended, not concatenated: GCC 12 warns falsely on "+" + string).
std::string PlusMb(double kb) {
  std::string text = "+";
  return text.append(Mb(kb));
}

// Holds references to the caller's two maps, so it must not outlive them; RatioReport keeps it as
// a local.
struct Report {
  const RatioFigures& F;
  const std::map<std::string, double>& Before;

  // at() throws std::out_of_range for an unknown name, so a missing measurement ends the report
  // instead of printing as zero.
  double M(const std::string& name) const { return F.Medians.at(name); }
  const Spread& Q(const std::string& name) const { return F.Quartiles.at(name); }

  // "before X" when the saved run has the figure: its value / scale, with `digits` decimals.
  std::string Was(const std::string& name, double scale = 1, int digits = 2,
                  const std::string& suffix = "") const {
    // With scale 1024, one digit and suffix " MB", a saved 10752 becomes "before 10.5 MB".
    const auto it = Before.find(name);
    if (it == Before.end()) return "";
    return "before " + Fixed(it->second / scale, digits) + suffix;
  }

  // A pair whose result is a ratio, ravo's side first, against a target of at most (or at least)
  // `limit` times the reference; an empty target is a figure shown for comparison only.
  Row RatioRow(const std::string& figure, const std::string& ravo, const std::string& reference,
               const std::string& result, const std::string& target, bool met) const {
    // The result is the median stored under its own name, so it can differ from the quotient of
    // the two columns before it. The caller decides `met` from the unrounded value: 1.204 prints
    // as "1.20x" and still misses a limit of 1.2.
    return {figure,
            Significant(M(ravo)),
            Significant(M(reference)),
            Fixed(M(result), 2) + "x",
            Fixed(Q(result).Low, 2) + ".." + Fixed(Q(result).High, 2) + "x",
            target,
            target.empty() ? "" : Verdict(met),
            Was(result, 1, 2, "x")};
  }

  // What a reading cannot go below while gumbo parses the page: curl's time and the parse's,
  // against `curl | pup`.
  Row FloorRow(const std::string& figure) const {
    // The first column adds two medians, while the result is again read under its own name. Target
    // and verdict stay blank because this row is only a bound to compare with.
    return {figure,
            Significant(M("curl_120k") + M("parse_120k")),
            Significant(M("pup_120k")),
            Fixed(M("ratio_floor"), 2) + "x",
            Fixed(Q("ratio_floor").Low, 2) + ".." + Fixed(Q("ratio_floor").High, 2) + "x",
            "",
            "",
            Was("ratio_floor", 1, 2, "x")};
  }

  // A pair whose result is the extra peak memory, at most 12 MB.
  Row MemoryRow(const std::string& figure, const std::string& ravo, const std::string& reference,
                const std::string& result) const {
    // The verdict compares unrounded kilobytes with 12 * 1024 = 12288, so 12300 shows as "+12.0"
    // and is not met.
    return {figure,
            Mb(M(ravo)),
            Mb(M(reference)),
            PlusMb(M(result)),
            PlusMb(Q(result).Low).append("..").append(Mb(Q(result).High)),
            "<= +12 MB",
            Verdict(M(result) <= 12 * 1024),
            Was(result, 1024, 1, " MB")};
  }

  // Steady frames: no slower than the saved run, within 5 %, judged on CPU time when the saved
  // run has it, since the wall time of an in-process benchmark follows the machine's load.
  Row SteadyRow(const std::string& figure, const std::string& name) const {
    const std::string cpu = name + "_cpu";
    Row r{figure, Fixed(M(name), 3), "", "", "", "<= before", "", ""};
    // A saved CPU time wins over a saved wall time. With 0.400 saved the limit is 0.420: 0.412
    // gives "1.03x CPU" and is met, 0.432 gives "1.08x CPU" and is not. The first column shows the
    // wall time in either case.
    if (const auto it = Before.find(cpu); it != Before.end()) {
      r.Result = Fixed(M(cpu) / it->second, 2) + "x CPU";
      r.Verdict = Verdict(M(cpu) <= 1.05 * it->second);
      r.Before = Was(name, 1, 3) + ", CPU " + Was(cpu, 1, 3);
    } else if (const auto saved = Before.find(name); saved != Before.end()) {
      r.Result = Fixed(M(name) / saved->second, 2) + "x";
      r.Verdict = Verdict(M(name) <= 1.05 * saved->second);
      r.Before = Was(name, 1, 3);
    } else {
      // Reached when the saved run has neither name; result and verdict then stay blank, though
      // the target is still printed.
      r.Before = "(no --before)";
    }
    return r;
  }
};

}  // namespace

std::string RatioReport(const RatioFigures& figures, const std::map<std::string, double>& before) {
  const Report r{figures, before};
  // The first entry is the header, an ordinary Row with its last two cells empty so that it gets
  // the same column widths.
  const std::vector<Row> rows = {
      {"figure", "ravo", "reference", "result", "quartiles", "target", "", ""},
      r.RatioRow("exec to first frame, ms (bare window)", "start_ravo", "start_bare", "ratio_start",
                 "<= 1.2x", r.M("ratio_start") <= 1.2),
      r.MemoryRow("VmHWM after first frame, MB (bare)", "hwm_ravo", "hwm_bare", "extra_hwm_kb"),
      r.RatioRow("weston: exec to first frame, ms (bare)", "start_ravo_wl", "start_bare_wl",
                 "ratio_start_wl", "<= 1.2x", r.M("ratio_start_wl") <= 1.2),
      r.MemoryRow("weston: VmHWM after first frame, MB", "hwm_ravo_wl", "hwm_bare_wl",
                  "extra_hwm_kb_wl"),
      r.RatioRow("ravo-rates 120 KB page, ms (curl)", "rates_120k", "curl_120k", "ratio_rates",
                 "<= 1.4x", r.M("ratio_rates") <= 1.4),
      r.RatioRow("ravo-rates 120 KB page, ms (curl | pup)", "rates_120k", "pup_120k", "ratio_pup",
                 "<= 1.2x", r.M("ratio_pup") <= 1.2),
      r.FloorRow("floor: curl + parse, ms (curl | pup)"),
      // Here the reference is slower: node's time over ravo-rates'.
      r.RatioRow("ravo-rates 5 MB page, ms (node)", "rates_5m", "node_5m", "ratio_page", ">= 3.5x",
                 r.M("ratio_page") >= 3.5),
      r.RatioRow("ravo-rates 5 MB page, ms (curl | pup)", "rates_5m", "pup_5m", "ratio_pup_5m", "",
                 false),
      {"bench_screen first frame, ms", Fixed(r.M("screen_first"), 2), "", "", "", "<= 2 ms",
       Verdict(r.M("screen_first") <= 2), r.Was("screen_first")},
      r.SteadyRow("bench_screen steady frame, ms", "screen_steady"),
      r.SteadyRow("bench_screen steady frame, bars, ms", "screen_steady_bars"),
  };
  std::string text =
      "\nravo and reference: medians; result: the median of the runs' own ratios (differences),\n"
      "with their quartiles\n";
  for (const Row& row : rows) text += Line(row);
  const auto m = [&](const std::string& name) { return r.M(name); };
  text += "\nVmRSS 0.5 s after the first frame: ravo " + Mb(m("rss_ravo")) + " MB, bare window " +
          Mb(m("rss_bare")) + " MB\n";
  text += "what Wayland costs ravo (weston against X11): first frame " +
          Significant(m("start_ravo_wl")) + " ms against " + Significant(m("start_ravo")) +
          " ms, VmHWM " + Mb(m("hwm_ravo_wl")) + " MB against " + Mb(m("hwm_ravo")) +
          " MB, VmRSS " + Mb(m("rss_ravo_wl")) + " MB, CPU time to the first frame " +
          Significant(m("cpu_ravo_wl")) + " ms\n";
  text += "the parse alone (the first in a fresh process): 120 KB " + Significant(m("parse_120k")) +
          " ms of ravo-rates' " + Significant(m("rates_120k")) + " ms, 5 MB " +
          Significant(m("parse_5m")) + " ms of " + Significant(m("rates_5m")) + " ms\n";
  text += "CPU time of whole runs: ravo-rates 120 KB " + Significant(m("cpu_rates_120k")) +
          " ms, curl | pup " + Significant(m("cpu_pup_120k")) + " ms; 5 MB " +
          Significant(m("cpu_rates_5m")) + " ms against " + Significant(m("cpu_pup_5m")) +
          " ms; peak memory on 5 MB: ravo-rates " + Mb(m("maxrss_rates_5m")) + " MB, curl | pup " +
          Mb(m("maxrss_pup_5m")) + " MB\n";
  text += "page faults up to the first frame: ravo " + Significant(m("faults_ravo")) +
          ", bare window " + Significant(m("faults_bare")) + "\n";
  text +=
      "CPU time of all threads up to the first frame (less moved by the load than the wall "
      "time): ravo " +
      Significant(m("cpu_ravo")) + " ms, bare window " + Significant(m("cpu_bare")) + " ms\n";
  // These CPU medians are needed even without a saved run, whereas SteadyRow reads them only when
  // the saved run has them too.
  text += "bench_screen CPU time (less moved by the load than the wall time above): first frame " +
          Fixed(m("screen_first_cpu"), 2) + " ms, steady " + Fixed(m("screen_steady_cpu"), 3) +
          " ms, with bars " + Fixed(m("screen_steady_bars_cpu"), 3) + " ms\n";
  return text;
}

}  // namespace ravo::bench

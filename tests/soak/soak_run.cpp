// The soak's clicking and judging: random clicks on languages, currencies and offices several
// times a second, the demo offices switched between modes every few seconds, a hang check every
// ten seconds and figures from /proc every five, each judged as it comes.
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

#include "devkit/process.h"
#include "soak/soak.h"

namespace ravo::soak {

namespace {

using namespace std::chrono_literals;

int Pick(Soak& s, int n) {
  return static_cast<int>(s.Random() % static_cast<uint64_t>(n));
}

bool Halted(const Soak& s) {
  return s.Stop || Interrupted();
}

std::string Ms(long ms) {
  return std::to_string(ms) + " ms";
}

std::string DescribeExit(int status) {
  if (status > 128) {
    const char* name = sigabbrev_np(status - 128);
    return "killed by signal SIG" + std::string(name ? name : std::to_string(status - 128));
  }
  return "exit status " + std::to_string(status);
}

// Captures the window and reads it. A window that cannot be captured over and over is as good
// as gone.
bool Probe(Soak& s) {
  testing::Capture c = testing::CaptureWindow(s.X, s.Win);
  if (c.Width == 1000 && c.Height == 1000) {
    s.Screen = Read(c, s.Map);
    s.Shot = std::move(c);
    s.ProbeFailures = 0;
    s.ProbeAt = Now(s);
    return true;
  }
  if (++s.ProbeFailures == 20) {
    Finding(s, "the window could not be captured 20 times in a row");
    s.Stop = true;
  }
  return false;
}

// The program writes fatal messages only (and ThreadSanitizer its reports): anything new on its
// standard error is a finding.
void CheckStderr(Soak& s) {
  const std::string err = devkit::ReadFile(s.Out + "/app.stderr");
  if (static_cast<long>(err.size()) <= s.StderrSeen) return;
  std::string news = err.substr(s.StderrSeen, 400);
  std::replace(news.begin(), news.end(), '\n', ' ');
  Finding(s, "the program wrote on standard error: " + news);
  s.StderrSeen = static_cast<long>(err.size());
}

// Whether the program still runs; its end while it is driven stops the run with its status and
// what it wrote.
bool CheckAlive(Soak& s) {
  if (s.App.Pid <= 0) return false;
  const std::optional<int> status = devkit::Wait(s.App, 0ms);
  if (!status && s.App.Pid > 0) return true;
  Finding(s, "the program ended while it was being driven: " +
                 (status ? DescribeExit(*status) : std::string("status unknown")));
  CheckStderr(s);
  s.Stop = true;
  return false;
}

// A press and a release at (x, y) in the window, then the pointer parked in an empty corner so
// that no button stays shaded by the hover. The X server takes the fake events in order, so no
// --sync is needed; and `click` would add 100 ms of its own delay. A failed xdotool (the
// window gone) is left to the checks that follow.
void Click(Soak& s, int x, int y) {
  const std::string w = std::to_string(s.Win.Id);
  devkit::Launch xdotool;
  xdotool.Argv = {"xdotool",         "mousemove", "--window", w,         std::to_string(x),
                  std::to_string(y), "mousedown", "1",        "mouseup", "1",
                  "mousemove",       "--window",  w,          "5",       "995"};
  xdotool.Env = {"DISPLAY=" + s.X.Display};
  devkit::RunToEnd(xdotool, 20s);
  ++s.Clicks;
}

// Hang check: a click on another language must put that language's flag on the screen in
// time. A flag is painted over its button, unclipped, so only a frame drawn after the click can
// show it: the frame loop took the click and drew.
void Liveness(Soak& s) {
  if (!Probe(s)) return;
  const long t0 = Now(s);
  int target = 0;
  do target = Pick(s, static_cast<int>(s.Map.Languages.size()));
  while (s.Map.Languages[target].Name == s.Screen.Language);
  const std::string name = s.Map.Languages[target].Name;
  const Box& b = s.Map.Languages[target].Value;
  Click(s, b.Cx(), b.Cy());
  ++s.LiveClicks;
  s.WantLang = name, s.WantLangAt = t0;
  while (!(Probe(s) && s.Screen.Language == name)) {
    if (!CheckAlive(s) || Halted(s)) return;
    if (Now(s) - t0 > s.Lim.Answer) {
      Finding(s, "hang: a click on " + name + " was not answered within " +
                     std::to_string(s.Lim.Answer / 1000) + " s (the screen still shows " +
                     s.Screen.Language + ")");
      s.Stop = true;
      return;
    }
    std::this_thread::sleep_for(50ms);
  }
  ++s.LiveChecks;
  s.LiveSlowest = std::max(s.LiveSlowest, Now(s) - t0);
  Log(s, "liveness: " + name + " shown after " + Ms(Now(s) - t0));
}

void SwitchMode(Soak& s) {
  const int o = Pick(s, static_cast<int>(s.Map.Offices.size()));
  const std::string m = kModes[Pick(s, kModes.size())];
  const std::string& office = s.Map.Offices[o].Name;
  const long t0 = Now(s);
  if (!s.Demo->SetMode(office, m)) {
    Finding(s, "the demo offices did not switch " + office + " to " + m +
                   " (the fixture failed, not the program)");
    s.Stop = true;
    return;
  }
  s.Mode[o] = m;
  ++s.ModeGen[o];
  ++s.Switches;
  Log(s, "mode: " + office + " " + m + " (the switch took " + Ms(Now(s) - t0) + ")");
}

// The outcome that an office's page gives in a mode, for a currency: rates or failure.
std::string ExpectedKind(const std::string& mode, const std::string& currency) {
  if (mode == "ok" || mode == "slow") return "rates";
  if (mode == "fail" || mode == "down") return "failure";
  if (currency == "GBP") return "failure";  // missing: the page lacks the GBP row
  return currency == "?" ? "?" : "rates";
}

// Called with a fresh capture while a fetch is tracked: judges it once the office buttons are
// back. They come back when the fetch has ended (the bars stand in for them while a fetch
// runs); the clicked office then wears the selection outline. Until Settle has passed, a
// screen without that outline may be a frame from before the click, so it is not judged yet.
void JudgeFetch(Soak& s) {
  const std::string& pend = s.Map.Offices[s.Pend].Name;
  const long waited = Now(s) - s.PendAt;
  if (!s.Screen.Buttons) {
    if (waited > s.Lim.Fetch) {
      Finding(s, "the fetch of " + pend + " (clicked " + std::to_string(waited / 1000) +
                     " s ago) has not ended: the loading bars are still shown");
      s.Pend = -1;
    }
    return;
  }
  if (s.Screen.Office != pend && waited < s.Lim.Settle) return;
  ++s.Fetches;
  if (s.Screen.Office != pend) {
    Finding(s, "after a single click on " + pend +
                   " and its fetch, the office wearing the outline is '" + s.Screen.Office + "'");
  }
  // A panel that is neither is reported by JudgeScreen, on this same capture.
  if (s.Screen.Panel == "rates") ++s.RatesSeen;
  if (s.Screen.Panel == "failure") ++s.FailuresSeen;
  std::string want = "?", why;
  if (s.ModeGen[s.Pend] != s.PendGen) {
    why = "the office's mode changed during the fetch";
  } else {
    want = ExpectedKind(s.PendMode, s.PendCur);
    if (want == "?") why = "the currency was not confirmed on the screen";
  }
  if (want == "?") {
    ++s.KindSkipped;
  } else {
    ++s.KindChecked;
    const bool shown = s.Screen.Panel == "rates" || s.Screen.Panel == "failure";
    if (shown && s.Screen.Panel != want) {
      Finding(s, "the fetch of " + pend + " (" + s.PendCur + ", mode " + s.PendMode + ") shows " +
                     s.Screen.Panel + " where " + want + " was due");
    }
  }
  std::string line = "fetch: " + pend + " " + s.PendCur + " mode " + s.PendMode + " -> " +
                     s.Screen.Panel + " after " + Ms(waited);
  if (!why.empty()) line += " (outcome not checked: " + why + ")";
  if (s.PendBarClicks)
    line += ", " + std::to_string(s.PendBarClicks) + " clicks on its loading bars";
  Log(s, line);
  s.Pend = -1;
}

// A click on the office button that is drawn selected unselects it.
void JudgeUnselect(Soak& s) {
  if (s.Unselect < 0 || !s.Screen.Buttons) return;
  if (s.Screen.Office != s.Map.Offices[s.Unselect].Name) {
    s.Unselect = -1;
  } else if (Now(s) - s.UnselectAt > s.Lim.Settle) {
    Finding(s, "a click on the selected office " + s.Map.Offices[s.Unselect].Name +
                   " did not unselect it");
    s.Unselect = -1;
  }
}

// Checks that hold on every capture. Language and currency clicks must show ("?", a press
// ripple over the currency, proves nothing). While the office buttons are drawn, the panel
// holds rates or a failure line, and once a fetch has ended it never goes empty again. A state
// that stays wrong is reported once, not on every capture.
void JudgeScreen(Soak& s) {
  const Reading& r = s.Screen;
  const long now = Now(s);
  if (r.Language != "?" && r.Language != s.WantLang && now - s.WantLangAt > s.Lim.Answer) {
    Finding(s, "the screen shows language " + r.Language + ", " + Ms(now - s.WantLangAt) +
                   " after a click on " + s.WantLang);
  }
  if (r.Currency != "?" && r.Currency != s.WantCur && now - s.WantCurAt > s.Lim.Answer) {
    Finding(s, "the screen shows currency " + r.Currency + ", " + Ms(now - s.WantCurAt) +
                   " after a click on " + s.WantCur);
  }
  if (!r.Buttons) return;
  std::string fault;
  if (r.Panel == "odd") {
    fault = "the rate panel shows neither two rate lines nor a failure line (buy px " +
            std::to_string(r.BuyPx) + ", sell px " + std::to_string(r.SellPx) + ")";
  } else if (r.Panel == "empty" && s.Fetches > 0) {
    fault = "the rate panel is empty although a fetch has ended";
  }
  if (!fault.empty() && fault != s.ScreenFault) Finding(s, fault);
  s.ScreenFault = fault;
}

void ClickOffice(Soak& s) {
  const int o = Pick(s, static_cast<int>(s.Map.Offices.size()));
  const std::string& office = s.Map.Offices[o].Name;
  // Only an office click starts a fetch or changes the selection, so a capture taken after the
  // last one that shows the office buttons still tells whether they are there and which office
  // is selected; the currency it shows must postdate the last currency click.
  if (s.ProbeAt <= s.OfficeClickAt || s.ProbeAt <= s.WantCurAt || !s.Screen.Buttons) {
    if (!Probe(s)) return;
    JudgeScreen(s);
  }
  // Bars shown and no tracked fetch: an untracked one (a click that raced the end of a fetch)
  // is running. Leave it be.
  if (!s.Screen.Buttons) return;
  ++s.OfficeClicks;
  s.OfficeClickAt = Now(s);
  s.Unselect = -1;
  if (s.Screen.Office == office) {
    s.Unselect = o, s.UnselectAt = Now(s);
    ++s.UnselectClicks;
    Log(s, "click: " + office + " (selected: unselect)");
  } else {
    s.Pend = o, s.PendAt = Now(s), s.PendMode = s.Mode[o], s.PendGen = s.ModeGen[o];
    s.PendBarClicks = 0;
    s.PendCur = s.Screen.Currency == s.WantCur ? s.Screen.Currency : "?";
    ++s.FetchClicks;
    Log(s, "click: " + office + " (fetch, " + s.PendCur + ", mode " + s.PendMode + ")");
  }
  Click(s, 500, s.Map.Offices[o].Value.Cy());
}

// While a slow office's page is fetched its bars stand for 3 s at least: a click on them early
// on is sure to meet a bar and must change nothing.
void ClickBars(Soak& s) {
  const int o = Pick(s, static_cast<int>(s.Map.Offices.size()));
  ++s.BarClicks, ++s.OfficeClicks, ++s.PendBarClicks;
  s.OfficeClickAt = Now(s);
  Log(s, "click: the loading bar in the " + s.Map.Offices[o].Name + " row");
  Click(s, 500, s.Map.BarMiddles[o]);
}

void SampleFigures(Soak& s) {
  if (!CheckAlive(s)) return;
  // The program may end between these reads; the next check notices.
  const std::optional<Figures> f = FiguresOf(s.App.Pid);
  if (!f) return;
  const long now = Now(s);
  s.Samples.push_back({now, *f});
  s.SamplesFile << now << '\t' << f->Threads << '\t' << f->TcpSockets << '\t' << f->VmHwmKb << '\t'
                << f->VmRssKb << '\n'
                << std::flush;
  if (!s.HwmEarly && now >= s.EarlyMs) s.HwmEarly = f->VmHwmKb;
  CheckStderr(s);
  if (s.Demo->Proc.Pid <= 0 || devkit::Wait(s.Demo->Proc, 0ms)) {
    Finding(s, "the demo offices ended (the fixture failed, not the program)");
    s.Stop = true;
  }
}

// One random action: a language or currency click, or an office click when no fetch is
// tracked (a click on the bars of a slow one while it is).
void RandomClick(Soak& s) {
  const int r = Pick(s, 10);
  if (r < 3) {
    const int l = Pick(s, static_cast<int>(s.Map.Languages.size()));
    s.WantLang = s.Map.Languages[l].Name, s.WantLangAt = Now(s);
    Click(s, s.Map.Languages[l].Value.Cx(), s.Map.Languages[l].Value.Cy());
    ++s.LangClicks;
    Log(s, "click: " + s.WantLang);
  } else if (r < 6 || (s.Pend >= 0 && r < 9)) {  // no office clicks while tracking
    const int c = Pick(s, static_cast<int>(s.Map.Currencies.size()));
    s.WantCur = s.Map.Currencies[c].Name, s.WantCurAt = Now(s);
    Click(s, s.Map.Currencies[c].Value.Cx(), s.Map.Currencies[c].Value.Cy());
    ++s.CurClicks;
    Log(s, "click: " + s.WantCur);
  } else if (s.Pend < 0) {
    ClickOffice(s);
  } else if (s.PendMode == "slow" && s.ModeGen[s.Pend] == s.PendGen && !s.Screen.Buttons &&
             Now(s) - s.PendAt < 2000) {
    ClickBars(s);
  }
}

// The end: let the last fetch finish, one more liveness check and sample, then close the window
// as a window manager would and wait for the program's end.
void Finish(Soak& s) {
  Log(s, "end of clicking");
  s.ClickingMs = std::max(Now(s), 1L);
  while (!Halted(s) && s.Pend >= 0) {
    if (!Probe(s)) {
      CheckAlive(s);
      break;
    }
    JudgeFetch(s);
    JudgeScreen(s);
    std::this_thread::sleep_for(200ms);
  }
  if (!Halted(s)) Liveness(s);
  if (!Halted(s)) SampleFigures(s);
  if (Halted(s) || !CheckAlive(s)) return;
  testing::CloseWindow(s.X, s.Win);
  const std::optional<int> status = devkit::Wait(s.App, std::chrono::milliseconds(s.Lim.Answer));
  if (!status) {
    Finding(s, "the program did not end within " + std::to_string(s.Lim.Answer / 1000) +
                   " s of a close of its window");
    return;
  }
  s.ExitStatus = *status;
  if (*status != 0) Finding(s, "closing the window ended the program: " + DescribeExit(*status));
  CheckStderr(s);
}

// Where the layout put things, for the log.
std::string Describe(const ScreenMap& m) {
  std::string out;
  auto boxes = [&](const std::vector<Named<Box>>& items) {
    for (const Named<Box>& n : items)
      out += n.Name + " " + std::to_string(n.Value.X0) + "-" + std::to_string(n.Value.X1) + "×" +
             std::to_string(n.Value.Y0) + "-" + std::to_string(n.Value.Y1) + ", ";
  };
  boxes(m.Languages);
  boxes(m.Currencies);
  boxes(m.Offices);
  out += "bar middles";
  for (const int y : m.BarMiddles) out.append(" ").append(std::to_string(y));
  out += "; panel from " + std::to_string(m.PanelTop) + ": failure line from " +
         std::to_string(m.FailureTop) + ", buy line " + std::to_string(m.BuyTop) + "-" +
         std::to_string(m.SellTop) + ", sell line " + std::to_string(m.SellTop) + "-" +
         std::to_string(m.SellBottom);
  return out;
}

}  // namespace

void Drive(Soak& s) {
  const long end = s.Opt.Minutes * 60000L;
  Log(s, "start: seed " + std::to_string(s.Opt.Seed) + ", demo control port " +
             std::to_string(s.Demo->Control));
  Log(s, "screen: " + Describe(s.Map));
  // The first frame: the language row shows the English flag.
  while (!(Probe(s) && s.Screen.Language == "EN")) {
    if (!CheckAlive(s) || Interrupted()) break;
    if (Now(s) > s.Lim.Answer * 4) {
      Finding(s, "no first frame");
      s.Stop = true;
      break;
    }
    std::this_thread::sleep_for(100ms);
  }

  long nextSwitch = 2000, nextLive = 0, nextSample = 0;
  while (!Halted(s) && Now(s) < end) {
    if (Now(s) >= nextSample) {
      SampleFigures(s);
      nextSample = Now(s) + 5000;
    }
    if (Halted(s)) break;
    // A tracked fetch or unselect is judged from a capture at most every 0.4 s.
    if ((s.Pend >= 0 || s.Unselect >= 0) && Now(s) - s.ProbeAt >= 400) {
      if (!Probe(s)) {
        if (CheckAlive(s)) continue;
        break;
      }
      if (s.Pend >= 0) JudgeFetch(s);
      JudgeScreen(s);
      JudgeUnselect(s);
    }
    if (Now(s) >= nextLive) {
      Liveness(s);
      nextLive = Now(s) + 10000;
    } else if (Now(s) >= nextSwitch) {
      SwitchMode(s);
      nextSwitch = Now(s) + 2000 + Pick(s, 4000);
    } else {
      RandomClick(s);
    }
    if (!CheckAlive(s)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + Pick(s, 14) * 10));
  }
  if (!Interrupted()) Finish(s);
}

}  // namespace ravo::soak

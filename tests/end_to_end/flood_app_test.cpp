// The real program under a private Xvfb with two offices on HTTP/2 servers that flood frames
// carrying no page bytes for 30 s: each click on such an office ends in the failure line within
// the office's deadline, with the office buttons back, whatever kind of frames keep coming.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>

#include "base/clock.h"
#include "devkit/certificates.h"
#include "devkit/process.h"
#include "ravo/utilities/colors.h"
#include "support/h2_server.h"
#include "support/screen.h"
#include "support/wait.h"
#include "support/window_kit.h"

namespace ravo::testing {
namespace {

using namespace std::chrono_literals;
using toolkit::OpInputArea;

// The loading bars are gone (a full bar puts yellow where the Tadek button's top is) and the
// panel below the office buttons holds text in the failure colour.
bool ShowsFailureLine(const Capture& c, const OpInputArea& tadek, const OpInputArea& supersam) {
  if (c.Width != 1000 || c.At(500, tadek.Y0 + 6) == toolkit::Color{255, 255, 0, 255}) return false;
  for (int y = supersam.Y1 + 10; y < 1000; ++y)
    for (int x = 0; x < 1000; ++x)
      if (c.At(x, y) == utilities::AppColors.Error) return true;
  return false;
}

// Keeps the capture of a failed check as a PNG in the temporary folder and says where.
std::string SavedFor(const Capture& c, const std::string& what) {
  const std::string path = devkit::MakeTempDir("ravo-flood-app-shot-") + "/" + what + ".png";
  return SavePng(c, path) ? "the capture is " + path : "";
}

TEST(FloodApp, EachOfficeClickEndsInAFailureLineWithinItsDeadline) {
  const std::string dir = devkit::MakeTempDir("ravo-flood-app-");
  const base::Result<devkit::CertAuthority> ca = devkit::MakeCertAuthority(dir, "ca", 2);
  ASSERT_TRUE(ca.Ok()) << ca.Error->Text;
  const base::Result<devkit::ServerCert> cert =
      devkit::IssueServerCert(ca.Value, dir, "server", {"IP:127.0.0.1"}, 2);
  ASSERT_TRUE(cert.Ok()) << cert.Error->Text;
  // Tadek's server floods empty DATA frames at the first request, then frames of an unknown
  // type; Kwadrat's floods PRIORITY frames. Each counts the floods that ended, which they do
  // when the client goes away (or after 30 s).
  std::atomic<int> tadekAsked{0}, tadekEnded{0}, kwadratEnded{0};
  auto tadek =
      StartH2Server(cert.Value.CertFile, cert.Value.KeyFile, [&](TlsLink& link, uint32_t stream) {
        const bool first = tadekAsked.fetch_add(1) == 0;
        SendH2Flood(link, stream, first ? H2Flood::EmptyData : H2Flood::UnknownType, 30s);
        tadekEnded.fetch_add(1);
      });
  auto kwadrat =
      StartH2Server(cert.Value.CertFile, cert.Value.KeyFile, [&](TlsLink& link, uint32_t stream) {
        SendH2Flood(link, stream, H2Flood::Priority, 30s);
        kwadratEnded.fetch_add(1);
      });

  {
    Session s{{RAVO_BINARY},
              {"RAVO_TADEK_HOST=127.0.0.1:" + std::to_string(tadek->Port),
               "RAVO_KWADRAT_HOST=127.0.0.1:" + std::to_string(kwadrat->Port),
               "SSL_CERT_FILE=" + ca.Value.CertFile}};
    const auto found = FindWindow(s.X, "Ravo", 10s);
    ASSERT_TRUE(found) << ReadStderr(s.App);
    const WindowInfo w = *found;
    utilities::AppState state;
    const Frame laid = LayDefault(state, 1);
    const OpInputArea eur = Area(laid.Ops, state.EurButton).value();
    const OpInputArea tadekButton = Area(laid.Ops, state.TadekButton).value();
    const OpInputArea kwadratButton = Area(laid.Ops, state.KwadratButton).value();
    const OpInputArea supersamButton = Area(laid.Ops, state.SupersamButton).value();
    CaptureWhen(
        s.X, w,
        [&](const Capture& c) {
          return c.Width == 1000 &&
                 c.At(eur.X0 + 4, (eur.Y0 + eur.Y1) / 2) == toolkit::Color{255, 255, 0, 255};
        },
        10s);

    const struct {
      const char* What;
      const OpInputArea& Button;
      const std::atomic<int>& Ended;
    } clicks[] = {
        {"Tadek, empty DATA frames", tadekButton, tadekEnded},
        {"Kwadrat, PRIORITY frames", kwadratButton, kwadratEnded},
        {"Tadek, frames of an unknown type", tadekButton, tadekEnded},
    };
    for (const auto& click : clicks) {
      SCOPED_TRACE(click.What);
      const int before = click.Ended.load();
      const auto clicked = base::Clock::now();
      ClickAt(s.X, w, (click.Button.X0 + click.Button.X1) / 2,
              (click.Button.Y0 + click.Button.Y1) / 2);
      MovePointer(s.X, w, 995, 995);
      // Tadek's deadline is 10 s, and the client's limit caps Kwadrat's 60 s at 10 s: the
      // program gives the flood up by then.
      EXPECT_TRUE(WaitFor([&] { return click.Ended.load() > before; }, 11s))
          << "the program still read the flood 11 s after the click";
      const auto ended = base::Clock::now() - clicked;
      const Capture shown = CaptureWhen(
          s.X, w,
          [&](const Capture& c) { return ShowsFailureLine(c, tadekButton, supersamButton); }, 3s);
      EXPECT_TRUE(ShowsFailureLine(shown, tadekButton, supersamButton))
          << "no failure line once the fetch had ended; " << SavedFor(shown, click.What);
      std::printf("%s: the fetch ended %lld ms after the click\n", click.What,
                  static_cast<long long>(
                      std::chrono::duration_cast<std::chrono::milliseconds>(ended).count()));
    }
    CloseWindow(s.X, w);
  }
  StopRawServer(*tadek);
  StopRawServer(*kwadrat);
  devkit::RemoveTree(dir);
}

}  // namespace
}  // namespace ravo::testing

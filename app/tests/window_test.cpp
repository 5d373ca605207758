// The real window on a virtual X display: it opens with its size and shows the page.
#include <gtest/gtest.h>

#include <poll.h>

#include "embedded_files.hpp"
#include "support/norvo_process.hpp"

namespace norvo::test {
namespace {

bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
  return false;
}

// An Xvfb server on a free display, ended with the test.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 3);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> argv = {"Xvfb", "-displayfd", "3", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"};
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    if (posix_spawnp(&pid_, "Xvfb", &fa, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (pid_ > 0 && poll(&p, 1, 10000) > 0) {
      char c;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int st;
      waitpid(pid_, &st, 0);
    }
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

struct ProbeResult {
  int width = 0, height = 0, min_width = 0, min_height = 0;
  long colours = 0;
  // Pixels of the two colours asked for.
  long first = 0, second = 0;
};

// Where the page's own content is drawn: right of the menu (256 pixels wide) and below the top bar
// (44 pixels high), with a margin, in the window's 1500 x 950.
constexpr const char* kMainArea = "@300,70,1200,880";

// The built page's overview without a schedule: the "No schedule loaded" panel (white, the light
// theme's panel colour) with its "Import XER…" button (filled with the accent colour). The menu and the
// top bar alone have neither in the main area.
const std::string kPanelWhite = std::string("ffffff") + kMainArea;
const std::string kAccent = std::string("1d4ed8") + kMainArea;
constexpr long kPanelPixels = 150000;
constexpr long kButtonPixels = 1000;

// The placeholder page's background and its "connected" badge.
const std::string kPlaceholderBackground = "123456";
const std::string kConnectedBadge = "1e8c4e";

std::optional<ProbeResult> probe(const TempHome& home, const std::string& display, const fs::path& png,
                                 const std::string& first, const std::string& second) {
#ifdef NORVO_WINDOW_PROBE
  const fs::path out = home.root / "probe.out";
  fs::remove(out);
  Process p({NORVO_WINDOW_PROBE, "Norvo Project Simulator", png.string(), first, second}, {{"DISPLAY", display}}, {},
            out);
  if (p.wait_exit(10s) != 0) return std::nullopt;
  std::ifstream in(out);
  ProbeResult r;
  if (!(in >> r.width >> r.height >> r.min_width >> r.min_height >> r.colours >> r.first >> r.second))
    return std::nullopt;
  return r;
#else
  (void)home, (void)display, (void)png, (void)first, (void)second;
  return std::nullopt;
#endif
}

TEST(Window, OpensOnADisplayAndShowsThePage) {
#ifndef NORVO_HAVE_WEBKIT
  GTEST_SKIP() << "this build has no window: WebKitGTK (libwebkit2gtk-4.1-dev) was not found";
#endif
  if (!on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
  VirtualDisplay x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";

  TempHome home;
  Norvo n(home, {}, {{"NORVO_UI", "window"}, {"DISPLAY", x.display()}, {"NO_AT_BRIDGE", "1"}}, "window");
  auto inst = n.wait_ready(20s);
  ASSERT_TRUE(inst) << n.process().stderr_text();

  const fs::path png = fs::path(NORVO_BUILD_DIR) / "window-screenshot.png";
  const bool placeholder = norvo::app::embedded_page_is_placeholder();
  const std::string& first_colour = placeholder ? kPlaceholderBackground : kPanelWhite;
  const std::string& second_colour = placeholder ? kConnectedBadge : kAccent;
  // The placeholder turns its badge green once the page reached Norvo through its bridge. The built page
  // shows the overview's empty state only after its start-up commands were answered; the menu and the
  // top bar come before that, so their colours alone prove nothing.
  const auto shown = [&](const ProbeResult& r) {
    return placeholder ? r.first > 100000 && r.second > 500 : r.first > kPanelPixels && r.second > kButtonPixels;
  };
  std::optional<ProbeResult> seen;
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < until) {
    seen = probe(home, x.display(), png, first_colour, second_colour);
    if (seen && shown(*seen)) break;
    std::this_thread::sleep_for(500ms);
  }
  ASSERT_TRUE(seen) << "the window was not found\n" << n.process().stderr_text();
  EXPECT_EQ(seen->width, 1500);
  EXPECT_EQ(seen->height, 950);
  EXPECT_EQ(seen->min_width, 1100);
  EXPECT_EQ(seen->min_height, 700);
  if (placeholder) {
    EXPECT_GT(seen->first, 100000) << "the page is not shown; screenshot: " << png;
    EXPECT_GT(seen->second, 500) << "the page did not reach Norvo; screenshot: " << png;
  } else {
    EXPECT_GT(seen->colours, 1500) << "the page is not shown; screenshot: " << png;
    EXPECT_GT(seen->first, kPanelPixels) << "the main area holds no \"No schedule loaded\" panel; screenshot: " << png;
    EXPECT_GT(seen->second, kButtonPixels) << "the main area holds no \"Import XER…\" button; screenshot: " << png;
  }
  EXPECT_TRUE(fs::exists(png));
  std::cout << "screenshot: " << png.string() << " (" << seen->colours << " colours; " << first_colour << ": "
            << seen->first << " pixels, " << second_colour << ": " << seen->second << ")\n";

  // A later start brings the window forward and ends at once.
  Norvo second(home, {"--project-ids=1"}, {{"NORVO_UI", "window"}, {"DISPLAY", x.display()}}, "second");
  EXPECT_EQ(second.process().wait_exit(2s), 0);

  EXPECT_EQ(n.stop(15s), 0) << n.process().stderr_text();
}

}  // namespace
}  // namespace norvo::test

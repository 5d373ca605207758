#include "startup.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>

#include <sodium.h>

#include "app_config.hpp"
#include "blocking_pool.hpp"
#include "browser_open.hpp"
#include "event_hub.hpp"
#include "instance_guard.hpp"
#include "main_loop.hpp"
#include "norvo/base/allocator.hpp"
#include "norvo/p6/environment.hpp"
#include "norvo/p6/launch.hpp"
#include "norvo/p6/registration.hpp"
#include "norvo/wire/launch_json.hpp"
#include "p6_registration_mode.hpp"
#include "page_commands.hpp"
#include "page_server.hpp"
#include "service_port.hpp"
#include "update/install.hpp"
#include "update/updater.hpp"
#include "user_folders.hpp"
#ifdef NORVO_HAVE_WEBKIT
#include "gtk/gtk_shell.hpp"
#endif

namespace norvo::app {

namespace {

constexpr int kFailureExit = 101;
constexpr size_t kConfigStack = 8u << 20;  // 8 MiB
const char* const kRunFailure = "error while running Norvo Project Simulator";

int fail_running(const std::string& text) {
  std::cerr << kRunFailure << ": " << text << "\n";
  return kFailureExit;
}

std::filesystem::path running_program_or_empty() {
  auto exe = running_program_file();
  return exe.ok() ? *exe : std::filesystem::path();
}

Result<UiMode> choose_ui_mode() {
  const char* v = std::getenv("NORVO_UI");
  const std::string mode = v ? v : "";
  if (mode == "window") {
#ifdef NORVO_HAVE_WEBKIT
    return UiMode::Window;
#else
    return Error("NORVO_UI=window: this build has no window (it was made without WebKitGTK)");
#endif
  }
  if (mode == "browser") return UiMode::Browser;
  if (mode == "none") return UiMode::None;
  if (!mode.empty()) return Error("NORVO_UI must be window, browser or none, not '" + mode + "'");
#ifdef NORVO_HAVE_WEBKIT
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  if ((x && *x) || (wl && *wl)) return UiMode::Window;
#endif
  return UiMode::Browser;
}

Result<int> configured_port() {
  const char* v = std::getenv("NORVO_PORT");
  if (!v || !*v) return 0;
  char* end = nullptr;
  errno = 0;
  const long p = std::strtol(v, &end, 10);
  if (errno != 0 || *end != '\0' || p < 0 || p > 65535)
    return Error("NORVO_PORT must be a port number from 0 to 65535, not '" + std::string(v) + "'");
  return static_cast<int>(p);
}

// Builds the application context on a thread of its own with an 8 MiB stack.
struct ContextJob {
  const UpdateSettings* updates = nullptr;
  std::optional<Result<AppConfig>> result;
};

void* build_context_thread(void* arg) {
  auto* job = static_cast<ContextJob*>(arg);
  job->result.emplace(build_app_context(*job->updates));
  return nullptr;
}

Result<AppConfig> build_context_on_big_stack(const UpdateSettings& updates) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int err = pthread_attr_setstacksize(&attr, kConfigStack);
  ContextJob job;
  job.updates = &updates;
  pthread_t thread{};
  if (err == 0) err = pthread_create(&thread, &attr, build_context_thread, &job);
  pthread_attr_destroy(&attr);
  if (err != 0) return Error("unable to create thread with 8MiB stack", {std::strerror(err)});
  pthread_join(thread, nullptr);
  return std::move(*job.result);
}

// Ends the main loop on SIGTERM, SIGINT or SIGHUP: the handler only writes to a pipe that a watching
// thread reads, whichever thread the signal reaches. The watch lasts until the exit is done: a stop
// signal that arrives once the program is exiting (after a first signal or the window's closing) ends
// the process at once, with exit code 128 + the signal's number, removing the instance file first.
int g_signal_pipe[2] = {-1, -1};

extern "C" void on_stop_signal(int sig) {
  const unsigned char c = static_cast<unsigned char>(sig);
  (void)!write(g_signal_pipe[1], &c, 1);
}

class SignalWatch {
 public:
  // on_force runs on the watch's thread just before a forced exit.
  SignalWatch(MainLoop& loop, std::function<void()> on_force) : loop_(loop), on_force_(std::move(on_force)) {
    thread_ = std::thread([this] {
      unsigned char c = 0;
      while (true) {
        const ssize_t n = read(g_signal_pipe[0], &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || c == 0) return;  // 0: the watch ends
        bool first = false;
        {
          // The loop is told under the lock, so that once exiting() has returned nobody touches it.
          std::lock_guard lock(lock_);
          first = !exiting_;
          exiting_ = true;
          if (first) loop_.quit();
        }
        if (!first) {
          std::cerr << "norvo: stopping at once\n";
          if (on_force_) on_force_();
          _exit(128 + c);
        }
      }
    });
  }
  // From now on the next stop signal ends the process at once, and the loop is no longer touched (it may
  // be destroyed).
  void exiting() {
    std::lock_guard lock(lock_);
    exiting_ = true;
  }
  ~SignalWatch() {
    const unsigned char c = 0;
    (void)!write(g_signal_pipe[1], &c, 1);
    thread_.join();
  }
  static bool install() {
    if (pipe2(g_signal_pipe, O_CLOEXEC) != 0) return false;
    struct sigaction sa {};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGINT, SIGHUP})
      if (sigaction(s, &sa, nullptr) != 0) return false;
    return true;
  }

 private:
  MainLoop& loop_;
  std::function<void()> on_force_;
  std::mutex lock_;
  bool exiting_ = false;
  std::thread thread_;
};

std::string current_folder() {
  std::error_code ec;
  auto p = std::filesystem::current_path(ec);
  return ec ? std::string() : p.string();
}

// What the start learned before anything runs: the configuration, how the page is shown, the port.
struct StartSettings {
  AppConfig config;
  UiMode mode = UiMode::Browser;
  int port = 0;
};

// A step of the start that either gives its value or ends the start with an exit code.
template <typename T>
using Step = std::variant<T, int>;

// The process itself: stop signals watched, the random source ready, descriptors raised.
std::optional<int> prepare_process() {
  std::signal(SIGPIPE, SIG_IGN);
  if (!SignalWatch::install()) return fail_running(std::string("watching for signals: ") + std::strerror(errno));
  if (sodium_init() < 0) return fail_running("the system's random number source is not available");
  // Every connection to the page server holds a descriptor: the server keeps to the limit it gets.
  raise_descriptor_limit();
  return std::nullopt;
}

// The application context, on a thread with an 8 MiB stack, then the mode and the port.
Step<StartSettings> read_start_settings(const UpdateSettings& updates) {
  auto config_r = build_context_on_big_stack(updates);
  if (!config_r.ok()) {
    if (config_r.error().message == "unable to create thread with 8MiB stack") {
      std::cerr << config_r.error().text() << "\n";
      return kFailureExit;
    }
    std::cerr << "the application context failed during creation: " << config_r.error().text() << "\n";
    return kFailureExit;
  }
  auto mode_r = choose_ui_mode();
  if (!mode_r.ok()) return fail_running(mode_r.error().text());
  auto port_r = configured_port();
  if (!port_r.ok()) return fail_running(port_r.error().text());
  return StartSettings{std::move(config_r).value(), *mode_r, *port_r};
}

// The single-instance guard: a later start hands its command line over and ends (exit code 0).
Step<std::unique_ptr<InstanceGuard>> take_instance_guard(const std::filesystem::path& runtime, int argc, char** argv) {
  std::vector<std::string> full_args;
  for (int i = 0; i < argc; ++i) full_args.emplace_back(argv[i]);
  bool forwarded = false;
  // A start after an update waits for the program it replaces rather than handing over to it.
  const std::optional<pid_t> replaces = take_restart_marker();
  auto guard_r = replaces ? acquire_instance_guard_after(runtime, *replaces, std::chrono::seconds(30))
                          : acquire_instance_guard(runtime, ForwardedStart{full_args, current_folder()}, &forwarded);
  if (!guard_r.ok()) return fail_running(guard_r.error().text());
  if (forwarded) return 0;
  return std::move(guard_r).value();
}

// The loop of the main thread, with the window and the dialogs in window mode.
struct MainThread {
  std::unique_ptr<MainLoop> loop;
  DialogService* dialogs = nullptr;
  std::function<void()> raise_window = [] {};
#ifdef NORVO_HAVE_WEBKIT
  GtkShell* gtk = nullptr;
#endif
};

Step<MainThread> make_main_thread(UiMode mode) {
  MainThread m;
#ifdef NORVO_HAVE_WEBKIT
  if (mode == UiMode::Window) {
    auto shell = GtkShell::create();
    if (!shell.ok()) return fail_running(shell.error().text());
    GtkShell* gtk = shell->get();
    m.gtk = gtk;
    m.dialogs = gtk;
    m.raise_window = [gtk] { gtk->present(); };
    m.loop = std::move(shell).value();
  }
#else
  (void)mode;
#endif
  if (!m.loop) m.loop = make_queue_loop();
  return m;
}

// The page's side of a run: the call threads (as many as the server has connections, so no call waits
// for another one's thread), its events, the updater, the page commands and the server.
struct PageSide {
  BlockingPool pool{kPageServerThreads};
  EventHub events;
  Updater updater;
  PageCommands commands;
  PageServer server;

  PageSide(const AppConfig& config, ServicePort& service, MainThread& main, UiMode mode)
      : updater(config,
                program_updater_hooks(
                    config, service.call,
                    [this](std::string name, std::string payload) { events.emit(std::move(name), std::move(payload)); },
                    [loop = main.loop.get()] { loop->quit(); })),
        commands(config, service, pool, main.dialogs, &updater),
        server(config, commands, events,
               BridgeSettings{mode == UiMode::Window ? "window" : "browser", main.dialogs != nullptr}) {}
};

// Where a later start finds this run: its process, port, secret and an entry address, readable by the
// user alone.
void write_instance_file(const std::filesystem::path& file, PageServer& server) {
  const nlohmann::json instance = {{"pid", static_cast<long long>(getpid())},
                                   {"port", server.port()},
                                   {"token", server.secret()},
                                   {"url", server.new_entry_url()}};
  if (auto w = write_private_file(file, instance.dump(2) + "\n"); !w.ok())
    std::cerr << "norvo: " << w.error().text() << "\n";
}

// Later starts: a new launch record for the service and the page, and the window comes forward.
void listen_for_later_starts(InstanceGuard& guard, MainThread& main, ServicePort& service, EventHub& events) {
  guard.listen([&main, &service, &events](ForwardedStart start) {
    main.loop->post([&main, &service, &events, start = std::move(start)] {
      const std::vector<std::string> rest(start.args.empty() ? start.args.begin() : start.args.begin() + 1,
                                          start.args.end());
      const p6::LaunchContext next = p6::parse_launch_args(rest);
      if (service.set_launch_context) service.set_launch_context(p6::clone_launch_context(next));
      events.emit("norvo://launch",
                  wire::launch_context_to_json(next).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
      main.raise_window();
    });
  });
}

// Shows the page: in the window, or in the browser through a private forwarding page.
void show_page(const StartSettings& settings, MainThread& main, PageSide& page,
               const std::filesystem::path& forward_page) {
#ifdef NORVO_HAVE_WEBKIT
  if (main.gtk) {
    main.gtk->open_window(
        settings.config.window, page.server.new_entry_url(), [&events = page.events](std::vector<std::string> paths) {
          events.emit("norvo://file-drop",
                      nlohmann::json{{"paths", paths}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        });
  }
#else
  (void)main;
#endif
  if (settings.mode != UiMode::Browser) return;
  // Where no browser opens (a machine without a desktop), the user gets a fresh address to open by hand.
  auto tell = [issue = page.server.entry_url_issuer()](const std::string& why) {
    const std::string url = issue();
    if (url.empty()) return;
    std::cerr << "norvo: no browser could be opened (" << why
              << "). Open this address in a browser within a minute; it lets one page in, once:\n  " << url << "\n";
  };
  if (auto opened = open_in_browser(forward_page, page.server.new_entry_url(), tell); !opened.ok())
    tell(opened.error().text());
}

// Exit: refuse new calls and later starts, request the stop of the running calls, drop the queued ones
// and join the rest, then close everything.
void stop_serving(PageSide& page, InstanceGuard& guard, ServicePort& service) {
  page.commands.stop_accepting();
  guard.stop_listening();
  if (service.shutdown) service.shutdown();
  page.pool.shutdown();
  page.events.close();
  page.server.stop();
}

int start_and_run(int argc, char** argv, const UpdateSettings& updates, const PortCommands& own_commands) {
  // 1. The arguments, without the program path.
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);

  // 2. The registration switch.
  for (const auto& a : args)
    if (a == "--p6-register" || a == "--p6-unregister") return run_registration_mode(args, running_program_or_empty());

  // After an update P6 would otherwise start the old launcher copy.
  if (auto folders = p6::p6_settings_folders())
    p6::refresh_launcher_copy(running_program_or_empty(), folders->localappdata);

  // 3. The launch record.
  const p6::LaunchContext launch = p6::parse_launch_args(args);
  if (auto failed = prepare_process()) return *failed;

  // 4. The application context, the mode and the port.
  auto settings_s = read_start_settings(updates);
  if (auto* code = std::get_if<int>(&settings_s)) return *code;
  const StartSettings settings = std::move(std::get<StartSettings>(settings_s));

  // 5. The single-instance guard comes first: a later start hands its command line over and ends.
  auto runtime = private_runtime_folder(settings.config.identifier);
  if (!runtime.ok()) return fail_running(runtime.error().text());
  auto guard_s = take_instance_guard(*runtime, argc, argv);
  if (auto* code = std::get_if<int>(&guard_s)) return *code;
  std::unique_ptr<InstanceGuard> guard = std::move(std::get<std::unique_ptr<InstanceGuard>>(guard_s));

  // 6. The loop of the main thread, with the window and the dialogs in window mode.
  auto main_s = make_main_thread(settings.mode);
  if (auto* code = std::get_if<int>(&main_s)) return *code;
  MainThread main = std::move(std::get<MainThread>(main_s));

  // 7. Set-up: the service in the user's data folder, with a copy of the launch record.
  auto folder = data_folder(settings.config.identifier);
  if (!folder.ok()) return fail_running("Failed to setup app: " + folder.error().text());
  auto service_r = open_service_port(*folder, p6::clone_launch_context(launch), own_commands);
  if (!service_r.ok()) return fail_running("Failed to setup app: " + service_r.error().text());
  ServicePort service = std::move(service_r).value();

  // 8. The page server, and the instance file that names it.
  auto page = std::make_unique<PageSide>(settings.config, service, main, settings.mode);
  auto bound = page->server.bind(settings.port);
  if (!bound.ok()) return fail_running(bound.error().text());
  page->server.start();
  const auto instance_file = *runtime / "instance.json";
  write_instance_file(instance_file, page->server);

  // 9. Later starts. 10. The page.
  listen_for_later_starts(*guard, main, service, page->events);
  const auto forward_page = *runtime / "entry.html";
  show_page(settings, main, *page, forward_page);

  // The instance file is this run's until the exit removes it; a forced exit removes it too.
  std::atomic<bool> instance_file_ours{true};
  SignalWatch signals(*main.loop, [&instance_file_ours, &instance_file] {
    if (instance_file_ours.exchange(false)) unlink(instance_file.c_str());
  });
  main.loop->run();
  signals.exiting();

  // 11. Exit. The lock goes last: a start waiting for it (the restart after an update) finds the store
  // closed, the port free and its own instance file left alone.
  stop_serving(*page, *guard, service);
  if (instance_file_ours.exchange(false)) unlink(instance_file.c_str());
  unlink(forward_page.c_str());
  guard->release();
  main.loop.reset();
  return 0;
}

}  // namespace

int run_program(int argc, char** argv, const UpdateSettings& updates, const PortCommands& own_commands) {
  // A few allocator arenas for all threads, so freed memory goes back (see the page server's trim).
  base::share_allocator_arenas();
  // A failure that arrives as an exception (the system refusing a thread or memory) ends the start like
  // any other failure to build or run the program.
  try {
    return start_and_run(argc, argv, updates, own_commands);
  } catch (const std::exception& e) {
    return fail_running(e.what());
  }
}

}  // namespace norvo::app

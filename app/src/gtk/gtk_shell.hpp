#pragma once
// The program's window: a GTK window with a WebKitGTK web view that shows the page, the native open
// and save dialogs, and files dropped on the window.
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "app_config.hpp"
#include "dialogs.hpp"
#include "main_loop.hpp"

namespace norvo::app {

class GtkShell : public MainLoop, public DialogService {
 public:
  // Fails when there is no display to open.
  static Result<std::unique_ptr<GtkShell>> create();
  ~GtkShell() override;

  // Opens the window `main` on the address (call on the main thread before run()).
  void open_window(const WindowConfig& window, const std::string& url,
                   std::function<void(std::vector<std::string>)> on_drop);
  // Un-minimises the window and gives it the focus (main thread).
  void present();

  void post(std::function<void()> task) override;
  void run() override;
  void quit() override;

  Result<nlohmann::json> open(const nlohmann::json& args) override;
  Result<nlohmann::json> save(const nlohmann::json& args) override;

  struct Impl;

 private:
  GtkShell();
  Result<nlohmann::json> wait_for_dialog(std::future<nlohmann::json>& answer);
  std::unique_ptr<Impl> impl_;
};

}  // namespace norvo::app

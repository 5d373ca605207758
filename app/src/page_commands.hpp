#pragma once
// The page's commands: the service call, the update commands and the dialogs.
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app_config.hpp"
#include "blocking_pool.hpp"
#include "dialogs.hpp"
#include "service_port.hpp"
#include "update/policy.hpp"
#include "update/updater.hpp"

namespace norvo::app {

// A command's answer: its JSON value, or the error text shown to the user as it stands.
struct PageReply {
  bool ok = true;
  nlohmann::json data;
  std::string error;
  // The value's compact text when the command wrote it so (then `data` is null).
  std::optional<std::string> data_text;

  static PageReply value(nlohmann::json v) { return PageReply{true, std::move(v), {}, {}}; }
  static PageReply value(wire::Reply v) {
    if (!v.is_written()) return value(std::move(v).value());
    return PageReply{true, nullptr, {}, std::move(v).text()};
  }
  static PageReply failure(std::string text) { return PageReply{false, nullptr, std::move(text), {}}; }
  // The value's compact text, taken out of the answer.
  std::string take_data_text();
  // The answer's frame as it goes to the page: {"data":…,"ok":true} or {"error":"…","ok":false}.
  std::string frame() const;
};

class PageCommands {
 public:
  // dialogs may be null (no native dialogs: the browser mode); updater may be null (no updates).
  PageCommands(const AppConfig& config, ServicePort& service, BlockingPool& pool, DialogService* dialogs,
               Updater* updater = nullptr);

  static bool is_page_command(const std::string& name);

  // Runs one page command and waits for its answer; never throws. Arguments nested deeper than the
  // wire's limit are refused: values of any depth would otherwise reach handlers and the store.
  PageReply route_command(const std::string& name, nlohmann::json args);

  // Refuses calls from now on (they are answered with an error); used while the program exits.
  void stop_accepting();

 private:
  PageReply norvo_call(nlohmann::json args);
  PageReply run_service_call(const std::string& cmd, nlohmann::json args);
  PageReply update_status();
  PageReply update_set_auto(const nlohmann::json& args);
  PageReply update_task(const std::string& name);
  PageReply dialog_open(const nlohmann::json& args);
  PageReply dialog_save(const nlohmann::json& args);
  PageReply import_upload(const nlohmann::json& args);
  std::optional<std::string> refuse_unchosen_write(const std::string& cmd, const nlohmann::json& args);

  const AppConfig& config_;
  ServicePort& service_;
  BlockingPool& pool_;
  DialogService* dialogs_;
  Updater* updater_;
  std::mutex state_lock_;
  bool accepting_ = true;
};

}  // namespace norvo::app

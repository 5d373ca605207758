/*
 * Answers the commands the page sends by name. route_command is the way in: it checks that the
 * program still accepts commands, bounds the nesting of the arguments, picks the handler and turns
 * whatever is thrown into an error reply. Service calls and imports run on the blocking pool while
 * the calling thread waits for the answer; settings, update and dialog commands call their
 * collaborators directly. dialog_save and norvo_call share the list of saved paths: the first adds
 * the path the user chose, the second lets write_text_file through only for a path on it.
 */
#include "page_commands.hpp"

#include "norvo/base/args.hpp"
#include "norvo/wire/json.hpp"
#include "reply_frame.hpp"
#include "upload.hpp"
#include "user_folders.hpp"

#include <exception>
#include <future>
#include <memory>
#include <utility>
#include <vector>

namespace norvo::app {

namespace {

constexpr const char* kShuttingDown = "Norvo is shutting down";

// Rethrows to get at the exception's type, so the pointer must not be null; inside a catch block
// current_exception() meets that.
std::string describe_exception(std::exception_ptr ep) {
  try {
    std::rethrow_exception(ep);
  } catch (const std::exception& e) {
    return std::string("the command failed unexpectedly: ") + e.what();
  } catch (...) {
    return "the command failed unexpectedly";
  }
}

// True when no array or object nests deeper than max_depth. The walk holds one entry per open level,
// never one per value: a flat array of millions costs it nothing.
bool nesting_within(const nlohmann::json& value, size_t max_depth) {
  // An explicit stack takes the place of recursion, so deep input cannot exhaust the thread's
  // stack before the limit is noticed. With max_depth 2, [[1]] opens two levels and passes, while
  // [[[1]]] opens a third and is refused. A plain value opens no level.
  if (!value.is_structured()) return true;
  std::vector<std::pair<const nlohmann::json*, nlohmann::json::const_iterator>> open{{&value, value.cbegin()}};
  while (!open.empty()) {
    if (open.size() > max_depth) return false;
    auto& [container, it] = open.back();
    if (it == container->cend()) {
      open.pop_back();
      continue;
    }
    const nlohmann::json& child = *it;
    // The step must come before emplace_back, which may move the vector's entries and leave `it`
    // dangling. `child` stays valid because it refers into the JSON value itself.
    ++it;
    if (child.is_structured()) open.emplace_back(&child, child.cbegin());
  }
  return true;
}

}  // namespace

std::string PageReply::frame() const {
  if (!ok) return error_frame(error);
  return data_frame(data_text ? *data_text : wire::reply_text(data));
}

// Leaves the reply without its value: a second call would give the text of null.
std::string PageReply::take_data_text() {
  std::string text = data_text ? std::move(*data_text) : wire::reply_text(data);
  data = nullptr;
  data_text.reset();
  return text;
}

PageCommands::PageCommands(const AppConfig& config, ServicePort& service, BlockingPool& pool, DialogService* dialogs,
                           Updater* updater)
    : config_(config), service_(service), pool_(pool), dialogs_(dialogs), updater_(updater) {}

// These names must match the ones route_command dispatches on; a command added there has to be
// added here too.
bool PageCommands::is_page_command(const std::string& name) {
  return name == "norvo_call" || name == "update_status" || name == "update_set_auto" || name == "update_check" ||
         name == "update_install" || name == "dialog_open" || name == "dialog_save" || name == "import_upload";
}

// Commands already past the check in route_command go on; only later ones are refused.
void PageCommands::stop_accepting() {
  std::lock_guard lock(state_lock_);
  accepting_ = false;
  if (updater_) updater_->cancel();  // a running download ends instead of holding up the exit
}

PageReply PageCommands::route_command(const std::string& name, nlohmann::json args) {
  try {
    {
      // The lock covers just the check. Held through the command, it would make stop_accepting
      // wait for a long call and let only one command run at a time.
      std::lock_guard lock(state_lock_);
      if (!accepting_) return PageReply::failure(kShuttingDown);
    }
    if (!nesting_within(args, wire::kMaxJsonDepth))
      return PageReply::failure("the arguments of " + name + " nest deeper than " +
                                std::to_string(wire::kMaxJsonDepth) + " levels");
    if (name == "norvo_call") return norvo_call(std::move(args));
    if (name == "update_status") return update_status();
    if (name == "update_set_auto") return update_set_auto(args);
    if (name == "update_check" || name == "update_install") return update_task(name);
    if (name == "dialog_open") return dialog_open(args);
    if (name == "dialog_save") return dialog_save(args);
    if (name == "import_upload") return import_upload(args);
    return PageReply::failure("unknown page command '" + name + "'");
  } catch (...) {
    return PageReply::failure(describe_exception(std::current_exception()));
  }
}

PageReply PageCommands::norvo_call(nlohmann::json args) {
  if (!args.is_object() || !args.contains("cmd") || !args["cmd"].is_string())
    return PageReply::failure("norvo_call needs the text argument 'cmd'");
  const std::string cmd = args["cmd"].get<std::string>();
  nlohmann::json call_args = nullptr;
  // A call without "args" reaches the service with null.
  if (auto it = args.find("args"); it != args.end()) call_args = std::move(*it);
  // The check has to see the arguments before the next line moves them away.
  if (auto refusal = refuse_unchosen_write(cmd, call_args)) return PageReply::failure(*refusal);
  return run_service_call(cmd, std::move(call_args));
}

std::optional<std::string> PageCommands::refuse_unchosen_write(const std::string& cmd, const nlohmann::json& args) {
  if (cmd != "write_text_file" || !args.is_object() || !args.contains("path") || !args["path"].is_string())
    return std::nullopt;  // the service reports missing arguments itself
  // A path no file can have is refused as every path argument is, before it is shown in any message.
  if (auto checked = base::arg_path(args, "path"); !checked) return checked.error().text();
  const std::string path = args["path"].get<std::string>();
  // Without a list of saved paths no path counts as chosen, so the write is refused.
  if (service_.saved_paths && service_.saved_paths->is_allowed(path)) return std::nullopt;
  return "writing " + path + ": files are written only where you chose to save them in the save dialog";
}

// Puts the call on the pool and blocks until its promise is fulfilled. The task and the drop
// callback share that promise, and whichever of them runs gives the one answer. The promise is
// held by shared_ptr because it cannot be copied, while the task must be.
PageReply PageCommands::run_service_call(const std::string& cmd, nlohmann::json args) {
  auto done = std::make_shared<std::promise<PageReply>>();
  auto answer = done->get_future();
  // The arguments travel to the pool's thread once, by pointer: the task itself is copyable.
  auto call_args = std::make_shared<const nlohmann::json>(std::move(args));
  const bool queued = pool_.submit(
      [done, call = &service_.call, reply = &service_.reply, cmd, call_args] {
        try {
          // `reply` is preferred when set, since its result may carry text that is already written
          // and need not be serialized again; otherwise `call` gives a JSON value. Both are
          // captured as pointers into service_, which must outlive the task.
          if (*reply) {
            auto r = (*reply)(cmd, *call_args);
            done->set_value(r.ok() ? PageReply::value(std::move(r).value()) : PageReply::failure(r.error().text()));
            return;
          }
          auto r = (*call)(cmd, *call_args);
          done->set_value(r.ok() ? PageReply::value(std::move(r).value()) : PageReply::failure(r.error().text()));
        } catch (...) {
          // An exception has to become an answer here, because the caller is waiting on the future
          // and would not learn of it otherwise.
          done->set_value(PageReply::failure(describe_exception(std::current_exception())));
        }
      },
      // A call still queued when the program shuts down is not run.
      [done] { done->set_value(PageReply::failure(kShuttingDown)); });
  if (!queued) return PageReply::failure(kShuttingDown);
  return answer.get();
}

PageReply PageCommands::update_task(const std::string& name) {
  // Without an updater, a configured reason for disabled updates comes first; the texts below
  // serve when there is none.
  if (!updater_) {
    if (auto reason = updates_disabled_reason(config_)) return PageReply::failure(*reason);
    return PageReply::failure(name == "update_check" ? "Couldn't check for updates: this run has no updater"
                                                     : "Check for updates first.");
  }
  auto r = name == "update_check" ? updater_->check() : updater_->install();
  if (!r.ok()) return PageReply::failure(r.error().text());
  return PageReply::value(std::move(r).value());
}

PageReply PageCommands::update_status() {
  // Settings only refine this answer. A failed read, a missing key or a value of the wrong type
  // leaves autoCheck true and lastCheck null, so the page gets all five keys in each case.
  const auto reason = updater_ ? updater_->disabled_reason() : updates_disabled_reason(config_);
  bool auto_check = true;
  nlohmann::json last_check = nullptr;
  try {
    auto settings = service_.call("settings_get", nullptr);
    if (settings.ok() && settings->is_object() && settings->contains("updates") && (*settings)["updates"].is_object()) {
      const auto& u = (*settings)["updates"];
      if (u.contains("autoCheck") && u["autoCheck"].is_boolean()) auto_check = u["autoCheck"].get<bool>();
      if (u.contains("lastCheck") && u["lastCheck"].is_string()) last_check = u["lastCheck"];
    }
  } catch (...) {
    // a failing settings read is not reported
  }
  return PageReply::value(nlohmann::json{{"currentVersion", config_.version},
                                         {"enabled", !reason.has_value()},
                                         {"disabledReason", reason ? nlohmann::json(*reason) : nlohmann::json(nullptr)},
                                         {"autoCheck", auto_check},
                                         {"lastCheck", last_check}});
}

PageReply PageCommands::update_set_auto(const nlohmann::json& args) {
  if (!args.is_object() || !args.contains("enabled") || !args["enabled"].is_boolean())
    return PageReply::failure("update_set_auto needs the boolean argument 'enabled'");
  // Each inner list of name and value pairs becomes an object: for true the body is
  // {"settings":{"updates":{"autoCheck":true}}}.
  const nlohmann::json body = {{"settings", {{"updates", {{"autoCheck", args["enabled"].get<bool>()}}}}}};
  auto r = service_.call("settings_set", body);
  if (!r.ok()) return PageReply::failure(r.error().text());
  return PageReply::value(nullptr);
}

PageReply PageCommands::dialog_open(const nlohmann::json& args) {
  if (!dialogs_) return PageReply::failure("the open and save dialogs are not available in the browser");
  // Arguments that are not an object are replaced by an empty one, so the dialog service can look
  // up keys without checking the type first.
  auto r = dialogs_->open(args.is_object() ? args : nlohmann::json::object());
  if (!r.ok()) return PageReply::failure(r.error().text());
  return PageReply::value(std::move(r).value());
}

PageReply PageCommands::dialog_save(const nlohmann::json& args) {
  if (!dialogs_) return PageReply::failure("the open and save dialogs are not available in the browser");
  auto r = dialogs_->save(args.is_object() ? args : nlohmann::json::object());
  if (!r.ok()) return PageReply::failure(r.error().text());
  // Allows the chosen path so that a later write_text_file passes refuse_unchosen_write. It must
  // happen before the result is moved into the reply; a result that is not text allows nothing.
  if (r->is_string() && service_.saved_paths) service_.saved_paths->allow(r->get<std::string>());
  return PageReply::value(std::move(r).value());
}

// The browser's file input: the page sends the chosen file's base name and its bytes; they are
// written into a private folder of their own, imported from there like a file the open dialog named,
// and removed again whatever the import answered.
PageReply PageCommands::import_upload(const nlohmann::json& args) {
  auto upload = read_upload(args);
  if (!upload.ok()) return PageReply::failure(upload.error().text());
  auto parent = private_runtime_folder(config_.identifier);
  if (!parent.ok()) return PageReply::failure(parent.error().text());
  auto staged = stage_upload(*upload, *parent);
  if (!staged.ok()) return PageReply::failure(staged.error().text());
  PageReply reply = run_service_call("import_xer_path", nlohmann::json{{"path", staged->file.string()}});
  // run_service_call returns only once the import has answered or was dropped, so the file is no
  // longer being read when it goes.
  remove_staged_upload(*staged);
  return reply;
}

}  // namespace norvo::app

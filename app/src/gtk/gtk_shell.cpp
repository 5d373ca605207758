/*
 * Shows the page in a GTK window and answers requests for file dialogs. GTK is used on the main
 * thread, and other threads reach it through post(), which queues a closure on the main loop.
 * open() and save() post the chooser and block on a future, so they must be called off the main
 * thread, or they would block the loop that has to show the dialog. The signal handlers hold a raw
 * pointer to the Impl, which therefore has to outlive the window.
 */
#include "gtk_shell.hpp"

#include <atomic>
#include <filesystem>
#include <future>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace norvo::app {

// window and view go back to null when the window is destroyed, so they are checked before use.
// quit_requested is atomic because threads waiting for a dialog read it.
struct GtkShell::Impl {
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  std::function<void(std::vector<std::string>)> on_drop;
  std::atomic<bool> quit_requested{false};
};

namespace {

// Owns the closure that post() allocated: it runs once, is deleted, and G_SOURCE_REMOVE takes the
// source off the loop.
gboolean run_posted(gpointer data) {
  auto* task = static_cast<std::function<void()>*>(data);
  (*task)();
  delete task;
  return G_SOURCE_REMOVE;
}

// A file dropped on the web view arrives as a navigation to its file address: take it as a drop instead.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  if (!uri || g_ascii_strncasecmp(uri, "file:", 5) != 0) return FALSE;
  // Ignored before the address is converted, so the view stays on the page even when no path can
  // be made from it.
  webkit_policy_decision_ignore(decision);
  auto* impl = static_cast<GtkShell::Impl*>(data);
  if (gchar* path = g_filename_from_uri(uri, nullptr, nullptr)) {
    if (impl->on_drop) impl->on_drop({std::string(path)});
    g_free(path);
  }
  return TRUE;
}

// The page may not open further windows.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// Closing the window also ends run(). The level check is needed because the window can be
// destroyed while no main loop runs, as in the destructor.
void on_destroy(GtkWidget*, gpointer data) {
  auto* impl = static_cast<GtkShell::Impl*>(data);
  impl->window = nullptr;
  impl->view = nullptr;
  if (gtk_main_level() > 0) gtk_main_quit();
}

// A missing key and a value of another type both give an empty string, which callers treat as not
// set.
std::string text_arg(const nlohmann::json& args, const char* key) {
  if (args.contains(key) && args[key].is_string()) return args[key].get<std::string>();
  return {};
}

// Only a JSON true counts; 1 or "true" gives false.
bool flag_arg(const nlohmann::json& args, const char* key) {
  return args.contains(key) && args[key].is_boolean() && args[key].get<bool>();
}

void add_filters(GtkFileChooser* chooser, const nlohmann::json& args) {
  if (!args.contains("filters") || !args["filters"].is_array()) return;
  for (const auto& f : args["filters"]) {
    if (!f.is_object()) continue;
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, text_arg(f, "name").c_str());
    if (f.contains("extensions") && f["extensions"].is_array())
      for (const auto& e : f["extensions"])
        if (e.is_string()) gtk_file_filter_add_pattern(filter, ("*." + e.get<std::string>()).c_str());
    // The chooser takes over the new filter's floating reference, so it is not released here.
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

// Runs on the main thread and returns null when the user cancels, a string for one path, or an
// array when "multiple" is set, even if a single file was chosen. A save ignores "directory" and
// "multiple".
nlohmann::json run_chooser(GtkWidget* parent, bool save, const nlohmann::json& args) {
  const bool directory = !save && flag_arg(args, "directory");
  const bool multiple = !save && flag_arg(args, "multiple");
  std::string title = text_arg(args, "title");
  if (title.empty()) title = save ? "Save File" : (directory ? "Open Folder" : "Open File");
  const GtkFileChooserAction action = save        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                      : directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                  : GTK_FILE_CHOOSER_ACTION_OPEN;
  GtkWidget* dialog =
      gtk_file_chooser_dialog_new(title.c_str(), parent ? GTK_WINDOW(parent) : nullptr, action, "_Cancel",
                                  GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  add_filters(chooser, args);

  // An existing folder is opened itself. Otherwise the parent is opened if it exists, and a save
  // proposes the last part as the name: "/data/notes.txt" opens /data with notes.txt filled in.
  // The error_code overloads keep an unreadable path from throwing.
  const std::string def = text_arg(args, "defaultPath");
  if (!def.empty()) {
    const std::filesystem::path p(def);
    std::error_code ec;
    if (std::filesystem::is_directory(p, ec)) {
      gtk_file_chooser_set_current_folder(chooser, p.c_str());
    } else {
      if (p.has_parent_path() && std::filesystem::is_directory(p.parent_path(), ec))
        gtk_file_chooser_set_current_folder(chooser, p.parent_path().c_str());
      if (save) gtk_file_chooser_set_current_name(chooser, p.filename().c_str());
    }
  }

  nlohmann::json result = nullptr;
  // This runs a nested main loop, so posted tasks and page events go on while the dialog is open.
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    if (multiple) {
      result = nlohmann::json::array();
      GSList* files = gtk_file_chooser_get_filenames(chooser);
      // The caller owns both the names and the list, so each name is freed before the list itself.
      for (GSList* it = files; it; it = it->next) {
        result.push_back(std::string(static_cast<char*>(it->data)));
        g_free(it->data);
      }
      g_slist_free(files);
    } else if (gchar* name = gtk_file_chooser_get_filename(chooser)) {
      result = std::string(name);
      g_free(name);
    }
  }
  gtk_widget_destroy(dialog);
  return result;
}

}  // namespace

GtkShell::GtkShell() : impl_(std::make_unique<Impl>()) {}

GtkShell::~GtkShell() {
  // Fires on_destroy() while impl_ still exists, which the handler needs.
  if (impl_->window) gtk_widget_destroy(impl_->window);
}

Result<std::unique_ptr<GtkShell>> GtkShell::create() {
  // Unlike gtk_init(), the check reports a missing display instead of ending the process.
  if (!gtk_init_check(nullptr, nullptr)) return Error("opening the window", {"no display is available"});
  g_set_prgname("norvo");
  return std::unique_ptr<GtkShell>(new GtkShell());
}

void GtkShell::open_window(const WindowConfig& w, const std::string& url,
                           std::function<void(std::vector<std::string>)> on_drop) {
  impl_->on_drop = std::move(on_drop);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), w.title.c_str());
  gtk_window_set_role(GTK_WINDOW(window), w.label.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), w.width, w.height);
  GdkGeometry hints{};
  hints.min_width = w.min_width;
  hints.min_height = w.min_height;
  // GDK_HINT_MIN_SIZE makes GDK read only the two minimum fields; the other hints stay unset.
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);

  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), impl_.get());
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), impl_.get());

  impl_->window = window;
  impl_->view = view;
  webkit_web_view_load_uri(view, url.c_str());
  gtk_widget_show_all(window);
}

void GtkShell::present() {
  if (!impl_->window) return;
  gtk_window_deiconify(GTK_WINDOW(impl_->window));
  gtk_window_present(GTK_WINDOW(impl_->window));
}

void GtkShell::post(std::function<void()> task) {
  // GLib carries only a pointer, so the task moves to the heap and run_posted() deletes it. The
  // default priority keeps it from waiting until the loop is otherwise idle.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, new std::function<void()>(std::move(task)), nullptr);
}

void GtkShell::run() {
  // A quit() that came before run() is honoured here by never entering the loop.
  if (!impl_->quit_requested) gtk_main();
}

void GtkShell::quit() {
  // Set before posting, so that threads waiting for a dialog give up within about 100 ms even if
  // the main loop is busy.
  impl_->quit_requested = true;
  post([] {
    if (gtk_main_level() > 0) gtk_main_quit();
  });
}

Result<nlohmann::json> GtkShell::wait_for_dialog(std::future<nlohmann::json>& answer) {
  // The answer is tested before the flag, so one that is already there is returned even during
  // shutdown.
  while (answer.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
    if (impl_->quit_requested) return Error("Norvo is shutting down");
  return answer.get();
}

Result<nlohmann::json> GtkShell::open(const nlohmann::json& args) {
  auto done = std::make_shared<std::promise<nlohmann::json>>();
  auto answer = done->get_future();
  // std::function needs a copyable closure and a promise is not, hence the shared pointer. It also
  // keeps the promise alive, as the copy does args, when the caller has stopped waiting.
  post([this, done, args] { done->set_value(run_chooser(impl_->window, false, args)); });
  return wait_for_dialog(answer);
}

Result<nlohmann::json> GtkShell::save(const nlohmann::json& args) {
  auto done = std::make_shared<std::promise<nlohmann::json>>();
  auto answer = done->get_future();
  // The window is read when the task runs, so if it was closed meanwhile the dialog opens without
  // a parent.
  post([this, done, args] { done->set_value(run_chooser(impl_->window, true, args)); });
  return wait_for_dialog(answer);
}

}  // namespace norvo::app

/*
 * Carries an update from the feed check to the restart. check() downloads the manifest and keeps a
 * newer release in pending_; install() works only from that offer, downloads the package, verifies
 * it, replaces the program's file, starts it and asks this process to quit. pending_lock_ guards
 * the offer, and install_lock_ admits one install at a time. cancel() sets a flag that both
 * download limits point to and that install() tests once more before starting the new program.
 * Events, settings and quitting go through the hooks.
 */
#include "update/updater.hpp"

#include <unistd.h>

#include "norvo/text/datetime_text.hpp"
#include "update/install.hpp"
#include "update/minisign.hpp"

namespace norvo::app {

namespace {

constexpr const char* kInstallFailed =
    "The update couldn't be downloaded or didn't pass the signature check, so nothing was installed. (";
constexpr const char* kStartFailed = "The update was downloaded but couldn't be started: ";

nlohmann::json text_or_null(const std::optional<std::string>& s) {
  return s ? nlohmann::json(*s) : nlohmann::json(nullptr);
}

// The signed version must equal the offered one and be newer than the running one. Versions are
// compared parsed, so a signed "v0.3.0" fits an offered "0.3.0", while the platform must match
// letter for letter.
Status signed_release_fits(std::string_view trusted_comment, const std::string& offered, const std::string& running,
                           const std::string& platform) {
  auto named = read_signed_release(trusted_comment);
  if (!named.ok()) return named.error();
  if (named->platform != platform)
    return Error("the package was signed for " + named->platform + ", not for " + platform);
  auto version = parse_release_version(named->version);
  auto offer = parse_release_version(offered);
  auto current = parse_release_version(running);
  if (!version.ok() || !offer.ok() || !current.ok()) return Error("the release's version cannot be compared");
  if (compare_versions(*version, *offer) != std::strong_ordering::equal)
    return Error("the package was signed as version " + named->version + ", but the feed offers " + offered);
  if (compare_versions(*version, *current) != std::strong_ordering::greater)
    return Error("the signed version " + named->version + " is not newer than this program's " + running);
  return ok_status();
}

}  // namespace

std::string check_time_text(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  const auto ns = duration_cast<nanoseconds>(t.time_since_epoch()).count();
  int64_t secs = ns / 1'000'000'000;
  int64_t frac = ns % 1'000'000'000;
  // Division rounds towards zero, so a time before 1970 leaves a negative remainder. One
  // nanosecond before the epoch gives 0 seconds and -1, corrected to -1 second and 999999999.
  if (frac < 0) {
    frac += 1'000'000'000;
    --secs;
  }
  int64_t days = secs / 86400;
  int64_t rest = secs % 86400;
  // The same correction for days: -1 second becomes day -1 with 86399 seconds left, which is
  // 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  const LocalDate d = civil_from_days(days);
  LocalDateTime v{d.year,
                  d.month,
                  d.day,
                  static_cast<uint8_t>(rest / 3600),
                  static_cast<uint8_t>(rest / 60 % 60),
                  static_cast<uint8_t>(rest % 60),
                  static_cast<uint32_t>(frac)};
  return payload_datetime_text(v) + "+00:00";
}

UpdaterHooks program_updater_hooks(const AppConfig& config, ServiceCall call,
                                   std::function<void(std::string, std::string)> emit, std::function<void()> quit) {
  UpdaterHooks h;
  h.call = std::move(call);
  h.emit = std::move(emit);
  h.quit = std::move(quit);
  h.policy = default_policy_files(config.identifier);
  // Stored as functions, not results, so the path and the arguments are read only when an install
  // has verified its package.
  h.program_file = running_program_file;
  h.arguments = running_arguments;
  return h;
}

Updater::Updater(const AppConfig& config, UpdaterHooks hooks) : config_(config), hooks_(std::move(hooks)) {
  // The limits keep the address of this object's flag, so the object must stay where it is while
  // they are in use.
  hooks_.feed_limits.cancel = &cancelled_;
  hooks_.package_limits.cancel = &cancelled_;
  // An unreadable key just leaves key_ empty; disabled_reason() reports the cause, and install()
  // tests key_ again.
  if (auto key = read_minisign_key(config_.updater_pubkey); key.ok()) key_ = *key;
}

void Updater::cancel() { cancelled_ = true; }

std::optional<std::string> Updater::disabled_reason() const { return updates_disabled_reason(config_, hooks_.policy); }

Result<nlohmann::json> Updater::check() {
  if (auto reason = disabled_reason()) return Error(*reason);
  auto fail = [](const Error& e) { return Error("Couldn't check for updates: " + e.text()); };
  if (config_.updater_endpoint.empty()) return fail(Error("this build names no release feed"));
  auto body = download(config_.updater_endpoint, hooks_.feed_limits);
  if (!body.ok()) return fail(body.error());
  auto found = read_release_manifest(*body, config_.version, hooks_.platform);
  if (!found.ok()) return fail(found.error());

  // Reached only when the feed was read and understood, so a failed check does not count as the
  // last one; finding nothing newer does.
  if (hooks_.call) {
    try {
      const nlohmann::json time = check_time_text(std::chrono::system_clock::now());
      (void)hooks_.call("settings_set", {{"settings", {{"updates", {{"lastCheck", time}}}}}});
    } catch (...) {
      // the check's reply goes out whether or not the time was stored
    }
  }
  std::optional<ReleaseOffer> offer = std::move(found).value();
  {
    std::lock_guard lock(pending_lock_);
    // Also stores none, so an earlier offer cannot be installed after a check that found nothing
    // newer. A failed check returned above and leaves the earlier offer in place.
    pending_ = offer;
  }
  if (!offer) return nlohmann::json(nullptr);
  return nlohmann::json{{"version", offer->version},
                        {"currentVersion", config_.version},
                        {"notes", text_or_null(offer->notes)},
                        {"date", text_or_null(offer->date)}};
}

Result<nlohmann::json> Updater::install() {
  // Asked again because a policy may have changed since check().
  if (auto reason = disabled_reason()) return Error(*reason);
  // A second call fails at once instead of waiting, and the lock is held until this method
  // returns.
  std::unique_lock installing(install_lock_, std::try_to_lock);
  if (!installing.owns_lock()) return Error("An update is being installed already.");
  ReleaseOffer offer;
  {
    std::lock_guard lock(pending_lock_);
    if (!pending_) return Error("Check for updates first.");
    // Copied so that the lock is not held during the download and a check() running meanwhile
    // cannot change what is being installed.
    offer = *pending_;
  }
  // This message says nothing was installed, so it serves only the steps before the program's file
  // is touched.
  auto refused = [](const Error& e) { return Error(kInstallFailed + e.text() + ")"); };

  if (!key_) return refused(Error("the update key is not a minisign public key"));
  auto package = download(offer.url, hooks_.package_limits, [this](uint64_t done, std::optional<uint64_t> total) {
    if (!hooks_.emit) return;
    const nlohmann::json p{{"downloaded", done}, {"total", total ? nlohmann::json(*total) : nlohmann::json(nullptr)}};
    try {
      hooks_.emit("norvo://update-progress", p.dump());
    } catch (...) {
      // an event that cannot be delivered is dropped; the download goes on
    }
  });
  if (!package.ok()) return refused(package.error());
  auto verified = verify_minisign(*package, offer.signature, *key_);
  if (!verified.ok()) return refused(verified.error());
  // The manifest is not signed: the release is what the signature's trusted comment names, and it must
  // be the one offered, for this platform, and newer than this program (no way back to an old one).
  if (auto named = signed_release_fits(*verified, offer.version, config_.version, hooks_.platform); !named.ok())
    return refused(named.error());

  // Verified: now, and only now, the program's file is replaced and the new program started.
  auto not_started = [](const Error& e) { return Error(kStartFailed + e.text()); };
  if (!hooks_.program_file || !hooks_.arguments) return not_started(Error("this run cannot replace its program"));
  // The path and the arguments are fetched before the replacement, so a failure in either leaves
  // the old file in place.
  auto program = hooks_.program_file();
  if (!program.ok()) return not_started(program.error());
  auto args = hooks_.arguments();
  if (!args.ok()) return not_started(args.error());
  if (auto replaced = replace_program_file(*program, *package); !replaced.ok()) return not_started(replaced.error());
  // The new file is already in place here, so a shutdown only skips the start; the next launch
  // runs the new program.
  if (cancelled_) return not_started(Error("Norvo is shutting down"));
  auto started = start_replacement(*program, *args, getpid());
  if (!started.ok()) return not_started(started.error());
  // Comes last, so that when the start fails this process keeps running and can report the error.
  if (hooks_.quit) hooks_.quit();
  return nlohmann::json(nullptr);
}

}  // namespace norvo::app

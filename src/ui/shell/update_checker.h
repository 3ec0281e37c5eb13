#pragma once
// The update check: version rules, the remind-later / skip-version state kept in the app
// setting "update_checker_state", the one GET against the update service, and the worker
// thread that runs it away from the GUI thread.
#include <QDateTime>
#include <QString>
#include <QThread>

#include <functional>
#include <optional>
#include <vector>

#include "core/common/json.h"
#include "ui/shell/update_check_result.h"

namespace kalvoro::ui {

inline constexpr const char* UPDATE_CHECKER_STATE_KEY = "update_checker_state";
// App setting holding the update service's base address (blanks and trailing "/" removed).
inline constexpr const char* UPDATE_API_BASE_URL_SETTING = "update_api_base_url";
// The address used while the setting is absent.
inline constexpr const char* DEFAULT_UPDATE_API_BASE_URL = "https://update.kalvoro.id";
inline constexpr const char* UPDATE_API_PATH = "/api/download/latest.php";
inline constexpr const char* UPDATE_DOWNLOAD_PATH = "/download.php";
inline constexpr const char* DEFAULT_UPDATE_API_URL = "https://update.kalvoro.id/api/download/latest.php";
inline constexpr const char* DEFAULT_UPDATE_DOWNLOAD_URL = "https://update.kalvoro.id/download.php";
inline constexpr const char* DEFAULT_UPDATE_USER_AGENT = "Kalvoro-Desktop";
inline constexpr int DEFAULT_UPDATE_TIMEOUT_SECONDS = 6;
// A latest-release reply is a few hundred bytes; anything this large is not one.
inline constexpr qint64 MAX_UPDATE_REPLY_BYTES = 1024 * 1024;

// ---- Versions ----------------------------------------------------------------------------
// "3.0.1" gives {3, 0, 1}; "3.0.0" gives {3}; "3.1-rc2" gives {3, 12}; "abc" and "" give {0}.
std::vector<long long> parse_version(const QString& version);
// True only when latest is strictly greater, the shorter list padded with zeros.
bool is_newer_version(const QString& latest_version, const QString& current_version);

// ---- Times -------------------------------------------------------------------------------
QDateTime _now();
// Local time as "yyyy-MM-ddTHH:mm:ss" (no zone, no fractions); empty for absent.
QString _to_iso(const std::optional<QDateTime>& time);
// A text the ISO date-time reader accepts, else absent.
std::optional<QDateTime> _parse_iso(const Json& value);

// ---- State -------------------------------------------------------------------------------
// The five text fields (last_checked_at, last_seen_version, last_download_url,
// skipped_version, remind_after); anything that is not an object gives five empty texts.
Json normalize_update_state(const Json& state);
Json mark_remind_later(const Json& state, const QString& latest_version, int hours = 24,
                       const std::optional<QDateTime>& now = std::nullopt);
Json mark_skip_version(const Json& state, const QString& latest_version);
Json record_update_check(const Json& state, const UpdateCheckResult& result,
                         const std::optional<QDateTime>& checked_at = std::nullopt);
bool should_prompt_for_update(const Json& state, const QString& latest_version,
                              const std::optional<QDateTime>& now = std::nullopt);

// ---- Addresses ---------------------------------------------------------------------------
// The base address as configured: blanks and trailing "/" removed.
QString normalize_update_base_url(const QString& base_url);
// The latest-release endpoint of a base address; DEFAULT_UPDATE_API_URL without one.
QString update_api_url_for_base(const QString& base_url);
// The link a dialog offers: the reply's link, else the base's download page, else the
// built-in download page.
QString update_download_url_for(const UpdateCheckResult& result, const QString& base_url);
// Whether a download link may be handed to the desktop: https with a host, or the same
// scheme, host and port as the configured service. Every other scheme (file:, javascript:,
// a custom protocol handler, plain http elsewhere) is refused.
bool is_safe_download_url(const QString& link, const QString& base_url);

// ---- Request -----------------------------------------------------------------------------
// One GET with "Accept: application/json" and the user agent, time-out max(1, seconds).
// Answers the reply object; throws OperationError with the user text on any failure.
// Only http and https addresses are fetched. Runs a local event loop: call it on a thread
// with an event dispatcher (the worker, or the GUI thread in tests).
Json fetch_latest_release(const QString& address = DEFAULT_UPDATE_API_URL,
                          int timeout_seconds = DEFAULT_UPDATE_TIMEOUT_SECONDS,
                          const QString& user_agent = DEFAULT_UPDATE_USER_AGENT);
// Never throws: every failure is a result with ok false and its message.
UpdateCheckResult check_latest_release(const QString& current_version,
                                       const QString& address = DEFAULT_UPDATE_API_URL,
                                       int timeout_seconds = DEFAULT_UPDATE_TIMEOUT_SECONDS,
                                       const QString& user_agent = DEFAULT_UPDATE_USER_AGENT);

// ---- Worker ------------------------------------------------------------------------------
// One check on its own thread. It receives its values when made and touches nothing else;
// its only way back is result_ready, which reaches receivers on other threads queued.
// Start it with start_update_check_worker: it has no parent (no window owns it), deletes
// itself once it has finished, and is joined only when the application object goes.
class UpdateCheckWorker : public QThread {
  Q_OBJECT

 public:
  UpdateCheckWorker(QString current_version, QString api_url, QString user_agent, bool silent,
                    int timeout_seconds = DEFAULT_UPDATE_TIMEOUT_SECONDS);

 signals:
  void result_ready(const kalvoro::ui::UpdateCheckResult& result, bool silent);

 protected:
  void run() override;

 private:
  QString current_version_;
  QString api_url_;
  QString user_agent_;
  bool silent_ = false;
  int timeout_seconds_ = DEFAULT_UPDATE_TIMEOUT_SECONDS;
};

// Makes and starts a worker; the caller connects to result_ready with a context object
// of its own (a window), so a result that arrives after that object is gone is dropped.
UpdateCheckWorker* start_update_check_worker(const QString& current_version, const QString& api_url,
                                             const QString& user_agent, bool silent,
                                             const std::function<void(UpdateCheckWorker*)>& before_start = {});

// Asks every worker still running to stop, waits for each to end and deletes it. The
// application object's end runs it, so that no check runs on into a torn-down program.
void finish_update_check_workers();

}  // namespace kalvoro::ui

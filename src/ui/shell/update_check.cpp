/*
 * Connects the update functions to the settings store and allows one check at a time. start raises
 * in_progress_, reads the address from the store and launches a worker, whose result is passed on
 * through the finished signal. Whoever receives that signal has to call record, which saves the
 * outcome and is what lowers in_progress_ again. Without a store the built-in address is used, and
 * the state reads as empty and is not kept.
 */
#include "ui/shell/update_check.h"

#include <QCoreApplication>

#include <exception>
#include <string>

#include "core/common/convert.h"
#include "core/common/debug_log.h"
#include "core/common/text.h"
#include "core/store/database.h"
#include "ui/shell/update_checker.h"
#include "ui/shell/workspace_helpers.h"

namespace kalvoro::ui {

UpdateCheck::UpdateCheck(QObject* parent) : QObject(parent) {
  if (QCoreApplication* application = QCoreApplication::instance()) {
    connect(application, &QCoreApplication::aboutToQuit, this, &UpdateCheck::stop);
  }
}

UpdateCheck::~UpdateCheck() { stop(); }

void UpdateCheck::stop() {
  // This sets a flag and returns without waiting; the request loop in fetch_latest_release polls
  // it. worker_ turns null by itself once the worker has been deleted.
  if (worker_) worker_->requestInterruption();
}

QString UpdateCheck::current_app_version() const { return runtime_app_version(); }

QString UpdateCheck::api_base_url() const {
  if (!store_) return DEFAULT_UPDATE_API_BASE_URL;
  try {
    const Json value = store_->get_setting(UPDATE_API_BASE_URL_SETTING, DEFAULT_UPDATE_API_BASE_URL);
    return normalize_update_base_url(to_qstring(to_text(value)));
  } catch (const std::exception& error) {
    // A setting that cannot be read must not prevent the check, so the failure is logged and the
    // built-in address is used.
    debug_log(std::string("[UI ERROR] Update address setting: ") + error.what());
    return DEFAULT_UPDATE_API_BASE_URL;
  }
}

QString UpdateCheck::api_url() const { return update_api_url_for_base(api_base_url()); }

QString UpdateCheck::download_url(const UpdateCheckResult& result) const {
  return update_download_url_for(result, api_base_url());
}

Json UpdateCheck::state() const {
  if (!store_) return normalize_update_state(Json::object());
  Json stored = store_->get_setting(UPDATE_CHECKER_STATE_KEY, Json::object());
  if (stored.is_null() || (stored.is_string() && stored.get<std::string>().empty())) stored = Json::object();
  return normalize_update_state(stored);
}

Json UpdateCheck::save_state(const Json& state) {
  const Json normalized = normalize_update_state(state);
  if (store_) store_->set_setting(UPDATE_CHECKER_STATE_KEY, normalized);
  return normalized;
}

bool UpdateCheck::start(bool silent) {
  if (in_progress_) return false;
  in_progress_ = true;
  const QString version = current_app_version();
  const QString user_agent = QString("%1/%2").arg(DEFAULT_UPDATE_USER_AGENT, version);
  // The worker has no parent and deletes itself; this object is only the context of the
  // connection, so a result that arrives after it is gone is dropped.
  worker_ = start_update_check_worker(version, api_url(), user_agent, silent, [this](UpdateCheckWorker* worker) {
    // Signal to signal, connected before the thread starts so that no result is missed. The worker
    // emits on its own thread, so delivery here is queued.
    connect(worker, &UpdateCheckWorker::result_ready, this, &UpdateCheck::finished);
  });
  return true;
}

Json UpdateCheck::record(const UpdateCheckResult& result) {
  // Lowered before saving, so a store that throws does not block later checks.
  in_progress_ = false;
  return save_state(record_update_check(state(), result));
}

}  // namespace kalvoro::ui

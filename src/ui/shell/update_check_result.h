#pragma once
// What one update check found. The worker thread builds it and hands it to the window
// through the window's update_check_finished signal (a queued connection), so it is a
// plain copyable record registered with the meta-type system.
#include <QMetaType>

#include <optional>
#include <string>

#include "core/common/json.h"

namespace kalvoro::ui {

struct UpdateCheckResult {
  bool ok = false;
  std::string current_version = "0.0.0";
  std::string latest_version;
  std::string download_url;
  bool has_update = false;
  std::string message;
  std::optional<Json> payload;  // the service's reply object
};

}  // namespace kalvoro::ui

Q_DECLARE_METATYPE(kalvoro::ui::UpdateCheckResult)

#pragma once
// UpdateCheck: the update check of a workspace, without any widget. It knows the update
// service's address (app setting "update_api_base_url"), keeps the checker's remembered
// state in the store, and runs one check at a time on a worker thread. The window shows
// what a finished check found.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include "core/common/json.h"
#include "ui/shell/update_check_result.h"

namespace kalvoro {
class Database;
}

namespace kalvoro::ui {

class UpdateCheck : public QObject {
  Q_OBJECT

 public:
  explicit UpdateCheck(QObject* parent = nullptr);
  // A check still running is asked to stop: the program does not wait for its time-out.
  ~UpdateCheck() override;

  void set_store(Database* store) { store_ = store; }

  bool in_progress() const { return in_progress_; }
  // The worker of the running check, while it lives.
  QThread* worker() const { return worker_.data(); }

  QString current_app_version() const;
  // The app setting "update_api_base_url" (blanks and trailing "/" removed).
  QString api_base_url() const;
  QString api_url() const;
  QString download_url(const UpdateCheckResult& result) const;

  // The remembered state (normalised), and storing a new one (answered normalised).
  Json state() const;
  Json save_state(const Json& state);

  // Starts a check on a worker; false when one is already running. `finished` follows.
  bool start(bool silent);
  // Asks the running check's worker to stop at once (its result, if any, is dropped with
  // this object); also done when the application is about to quit.
  void stop();
  // Ends the running check: records it in the state and answers the stored state.
  Json record(const UpdateCheckResult& result);

 signals:
  void finished(const kalvoro::ui::UpdateCheckResult& result, bool silent);

 private:
  Database* store_ = nullptr;
  bool in_progress_ = false;
  QPointer<QThread> worker_;
};

}  // namespace kalvoro::ui

/*
 * Compares versions, edits the remembered update state and fetches the release reply over HTTP. On
 * the worker thread, check_latest_release calls fetch_latest_release and turns its reply or
 * exception into one result, which the worker emits. The state functions store nothing: each takes
 * a state and returns a normalised, changed copy for the caller to save. The started workers are
 * kept in one shared list, which start_update_check_worker fills and finish_update_check_workers
 * empties when the application ends.
 */
#include "ui/shell/update_checker.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "core/common/convert.h"
#include "core/common/debug_log.h"
#include "core/common/errors.h"
#include "core/common/text.h"

namespace kalvoro::ui {

namespace {

// Normalising keeps these keys and drops all others, so a new state field has to be added here or
// it is lost at the next save.
constexpr const char* STATE_FIELDS[] = {"last_checked_at", "last_seen_version", "last_download_url",
                                        "skipped_version", "remind_after"};

// Absent, null, empty, 0 and false count as empty; everything else as its trimmed text.
QString state_text(const Json& value) {
  if (value.is_null()) return {};
  if (value.is_boolean()) return value.get<bool>() ? QStringLiteral("True") : QString();
  if (value.is_number()) {
    if (value.get<double>() == 0.0) return {};
    return to_qstring(to_text(value)).trimmed();
  }
  if (value.is_string()) return to_qstring(value.get<std::string>()).trimmed();
  if (value.empty()) return {};
  return to_qstring(value.dump()).trimmed();
}

// A reply value the service meant as "no": false, null, 0, "" and empty lists or objects.
bool is_falsy(const Json& value) {
  if (value.is_null()) return true;
  if (value.is_boolean()) return !value.get<bool>();
  if (value.is_number()) return value.get<double>() == 0.0;
  if (value.is_string()) return value.get<std::string>().empty();
  return value.empty();
}

QString reply_text(const Json& reply, const char* key) {
  const Json* value = find_key(reply, key);
  // A missing key reads as empty text, which check_latest_release treats as not supplied.
  return value ? to_qstring(to_text(*value)).trimmed() : QString();
}

}  // namespace

// ---- Versions ----------------------------------------------------------------------------

std::vector<long long> parse_version(const QString& version) {
  const QString text = version.trimmed();
  if (text.isEmpty()) return {0};
  std::vector<long long> numbers;
  // Each part between dots gives one number made of its digits, with other characters skipped. A
  // part without digits still holds its place as 0: "v2.x.5" gives {2, 0, 5} and "1..2" gives {1,
  // 0, 2}.
  for (const QString& part : text.split('.')) {
    long long number = 0;
    for (QChar c : part) {
      // Only ASCII digits count. Once the number exceeds 900,000,000,000,000,000, further digits
      // are ignored; below that, one more digit still fits into a long long.
      if (c >= '0' && c <= '9') {
        // Saturate instead of wrapping on absurdly long digit runs.
        number = number > (9'000'000'000'000'000'000LL / 10) ? number : number * 10 + (c.unicode() - '0');
      }
    }
    numbers.push_back(number);
  }
  while (numbers.size() > 1 && numbers.back() == 0) numbers.pop_back();
  return numbers;
}

bool is_newer_version(const QString& latest_version, const QString& current_version) {
  std::vector<long long> latest = parse_version(latest_version);
  std::vector<long long> current = parse_version(current_version);
  const std::size_t length = std::max(latest.size(), current.size());
  latest.resize(length, 0);
  current.resize(length, 0);
  // Vectors compare from the left and the first difference decides: {3, 1, 0} is above {3, 0, 9}.
  // The parts compare as numbers, so {3, 0, 10} is above {3, 0, 9} too.
  return latest > current;
}

// ---- Times -------------------------------------------------------------------------------

QDateTime _now() { return QDateTime::currentDateTime(); }

QString _to_iso(const std::optional<QDateTime>& time) {
  if (!time || !time->isValid()) return {};
  return time->toLocalTime().toString("yyyy-MM-ddTHH:mm:ss");
}

std::optional<QDateTime> _parse_iso(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  const QString text = to_qstring(value.get<std::string>()).trimmed();
  if (text.isEmpty()) return std::nullopt;
  // Text without a zone, the form _to_iso writes, is read as local time, so a stored time survives
  // the round trip while the machine keeps its time zone.
  QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!parsed.isValid()) parsed = QDateTime::fromString(text, Qt::ISODate);
  if (!parsed.isValid()) return std::nullopt;
  return parsed;
}

// ---- State -------------------------------------------------------------------------------

Json normalize_update_state(const Json& state) {
  Json normalized = Json::object();
  for (const char* field : STATE_FIELDS) {
    const Json* value = state.is_object() ? find_key(state, field) : nullptr;
    // Each field is written even when its source is missing, so callers can index the result and
    // read a string without checking first.
    normalized[field] = to_utf8(value ? state_text(*value) : QString());
  }
  return normalized;
}

Json mark_remind_later(const Json& state, const QString& latest_version, int hours,
                       const std::optional<QDateTime>& now) {
  Json updated = normalize_update_state(state);
  QDateTime base = now ? *now : _now();
  base = base.addMSecs(-base.time().msec());
  updated["last_seen_version"] = to_utf8(latest_version.trimmed());
  // Fewer than one hour counts as one: with 0 hours at 10:00:00 the reminder is due at 11:00:00.
  // The 3600LL factor keeps the product in 64 bits.
  updated["remind_after"] = to_utf8(_to_iso(base.addSecs(3600LL * std::max(1, hours))));
  return updated;
}

Json mark_skip_version(const Json& state, const QString& latest_version) {
  Json updated = normalize_update_state(state);
  const std::string latest = to_utf8(latest_version.trimmed());
  updated["skipped_version"] = latest;
  updated["last_seen_version"] = latest;
  // A reminder holds back prompts for whatever version comes next, so one left in place here would
  // also delay the release after the skipped one.
  updated["remind_after"] = "";
  return updated;
}

Json record_update_check(const Json& state, const UpdateCheckResult& result,
                         const std::optional<QDateTime>& checked_at) {
  Json updated = normalize_update_state(state);
  // The time is stamped for failed checks as well.
  updated["last_checked_at"] = to_utf8(_to_iso(checked_at ? *checked_at : _now()));
  const QString latest = to_qstring(result.latest_version).trimmed();
  // A result without a version or link keeps the remembered one, so a failed connection does not
  // erase what an earlier check found.
  if (!latest.isEmpty()) updated["last_seen_version"] = to_utf8(latest);
  const QString link = to_qstring(result.download_url).trimmed();
  if (!link.isEmpty()) updated["last_download_url"] = to_utf8(link);
  return updated;
}

bool should_prompt_for_update(const Json& state, const QString& latest_version,
                              const std::optional<QDateTime>& now) {
  // This weighs only the user's earlier choices. Whether the version is newer than the running one
  // is not looked at here; has_update in the result tells that.
  const Json normalized = normalize_update_state(state);
  const QString latest = latest_version.trimmed();
  if (latest.isEmpty()) return false;
  // A skip matches as text, not through parse_version, so skipping "3.1" does not cover "3.1.0".
  if (latest == to_qstring(normalized["skipped_version"].get<std::string>())) return false;
  if (const auto remind_after = _parse_iso(normalized["remind_after"])) {
    // The reminder is not tied to a version. It expires at its exact second, because an equal time
    // no longer holds the prompt back.
    if (*remind_after > (now ? *now : _now())) return false;
  }
  return true;
}

// ---- Addresses ---------------------------------------------------------------------------

QString normalize_update_base_url(const QString& base_url) {
  QString base = base_url.trimmed();
  while (base.endsWith('/')) base.chop(1);
  return base;
}

QString update_api_url_for_base(const QString& base_url) {
  const QString base = normalize_update_base_url(base_url);
  // A setting of blanks or slashes alone normalises to empty and so selects the built-in address.
  return base.isEmpty() ? QString(DEFAULT_UPDATE_API_URL) : base + UPDATE_API_PATH;
}

QString update_download_url_for(const UpdateCheckResult& result, const QString& base_url) {
  const QString link = to_qstring(result.download_url).trimmed();
  if (!link.isEmpty()) return link;
  const QString base = normalize_update_base_url(base_url);
  return base.isEmpty() ? QString(DEFAULT_UPDATE_DOWNLOAD_URL) : base + UPDATE_DOWNLOAD_PATH;
}

bool is_safe_download_url(const QString& link, const QString& base_url) {
  const QUrl url(link.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return false;
  const QString scheme = url.scheme().toLower();
  // An https link passes whatever its host; the configured service matters only for the remaining
  // schemes.
  if (scheme == "https") return true;
  const QString base_text = normalize_update_base_url(base_url);
  const QUrl base(base_text.isEmpty() ? QString(DEFAULT_UPDATE_API_BASE_URL) : base_text, QUrl::StrictMode);
  if (!base.isValid() || base.host().isEmpty()) return false;
  const QString base_scheme = base.scheme().toLower();
  if (base_scheme != "http" && base_scheme != "https") return false;
  // The link is not https at this point, so a match needs an http base. A port left out counts as
  // the scheme's default, which makes an http link without a port equal to a base that spells out
  // port 80.
  return scheme == base_scheme && url.host().compare(base.host(), Qt::CaseInsensitive) == 0 &&
         url.port(scheme == "https" ? 443 : 80) == base.port(base_scheme == "https" ? 443 : 80);
}

// ---- Request -----------------------------------------------------------------------------

Json fetch_latest_release(const QString& address, int timeout_seconds, const QString& user_agent) {
  const QUrl url(address.trimmed());
  const QString scheme = url.scheme().toLower();
  // The address comes from a setting; never let it name a local file or another scheme.
  if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https")) {
    throw OperationError("Alamat server update tidak valid: " + to_utf8(address.trimmed()));
  }

  QNetworkAccessManager manager;
  QNetworkRequest request(url);
  request.setRawHeader("Accept", "application/json");
  request.setRawHeader("User-Agent", user_agent.toUtf8());
  // The limit applies to a stretch without any data, not to the whole download. It is kept at one
  // second or more because zero would switch the time-out off.
  request.setTransferTimeout(std::max(1, timeout_seconds) * 1000);

  QNetworkReply* reply = manager.get(request);
  bool too_large = false;
  // The network classes work through events; this local loop turns the request into a call that
  // blocks until the reply finishes.
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64) {
    // The flag is set before abort because abort itself emits signals, and it later tells this
    // case apart from a network error. Exactly 1,048,576 bytes still pass; one more ends the
    // transfer.
    if (received > MAX_UPDATE_REPLY_BYTES && !too_large) {
      too_large = true;
      reply->abort();
    }
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // A worker asked to stop (the program is closing) ends now instead of at the time-out.
  bool interrupted = false;
  // An interruption request only sets a flag and does not wake the event loop, so a timer has to
  // look at it; the reaction takes about 50 ms.
  QTimer watch;
  watch.setInterval(50);
  QObject::connect(&watch, &QTimer::timeout, reply, [&] {
    if (!interrupted && QThread::currentThread()->isInterruptionRequested()) {
      interrupted = true;
      reply->abort();
    }
  });
  watch.start();
  // If the reply has already finished, its signal will not come again and exec would never return.
  if (!reply->isFinished()) loop.exec();
  watch.stop();

  const QVariant status_attribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Zero stands for no HTTP status at all, as when the connection failed.
  const int status = status_attribute.isValid() ? status_attribute.toInt() : 0;
  const QNetworkReply::NetworkError error = reply->error();
  const QString error_text = reply->errorString();
  const QByteArray body = too_large ? QByteArray() : reply->readAll();
  reply->deleteLater();

  // The order of these tests matters. An abort made above also shows up as a network error, so its
  // two causes are tested first. Qt reports HTTP statuses of 400 and above as errors too, so the
  // status comes before the general error; otherwise the server's own text would be lost.
  if (interrupted) throw OperationError("Pemeriksaan update dihentikan karena aplikasi ditutup.");
  if (too_large) throw OperationError("Response update server terlalu besar.");
  if (status >= 400) {
    const QString text = QString::fromUtf8(body).trimmed();
    // The body of an error reply becomes the message; an empty one with status 503 gives "HTTP
    // 503".
    throw OperationError(text.isEmpty() ? "HTTP " + std::to_string(status) : to_utf8(text));
  }
  if (error != QNetworkReply::NoError) {
    if (status == 0) throw OperationError("Gagal terhubung ke server update: " + to_utf8(error_text));
    throw OperationError(to_utf8(error_text));
  }

  QStringDecoder decoder(QStringDecoder::Utf8);
  const QString decoded = decoder.decode(body);
  // The decoder does its work when its output is turned into a QString, so the error flag means
  // something only after that line.
  if (decoder.hasError()) throw OperationError("Response update server bukan teks UTF-8.");
  const std::string text = to_utf8(decoded.trimmed());
  // An empty body is not an error here; check_latest_release then reports that the reply has no
  // version.
  if (text.empty()) return Json::object();
  Json parsed;
  try {
    parsed = Json::parse(text);
  } catch (const std::exception&) {
    throw OperationError("Response update server tidak valid.");
  }
  if (!parsed.is_object()) throw OperationError("Response update server tidak dikenali.");
  return parsed;
}

UpdateCheckResult check_latest_release(const QString& current_version, const QString& address,
                                       int timeout_seconds, const QString& user_agent) {
  UpdateCheckResult result;
  const QString current = current_version.trimmed();
  result.current_version = current.isEmpty() ? "0.0.0" : to_utf8(current);
  try {
    Json reply;
    // A failed fetch returns from the inner handler with the version, link and payload unset. The
    // outer handlers catch what goes wrong while the reply is being read.
    try {
      reply = fetch_latest_release(address, timeout_seconds, user_agent);
    } catch (const std::exception& error) {
      result.ok = false;
      result.message = error.what();
      return result;
    }
    const QString latest = reply_text(reply, "version");
    const QString link = reply_text(reply, "download_url");
    result.latest_version = to_utf8(latest);
    result.download_url = to_utf8(link);
    // Stored before the reply is judged, so a refused or incomplete reply still reaches the caller
    // in full.
    result.payload = reply;
    // A reply without "ok" is not refused; it is then judged by its version alone.
    if (const Json* ok = find_key(reply, "ok"); ok && is_falsy(*ok)) {
      const QString message = reply_text(reply, "message");
      result.ok = false;
      result.message = message.isEmpty() ? "Server update menolak request." : to_utf8(message);
      return result;
    }
    if (latest.isEmpty()) {
      result.ok = false;
      result.message = "Versi terbaru tidak tersedia dari server.";
      return result;
    }
    result.ok = true;
    // A blank current version parses as {0}, so any release above zero counts as newer.
    result.has_update = is_newer_version(latest, current);
    result.message = result.has_update ? "Versi baru tersedia." : "Versi aplikasi sudah terbaru.";
  } catch (const std::exception& error) {
    result.ok = false;
    // has_update may already have been set when the exception came, and a failed result must not
    // announce an update.
    result.has_update = false;
    result.message = error.what();
  } catch (...) {
    result.ok = false;
    result.has_update = false;
    result.message = "Gagal memeriksa update.";
  }
  return result;
}

// ---- Worker ------------------------------------------------------------------------------

namespace {

// The workers started and not yet joined; touched on the main thread only.
std::vector<QPointer<UpdateCheckWorker>>& started_workers() {
  // Entries are weak pointers: a worker that has deleted itself leaves a null entry instead of a
  // dangling one.
  static std::vector<QPointer<UpdateCheckWorker>> workers;
  return workers;
}

}  // namespace

UpdateCheckWorker::UpdateCheckWorker(QString current_version, QString api_url, QString user_agent, bool silent,
                                     int timeout_seconds)
    : QThread(nullptr),
      current_version_(std::move(current_version)),
      api_url_(std::move(api_url)),
      user_agent_(std::move(user_agent)),
      silent_(silent),
      timeout_seconds_(timeout_seconds) {}

void UpdateCheckWorker::run() {
  // This runs on the new thread. The members are set before the start and only read here, so they
  // need no lock. run never calls exec, so the thread's only event loop is the one inside
  // fetch_latest_release.
  const UpdateCheckResult result = check_latest_release(current_version_, api_url_, timeout_seconds_, user_agent_);
  debug_log("[UI] Update check finished: " + result.message);
  emit result_ready(result, silent_);
}

UpdateCheckWorker* start_update_check_worker(const QString& current_version, const QString& api_url,
                                             const QString& user_agent, bool silent,
                                             const std::function<void(UpdateCheckWorker*)>& before_start) {
  // The result crosses threads in a queued signal, so the meta-type system must know how to copy
  // it.
  qRegisterMetaType<UpdateCheckResult>("kalvoro::ui::UpdateCheckResult");
  auto* worker = new UpdateCheckWorker(current_version, api_url, user_agent, silent);
  // The worker object belongs to the thread that created it, so its deletion waits for that
  // thread's event loop.
  QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
  // A worker still out when the program ends would run on while the application object
  // and the statics go; the application's end waits for it instead.
  static const bool joined_at_exit = (qAddPostRoutine(finish_update_check_workers), true);
  (void)joined_at_exit;
  std::vector<QPointer<UpdateCheckWorker>>& workers = started_workers();
  // Drops the entries of workers already deleted, so the list does not grow with each check.
  std::erase_if(workers, [](const QPointer<UpdateCheckWorker>& started) { return started.isNull(); });
  workers.emplace_back(worker);
  // The caller connects here, before the start; a fast result emitted without a connection would
  // be lost.
  if (before_start) before_start(worker);
  worker->start();
  // The worker deletes itself after finishing, so a caller that keeps this pointer should hold it
  // in a QPointer, as UpdateCheck does.
  return worker;
}

void finish_update_check_workers() {
  std::vector<QPointer<UpdateCheckWorker>> workers;
  // Taking the whole list leaves the shared one empty, so a second call finds nothing left to do.
  workers.swap(started_workers());
  for (const QPointer<UpdateCheckWorker>& worker : workers) {
    // All workers are asked before the first wait, so they wind down side by side and the waits do
    // not add up.
    if (worker) worker->requestInterruption();
  }
  for (const QPointer<UpdateCheckWorker>& worker : workers) {
    if (!worker) continue;
    // Destroying a QThread that is still running aborts the program, so the delete has to follow
    // the wait. A deleteLater still pending is discarded with the object, so it is not deleted
    // twice.
    worker->wait();
    delete worker.data();
  }
}

}  // namespace kalvoro::ui

// The update check module: version rules, the remind-later and skip state, the request
// against a small HTTP server on 127.0.0.1 that each test starts itself, and the worker
// thread whose late result is dropped.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

#include "core/common/text.h"
#include "core/store/database.h"
#include "ui/shell/update_check.h"
#include "ui/shell/update_checker.h"

namespace kalvoro::ui {
namespace {

// Answers every request with one canned reply; records what was asked. With hold set,
// a request waits until release() is called.
class LocalHttpServer : public QObject {
 public:
  // Port 0 lets the system pick a free port, so servers do not collide. The server has no thread
  // of its own: it answers only while the event loop of the test's thread turns, either inside the
  // call under test or in a QTRY wait. EXPECT is used because ASSERT cannot return from a
  // constructor.
  LocalHttpServer() {
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
      // One signal can stand for several connections, so the queue is emptied each time.
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { on_ready(socket); });
        // The socket deletes itself once the connection ends, which is why the waiting list holds
        // guarded pointers.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }

  // The reply stays in force for later requests until the next call, and a held request gets the
  // reply that is set when it is released.
  void reply_with(int status, const QByteArray& body) {
    status_ = status;
    body_ = body;
  }
  void hold() { hold_ = true; }
  void release() {
    // Clearing the flag first lets requests that arrive from now on be answered directly.
    hold_ = false;
    for (const QPointer<QTcpSocket>& socket : waiting_) {
      // The pointer is null when the client gave up in the meantime and its socket is gone, as
      // after a time-out.
      if (socket) answer(socket);
    }
    waiting_.clear();
  }

  QString base_url() const { return QString("http://127.0.0.1:%1").arg(server_.serverPort()); }
  QString endpoint() const { return base_url() + UPDATE_API_PATH; }
  const QList<QByteArray>& requests() const { return requests_; }
  bool has_waiting_request() const { return !waiting_.isEmpty(); }

 private:
  void on_ready(QTcpSocket* socket) {
    // A request may arrive in several pieces, so the bytes are gathered per socket until the blank
    // line that ends the headers. These are GET requests without a body, so the request is then
    // complete.
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    if (!buffer.contains("\r\n\r\n")) return;
    // The copy has to be taken before the entry is removed, since buffer refers into the hash and
    // is invalid afterwards.
    requests_ << buffer;
    buffers_.remove(socket);
    if (hold_) {
      // A held request is already in requests_, so tests can see that it arrived although nobody
      // has answered it.
      waiting_ << socket;
      return;
    }
    answer(socket);
  }

  void answer(QTcpSocket* socket) {
    QByteArray response = "HTTP/1.1 " + QByteArray::number(status_) + " Status\r\n";
    response += "Content-Type: application/json\r\nConnection: close\r\n";
    // The length counts bytes, and an empty body gives a proper reply of length 0, which the empty
    // cases below rely on.
    response += "Content-Length: " + QByteArray::number(body_.size()) + "\r\n\r\n" + body_;
    socket->write(response);
    // Qt sends the bytes still waiting to be written before it closes the connection, so the reply
    // is not cut off.
    socket->disconnectFromHost();
  }

  QTcpServer server_;
  int status_ = 200;
  QByteArray body_;
  bool hold_ = false;
  // Requests received during a hold, in their order of arrival.
  QList<QPointer<QTcpSocket>> waiting_;
  // Bytes of requests whose headers are not yet complete.
  QHash<QTcpSocket*, QByteArray> buffers_;
  QList<QByteArray> requests_;
};

// A text without a zone is read as local time, and its fraction of a second is kept.
QDateTime local(const char* text) { return QDateTime::fromString(text, Qt::ISODateWithMs); }

// ---- Versions ----------------------------------------------------------------------------

TEST(UpdateVersions, ParseVersionKeepsDigitsAndDropsTrailingZeros) {
  // The text is split at the dots and each part keeps only its digits, so 1-rc2 becomes 12 and the
  // empty part in v2..5 becomes 0. Zero parts at the end are dropped, but one number is left over,
  // so 0.0 gives {0}; the zero within 10 is not a part and stays.
  const struct {
    const char* version;
    std::vector<long long> expected;
  } cases[] = {
      {"3.0.1", {3, 0, 1}}, {"3.0.0", {3}},     {"3.1-rc2", {3, 12}}, {"abc", {0}},  {"", {0}},
      {"  ", {0}},          {" 3.0.10 ", {3, 0, 10}}, {"v2..5", {2, 0, 5}}, {"0.0", {0}}, {"10", {10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    EXPECT_EQ(parse_version(c.version), c.expected);
  }
}

TEST(UpdateVersions, NewerOnlyWhenStrictlyGreaterAfterPadding) {
  const struct {
    const char* latest;
    const char* current;
    bool newer;
  } cases[] = {
      {"3.0.1.0", "3.0.1", false}, {"3.0.10", "3.0.1", true}, {"3.1", "3.0.1", true},
      {"3.0.1", "3.0.10", false},  {"3.0.1", "3.0.1", false}, {"3.0.2", "3.0.1.9", true},
      {"4", "3.99.99", true},      {"", "0.0.0", false},      {"garbage", "3.0.1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.latest) + " vs " + c.current);
    EXPECT_EQ(is_newer_version(c.latest, c.current), c.newer);
  }
}

// ---- State -------------------------------------------------------------------------------

TEST(UpdateState, NormalizeKeepsFiveTrimmedTextFields) {
  const Json empty = {{"last_checked_at", ""}, {"last_seen_version", ""}, {"last_download_url", ""},
                      {"skipped_version", ""}, {"remind_after", ""}};
  // Whatever was stored, the result has all five fields as texts, so a reader needs no check for a
  // missing key.
  for (const Json& odd : {Json(), Json::array(), Json("text"), Json(5), Json::object()}) {
    SCOPED_TRACE(odd.dump());
    EXPECT_EQ(normalize_update_state(odd), empty);
  }
  // Zero, false and null become empty texts, while 3.5 becomes its text; a field outside the five
  // is dropped.
  const Json stored = {{"skipped_version", " 3.1 "}, {"last_seen_version", 0}, {"remind_after", false},
                       {"last_download_url", nullptr}, {"extra", "dropped"}, {"last_checked_at", 3.5}};
  const Json normalized = normalize_update_state(stored);
  EXPECT_EQ(normalized.size(), 5u);
  EXPECT_EQ(normalized["skipped_version"], "3.1");
  EXPECT_EQ(normalized["last_seen_version"], "");
  EXPECT_EQ(normalized["remind_after"], "");
  EXPECT_EQ(normalized["last_download_url"], "");
  EXPECT_EQ(normalized["last_checked_at"], "3.5");
}

TEST(UpdateState, RemindLaterDropsFractionsAndWaitsAtLeastAnHour) {
  // The fraction of .750 is cut off and not rounded, so 24 hours later is 10:15:30 and not
  // 10:15:31.
  const QDateTime pressed = local("2026-03-04T10:15:30.750");
  const Json state = mark_remind_later(Json::object(), " 3.0.2 ", 24, pressed);
  EXPECT_EQ(state["remind_after"], "2026-03-05T10:15:30");
  EXPECT_EQ(state["last_seen_version"], "3.0.2");
  // Zero and negative waits are raised to one hour, so a wrong value cannot bring the prompt back
  // at once.
  EXPECT_EQ(mark_remind_later(state, "3.0.2", 0, pressed)["remind_after"], "2026-03-04T11:15:30");
  EXPECT_EQ(mark_remind_later(state, "3.0.2", -5, pressed)["remind_after"], "2026-03-04T11:15:30");

  // Silent checks stay quiet until the stored time, and prompt again after it.
  EXPECT_FALSE(should_prompt_for_update(state, "3.0.2", local("2026-03-05T10:15:29")));
  EXPECT_TRUE(should_prompt_for_update(state, "3.0.2", local("2026-03-05T10:15:31")));
}

TEST(UpdateState, SkipAndPromptRules) {
  const QDateTime now = local("2026-03-04T12:00:00");
  Json remind = mark_remind_later(Json::object(), "3.0.2", 24, now);
  // Skipping also clears the pending reminder, so the remembered state holds one decision and not
  // both.
  const Json skipped = mark_skip_version(remind, "3.0.2");
  EXPECT_EQ(skipped["skipped_version"], "3.0.2");
  EXPECT_EQ(skipped["last_seen_version"], "3.0.2");
  EXPECT_EQ(skipped["remind_after"], "");

  // The times are judged against now, 12:00:00: the reminder of 24 hours is still ahead, and
  // 11:59:59 is just past. A skip covers that one version only, so 3.0.3 prompts again, and a
  // reminder that cannot be read as a time counts as none and does not silence the prompt.
  const struct {
    const char* name;
    Json state;
    const char* latest;
    bool prompt;
  } cases[] = {
      {"nothing stored", Json::object(), "3.0.2", true},
      {"empty latest", Json::object(), "  ", false},
      {"skipped version", skipped, " 3.0.2 ", false},
      {"other version than skipped", skipped, "3.0.3", true},
      {"reminder pending", remind, "3.0.2", false},
      {"unreadable reminder", Json{{"remind_after", "besok"}}, "3.0.2", true},
      {"reminder passed", Json{{"remind_after", "2026-03-04T11:59:59"}}, "3.0.2", true},
      {"state not an object", Json::array({1, 2}), "3.0.2", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(should_prompt_for_update(c.state, c.latest, now), c.prompt);
  }
}

TEST(UpdateState, RecordKeepsTheLastLinkWhenTheReplyNamesNone) {
  UpdateCheckResult first;
  first.latest_version = "3.0.2";
  first.download_url = "https://update.kalvoro.id/setup.exe";
  Json state = record_update_check(Json::object(), first, local("2026-03-04T09:00:00.400"));
  EXPECT_EQ(state["last_checked_at"], "2026-03-04T09:00:00");
  UpdateCheckResult failed;  // a failure reports neither version nor link
  // The state goes through a skip and then a failed check: the time of the check moves on, while
  // the version, link and skip already stored are kept over the empty values of the failure.
  state = record_update_check(mark_skip_version(state, "3.0.2"), failed, local("2026-03-05T09:00:00"));
  EXPECT_EQ(state["last_checked_at"], "2026-03-05T09:00:00");
  EXPECT_EQ(state["last_seen_version"], "3.0.2");
  EXPECT_EQ(state["last_download_url"], "https://update.kalvoro.id/setup.exe");
  EXPECT_EQ(state["skipped_version"], "3.0.2");
}

// ---- Addresses ---------------------------------------------------------------------------

TEST(UpdateAddresses, EndpointAndDownloadPageFollowTheBaseAddress) {
  // An empty setting falls back to the built-in address. Otherwise spaces and all the slashes at
  // the end are removed before the path is added, so no double slash arises.
  EXPECT_EQ(update_api_url_for_base(""), DEFAULT_UPDATE_API_URL);
  EXPECT_EQ(update_api_url_for_base(" https://mirror.example.test/// "),
            "https://mirror.example.test/api/download/latest.php");
  // The built-in addresses are separate constants; these checks keep them on the same base when
  // one is changed.
  EXPECT_TRUE(QString(DEFAULT_UPDATE_API_URL).startsWith(DEFAULT_UPDATE_API_BASE_URL));
  EXPECT_TRUE(QString(DEFAULT_UPDATE_DOWNLOAD_URL).startsWith(DEFAULT_UPDATE_API_BASE_URL));

  UpdateCheckResult result;
  // The link is chosen in this order: the one named in the reply, then the download page of the
  // configured base, then the built-in page.
  EXPECT_EQ(update_download_url_for(result, ""), DEFAULT_UPDATE_DOWNLOAD_URL);
  EXPECT_EQ(update_download_url_for(result, "https://mirror.example.test/"), "https://mirror.example.test/download.php");
  result.download_url = " https://cdn.example.test/kalvoro.exe ";
  EXPECT_EQ(update_download_url_for(result, "https://mirror.example.test"), "https://cdn.example.test/kalvoro.exe");
}

TEST(UpdateAddresses, OnlyHttpsOrTheServiceOwnOriginMayBeOpened) {
  const struct {
    const char* link;
    const char* base;
    bool safe;
  } cases[] = {
      {"https://cdn.example.test/kalvoro.exe", "", true},
      {"HTTPS://cdn.example.test/a", "http://127.0.0.1:8080", true},
      {"http://cdn.example.test/kalvoro.exe", "", false},
      {"http://127.0.0.1:8080/download.php", "http://127.0.0.1:8080/", true},
      {"http://127.0.0.1:9090/download.php", "http://127.0.0.1:8080", false},
      {"http://localhost:8080/download.php", "http://127.0.0.1:8080", false},
      {"file:///C:/Windows/System32/calc.exe", "", false},
      {"file:///tmp/setup.sh", "file:///tmp", false},
      {"javascript:alert(1)", "", false},
      {"ms-settings:privacy", "", false},
      {"\\\\server\\share\\setup.exe", "", false},
      {"C:/Users/setup.exe", "", false},
      {"", "", false},
      {"https://", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.link) + " on " + c.base);
    EXPECT_EQ(is_safe_download_url(c.link, c.base), c.safe);
  }
}

// ---- Request -----------------------------------------------------------------------------

TEST(UpdateRequest, RepliesBecomeResultsWithTheirExactTexts) {
  LocalHttpServer server;
  // A reply without an ok field counts as accepted, while 0 and an empty list count as refused. A
  // refused reply still reports its version, but has_update stays false even for 3.2. An empty
  // body with status 200 is treated like an empty object and so has a payload, whereas a JSON list
  // or text has none. On an HTTP error the body is the message, or the status code if the body is
  // empty.
  const struct {
    const char* name;
    int status;
    QByteArray body;
    bool ok;
    bool has_update;
    const char* latest;
    const char* message;
    bool has_payload;
  } cases[] = {
      {"newer", 200, R"({"version":"3.0.10","download_url":"https://cdn.example.test/k.exe","notes":"x"})", true,
       true, "3.0.10", "Versi baru tersedia.", true},
      {"same with trailing zero", 200, R"({"ok":true,"version":" 3.0.1.0 "})", true, false, "3.0.1.0",
       "Versi aplikasi sudah terbaru.", true},
      {"refused without message", 200, R"({"ok":false,"version":"3.2"})", false, false, "3.2",
       "Server update menolak request.", true},
      {"refused with message", 200, R"({"ok":0,"message":" Sedang maintenance "})", false, false, "",
       "Sedang maintenance", true},
      {"ok empty list", 200, R"({"ok":[],"version":"3.2"})", false, false, "3.2", "Server update menolak request.",
       true},
      {"no version", 200, R"({"ok":true,"download_url":"https://x.test"})", false, false, "",
       "Versi terbaru tidak tersedia dari server.", true},
      {"json list", 200, "[]", false, false, "", "Response update server tidak dikenali.", false},
      {"json text", 200, "\"3.2\"", false, false, "", "Response update server tidak dikenali.", false},
      {"empty body", 200, "", false, false, "", "Versi terbaru tidak tersedia dari server.", true},
      {"not json", 200, "<html>oops</html>", false, false, "", "Response update server tidak valid.", false},
      {"server error text", 500, "Database down", false, false, "", "Database down", false},
      {"not found empty", 404, "", false, false, "", "HTTP 404", false},
      {"not utf-8", 200, QByteArray("{\"version\":\"3.\xff\"}"), false, false, "",
       "Response update server bukan teks UTF-8.", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.reply_with(c.status, c.body);
    // The call waits for the reply while the server lives on this same thread, so it has to keep
    // the event loop turning. The spaces around the version are there to be trimmed.
    const UpdateCheckResult result = check_latest_release(" 3.0.1 ", server.endpoint(), 6, "Kalvoro-Desktop/3.0.1");
    EXPECT_EQ(result.ok, c.ok);
    EXPECT_EQ(result.has_update, c.has_update);
    EXPECT_EQ(result.current_version, "3.0.1");
    EXPECT_EQ(result.latest_version, c.latest);
    EXPECT_EQ(result.message, c.message);
    EXPECT_EQ(result.payload.has_value(), c.has_payload);
  }
  const UpdateCheckResult newer = [&] {
    server.reply_with(200, R"({"version":"3.0.10","download_url":" https://cdn.example.test/k.exe ","notes":"x"})");
    return check_latest_release("", server.endpoint());
  }();
  // An empty current version is taken as 0.0.0.
  EXPECT_EQ(newer.current_version, "0.0.0");
  EXPECT_EQ(newer.download_url, "https://cdn.example.test/k.exe");
  ASSERT_TRUE(newer.payload);
  EXPECT_EQ((*newer.payload)["notes"], "x");
}

TEST(UpdateRequest, SendsAcceptAndUserAgentHeaders) {
  LocalHttpServer server;
  server.reply_with(200, R"({"version":"3.0.1"})");
  check_latest_release("3.0.1", server.endpoint(), 6, "Kalvoro-Desktop/3.0.1");
  // Called without a user agent, the request names the plain default without a version, as the
  // last check shows.
  fetch_latest_release(server.endpoint());
  // The two requests are indexed below, so a missing one has to end the test here.
  ASSERT_EQ(server.requests().size(), 2);
  // Header names are not case-sensitive in HTTP, so the text is lowered and the expected values
  // are written in lower case too.
  const QByteArray first = server.requests()[0].toLower();
  EXPECT_TRUE(first.startsWith("get /api/download/latest.php http/1.1")) << first.toStdString();
  EXPECT_TRUE(first.contains("\r\naccept: application/json\r\n")) << first.toStdString();
  EXPECT_TRUE(first.contains("\r\nuser-agent: kalvoro-desktop/3.0.1\r\n")) << first.toStdString();
  EXPECT_TRUE(server.requests()[1].toLower().contains("\r\nuser-agent: kalvoro-desktop\r\n"));
}

TEST(UpdateRequest, NoConnectionAndForeignSchemesFailWithTheirTexts) {
  QString closed_address;
  {
    // The probe finds a free port and gives it up at the end of the block, so connecting to it is
    // refused at once and no time-out is waited for.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    closed_address = QString("http://127.0.0.1:%1%2").arg(probe.serverPort()).arg(UPDATE_API_PATH);
  }
  const UpdateCheckResult refused = check_latest_release("3.0.1", closed_address);
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(to_qstring(refused.message).startsWith("Gagal terhubung ke server update: ")) << refused.message;

  // A setting must never turn the check into a read of local files or another protocol.
  for (const char* address : {"file:///etc/hostname", "ftp://127.0.0.1/latest", "not an address", ""}) {
    SCOPED_TRACE(address);
    const UpdateCheckResult result = check_latest_release("3.0.1", address);
    EXPECT_FALSE(result.ok);
    // This text differs from the one for a failed connection, so it shows that the address itself
    // was turned down.
    EXPECT_TRUE(to_qstring(result.message).startsWith("Alamat server update tidak valid")) << result.message;
  }
}

TEST(UpdateRequest, AServerThatNeverAnswersEndsAtTheTransferTimeOut) {
  LocalHttpServer server;
  server.hold();
  // The time-out is set to one second to keep the test short.
  const UpdateCheckResult result = check_latest_release("3.0.1", server.endpoint(), 1);
  // The request did reach the server, so the failure below comes from the missing reply and not
  // from the connection.
  EXPECT_TRUE(server.has_waiting_request());
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(to_qstring(result.message).startsWith("Gagal terhubung ke server update: ")) << result.message;
  server.release();
}

TEST(UpdateRequest, OversizedRepliesAreRefused) {
  LocalHttpServer server;
  // The reply is valid JSON with a newer version, so its size is the only reason to refuse it; the
  // padding alone is 10 bytes over the limit.
  server.reply_with(200, "{\"version\":\"3.2\",\"pad\":\"" + QByteArray(MAX_UPDATE_REPLY_BYTES + 10, 'x') + "\"}");
  const UpdateCheckResult result = check_latest_release("3.0.1", server.endpoint());
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, "Response update server terlalu besar.");
}

// ---- Worker ------------------------------------------------------------------------------

TEST(UpdateWorker, DeliversOneResultOnTheReceiversThreadAndDeletesItself) {
  LocalHttpServer server;
  server.reply_with(200, R"({"version":"3.1"})");
  // The receiver lives on the test's thread, so with it as the context of the connection a result
  // sent from the worker's thread is queued and handled here.
  QObject receiver;
  std::vector<std::pair<UpdateCheckResult, bool>> results;
  QThread* delivered_on = nullptr;
  // The connection is made inside the function handed to the starter; one made after the call
  // returned could miss a quick result.
  QPointer<UpdateCheckWorker> worker =
      start_update_check_worker("3.0.1", server.endpoint(), "Kalvoro-Desktop/3.0.1", true, [&](UpdateCheckWorker* w) {
        QObject::connect(w, &UpdateCheckWorker::result_ready, &receiver,
                         [&](const UpdateCheckResult& result, bool silent) {
                           results.emplace_back(result, silent);
                           delivered_on = QThread::currentThread();
                         });
      });
  // No parent owns the worker, so it has to delete itself when it is done, which the guarded
  // pointer shows by turning null.
  EXPECT_EQ(worker->parent(), nullptr);
  QTRY_VERIFY_WITH_TIMEOUT(worker.isNull(), 20000);
  // This lets any further delivery still in the queue arrive, so the count of one also rules out a
  // second result.
  QCoreApplication::processEvents();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(results[0].first.ok);
  EXPECT_TRUE(results[0].first.has_update);
  EXPECT_TRUE(results[0].second);
  EXPECT_EQ(delivered_on, QThread::currentThread());
}

TEST(UpdateWorker, AResultArrivingAfterItsReceiverIsGoneIsDropped) {
  LocalHttpServer server;
  server.reply_with(200, R"({"version":"3.1"})");
  // Holding the reply guarantees that the request is still out when the receiver goes.
  server.hold();
  auto receiver = std::make_unique<QObject>();
  int delivered = 0;
  QPointer<UpdateCheckWorker> worker =
      start_update_check_worker("3.0.1", server.endpoint(), "Kalvoro-Desktop/3.0.1", false, [&](UpdateCheckWorker* w) {
        // The receiver is the context of this connection, so destroying it ends the connection and
        // the function is not called any more.
        QObject::connect(w, &UpdateCheckWorker::result_ready, receiver.get(),
                         [&](const UpdateCheckResult&, bool) { ++delivered; });
      });
  QTRY_VERIFY_WITH_TIMEOUT(server.has_waiting_request(), 20000);
  receiver.reset();  // the window closed while the request was out
  server.release();
  QTRY_VERIFY_WITH_TIMEOUT(worker.isNull(), 20000);
  // A late delivery gets its chance to run here; without it a count of zero would prove little.
  QCoreApplication::processEvents();
  EXPECT_EQ(delivered, 0);
}

// Closing the program asks a running check to stop: the worker ends long before the
// six-second transfer time-out, and its result says why.
TEST(UpdateWorker, AnInterruptedCheckEndsAtOnce) {
  LocalHttpServer server;
  server.hold();
  QObject receiver;
  std::vector<UpdateCheckResult> results;
  QPointer<UpdateCheckWorker> worker =
      start_update_check_worker("3.0.1", server.endpoint(), "Kalvoro-Desktop/3.0.1", true, [&](UpdateCheckWorker* w) {
        QObject::connect(w, &UpdateCheckWorker::result_ready, &receiver,
                         [&](const UpdateCheckResult& result, bool) { results.push_back(result); });
      });
  // Interrupting before the request is out would test a worker that has not begun to wait.
  QTRY_VERIFY_WITH_TIMEOUT(server.has_waiting_request(), 20000);
  worker->requestInterruption();
  // Three seconds are half of the six-second time-out, so the worker cannot pass this by simply
  // timing out.
  QTRY_VERIFY_WITH_TIMEOUT(worker.isNull(), 3000);
  QCoreApplication::processEvents();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].ok);
  EXPECT_EQ(results[0].message, "Pemeriksaan update dihentikan karena aplikasi ditutup.");
  server.release();
}

// A check still out when the program ends is stopped and waited for, so its thread does not
// run on into the torn-down application; nothing of the event loop is needed for it.
TEST(UpdateWorker, FinishingTheWorkersStopsAndJoinsEveryCheckStillOut) {
  LocalHttpServer server;
  server.hold();
  QObject receiver;
  // The guarded pointers turn null on deletion, which is how the end of each worker is seen below.
  std::vector<QPointer<UpdateCheckWorker>> workers;
  for (int started = 0; started < 2; ++started) {
    workers.emplace_back(start_update_check_worker("3.0.1", server.endpoint(), "Kalvoro-Desktop/3.0.1", true,
                                                   [&](UpdateCheckWorker* worker) {
                                                     QObject::connect(worker, &UpdateCheckWorker::result_ready,
                                                                      &receiver, [](const UpdateCheckResult&, bool) {});
                                                   }));
  }
  // Both requests have to be out, so that neither worker could have ended by itself before the
  // call.
  QTRY_VERIFY_WITH_TIMEOUT(server.requests().size() == 2, 20000);
  // The pointers are checked straight after this call with no event processing between, so the
  // workers must be deleted by the time it returns and not through a later event.
  finish_update_check_workers();
  for (const QPointer<UpdateCheckWorker>& worker : workers) EXPECT_TRUE(worker.isNull());
  finish_update_check_workers();  // nothing left: a second call has nothing to wait for
  server.release();
}

// The window's update check goes with the window: a check still out is asked to stop.
TEST(UpdateWorker, DestroyingTheCheckStopsItsWorker) {
  LocalHttpServer server;
  server.hold();
  Database& store = get_database();
  // The check takes its address from this setting, so it has to be stored before the start.
  store.set_setting(UPDATE_API_BASE_URL_SETTING, to_utf8(server.base_url()));
  auto check = std::make_unique<UpdateCheck>();
  check->set_store(&store);
  ASSERT_TRUE(check->start(true));
  // The pointer is taken now because the check can no longer be asked for it once it is destroyed.
  QPointer<QThread> worker = check->worker();
  QTRY_VERIFY_WITH_TIMEOUT(server.has_waiting_request(), 20000);
  check.reset();
  // The server is still holding the reply, so the worker can end this soon only by being told to
  // stop.
  QTRY_VERIFY_WITH_TIMEOUT(worker.isNull(), 3000);
  server.release();
  // The store is shared with the other tests, so the setting is cleared to give them the built-in
  // address again.
  store.set_setting(UPDATE_API_BASE_URL_SETTING, nullptr);
}

}  // namespace
}  // namespace kalvoro::ui

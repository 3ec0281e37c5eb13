// The update check in the workspace window: nothing in a headless run, one check at a
// time on a worker thread, the result's boxes and the update dialog's three choices, and
// a result that arrives after its window is gone. The service is a small HTTP server on
// 127.0.0.1 that each test starts itself.
#include <QHostAddress>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>

#include "core/common/text.h"
#include "ui/kit/qt_printers.h"
#include "ui/shell/external_links.h"
#include "ui/shell/main_window_test_support.h"
#include "ui/shell/update_checker.h"

namespace kalvoro::ui {
namespace {

using test::settle;
using test::WorkspaceTest;

// Listens on the same thread as the test, so it reads and answers requests only while the test
// runs the event loop, for example inside a QTRY wait. A complete request is either answered at
// once or, while hold is set, parked until release().
class LocalUpdateServer : public QObject {
 public:
  LocalUpdateServer() {
    // Port 0 lets the system pick a free port; base_url() reads the chosen one back.
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
          // A request may arrive in several pieces, so bytes are gathered per socket until the
          // blank line that ends the HTTP header.
          buffers_[socket] += socket->readAll();
          if (!buffers_[socket].contains("\r\n\r\n")) return;
          ++requests;
          if (hold) {
            waiting_ << socket;
          } else {
            answer(socket);
          }
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  // The values are read when answer() runs, not when the request arrives, so a parked request gets
  // whatever was set last before release().
  void reply_with(int code, const QByteArray& text) {
    status = code;
    body = text;
  }
  // Clears hold first, so requests that come later are answered directly. A parked socket whose
  // client has disconnected is deleted in the meantime; its QPointer is then null and it is
  // skipped.
  void release() {
    hold = false;
    for (const QPointer<QTcpSocket>& socket : waiting_) {
      if (socket) answer(socket);
    }
    waiting_.clear();
  }
  QString base_url() const { return QString("http://127.0.0.1:%1/").arg(server_.serverPort()); }
  bool has_waiting() const { return !waiting_.isEmpty(); }

  int requests = 0;
  bool hold = false;

 private:
  void answer(QTcpSocket* socket) {
    socket->write("HTTP/1.1 " + QByteArray::number(status) + " Status\r\nConnection: close\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
    // Qt sends the bytes still waiting to be written before it closes the connection, so the reply
    // is not cut off.
    socket->disconnectFromHost();
  }
  QTcpServer server_;
  int status = 200;
  QByteArray body;
  QList<QPointer<QTcpSocket>> waiting_;
  QHash<QTcpSocket*, QByteArray> buffers_;
};

// A run with a screen, for the few calls that must get past the headless rule (the
// platform itself stays offscreen).
class ScreenRun {
 public:
  // Qt picked its platform plugin when the application object was created, so the changed variable
  // affects only code that reads it afterwards.
  ScreenRun() : previous_(qgetenv("QT_QPA_PLATFORM")) { qputenv("QT_QPA_PLATFORM", "windows"); }
  ~ScreenRun() { qputenv("QT_QPA_PLATFORM", previous_); }

 private:
  QByteArray previous_;
};

// The server member is already listening when SetUp runs, so its address can be stored before the
// window opens. Each test starts from application version 3.0.1 and an empty check state.
class UpdateWindowTest : public WorkspaceTest {
 protected:
  void SetUp() override {
    WorkspaceTest::SetUp();
    QCoreApplication::setApplicationVersion("3.0.1");
    // A skipped version or a pending reminder left in the state would keep silent checks quiet.
    get_database().set_setting(UPDATE_CHECKER_STATE_KEY, nullptr);
    get_database().set_setting(UPDATE_API_BASE_URL_SETTING, to_utf8(server.base_url()));
    window = open_window(WindowStart::for_routing);
  }
  void TearDown() override {
    get_database().set_setting(UPDATE_API_BASE_URL_SETTING, nullptr);
    WorkspaceTest::TearDown();
  }

  // Runs one check with a screen and waits for its result to be handled.
  void run_check(bool silent) {
    {
      // The variable is changed only while the check is started; it is restored before the wait
      // below.
      ScreenRun screen;
      silent ? window->check_for_updates_silent() : window->check_for_updates_manual();
    }
    // Without this, a check that never started would pass the wait below at once.
    ASSERT_TRUE(window->update_check().in_progress());
    QTRY_VERIFY_WITH_TIMEOUT(!window->update_check().in_progress(), 20000);
  }

  // Normalising lets tests read fields such as last_seen_version even when the stored setting is
  // null.
  Json stored_state() { return normalize_update_state(get_database().get_setting(UPDATE_CHECKER_STATE_KEY)); }

  LocalUpdateServer server;
  MainWindow* window = nullptr;
};

TEST_F(UpdateWindowTest, AHeadlessRunChecksNothingNotEvenFromTheMenu) {
  window->check_for_updates_manual();
  window->check_for_updates_silent();
  window->check_update_action->trigger();
  settle();
  EXPECT_FALSE(window->update_check().in_progress());
  // The count comes from the server itself, so it also shows that no request went out unnoticed by
  // the window.
  EXPECT_EQ(server.requests, 0);
  EXPECT_TRUE(dialogs.records().empty());
}

TEST_F(UpdateWindowTest, TheServiceAddressIsTheSetting) {
  EXPECT_EQ(window->_build_update_api_url(), server.base_url().chopped(1) + "/api/download/latest.php");
  get_database().set_setting(UPDATE_API_BASE_URL_SETTING, nullptr);
  EXPECT_EQ(window->_build_update_api_url(), DEFAULT_UPDATE_API_URL);
  EXPECT_EQ(window->_resolve_update_download_url({}), DEFAULT_UPDATE_DOWNLOAD_URL);
}

TEST_F(UpdateWindowTest, OneCheckAtATimeAndItsFailureInTheManualBox) {
  // Holding the reply keeps the first check running, so the second and third calls are sure to
  // meet it.
  server.hold = true;
  server.reply_with(500, "Database down");
  {
    ScreenRun screen;
    window->check_for_updates_manual();
    EXPECT_EQ(window->status_bar->currentMessage(), "Memeriksa update Kalvoro...");
    window->check_for_updates_manual();
    EXPECT_EQ(window->status_bar->currentMessage(), "Pemeriksaan update sedang berjalan.");
    window->check_for_updates_silent();
  }
  QTRY_VERIFY_WITH_TIMEOUT(server.has_waiting(), 20000);
  server.release();
  QTRY_VERIFY_WITH_TIMEOUT(!window->update_check().in_progress(), 20000);
  // One request for three calls: the silent call, which has no expectation of its own above, is
  // covered here too.
  EXPECT_EQ(server.requests, 1);
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].kind, DialogKind::Warning);
  EXPECT_EQ(dialogs.records()[0].title, "Cek Update");
  EXPECT_EQ(dialogs.records()[0].text, "Gagal memeriksa update:\nDatabase down");
  // A failed check still records when it ran.
  EXPECT_FALSE(stored_state()["last_checked_at"].get<std::string>().empty());
}

TEST_F(UpdateWindowTest, UpToDateManualBoxAndSilentStatus) {
  server.reply_with(200, R"({"version":"3.0.1.0"})");
  run_check(false);
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].kind, DialogKind::Information);
  EXPECT_EQ(dialogs.records()[0].text, "Kalvoro Anda sudah versi terbaru.\n\nVersi aktif: 3.0.1");
  run_check(true);
  // Records are not cleared between the two runs, so a count still at 1 means the silent check
  // added no box.
  EXPECT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(window->status_bar->currentMessage(), "Kalvoro sudah versi terbaru (3.0.1).");
  // A silent failure shows nothing.
  server.reply_with(200, "[]");
  // The reply is valid JSON with status 200, but an array holds no version, so it counts as a
  // failure.
  run_check(true);
  EXPECT_EQ(dialogs.records().size(), 1u);
}

TEST_F(UpdateWindowTest, UpdateDialogOffersTheServicePageAndRemembersRemindLater) {
  server.reply_with(200, R"({"version":"3.0.10"})");
  // Queued before the check, because the dialog opens while run_check() is still waiting.
  dialogs.push(ScriptedAnswer::click("Ingatkan Besok"));
  run_check(false);
  ASSERT_EQ(dialogs.records().size(), 1u);
  const DialogRecord& box = dialogs.records()[0];
  EXPECT_EQ(box.kind, DialogKind::CustomMessageBox);
  EXPECT_EQ(box.title, "Update Kalvoro Tersedia");
  EXPECT_EQ(box.text, "Versi baru Kalvoro tersedia.\n\nVersi saat ini : 3.0.1\nVersi terbaru  : 3.0.10");
  // The reply names no download_url, so the link falls back to the service's own page.
  const QString page = server.base_url() + "download.php";
  EXPECT_EQ(box.informative_text,
            "Klik 'Download Update' untuk membuka link installer terbaru.\n\nLink download:\n" + page);
  // The box lists its buttons grouped by role, so compare them without their order.
  QStringList offered = box.options;
  offered.sort();
  EXPECT_EQ(offered, (QStringList{"Download Update", "Ingatkan Besok", "Lewati Versi Ini", "Tutup"}));
  EXPECT_EQ(window->status_bar->currentMessage(), "Update 3.0.10 akan diingatkan lagi besok.");
  const Json state = stored_state();
  EXPECT_EQ(state["last_seen_version"], "3.0.10");
  // The limit of 23 hours leaves an hour's slack below a full day for the time between storing and
  // comparing.
  EXPECT_TRUE(_parse_iso(state["remind_after"]).value_or(QDateTime()) > QDateTime::currentDateTime().addSecs(23 * 3600));

  // Silent checks stay quiet until then; a manual one still asks.
  run_check(true);
  EXPECT_EQ(dialogs.records().size(), 1u);
  dialogs.push(ScriptedAnswer::click("Lewati Versi Ini"));
  run_check(false);
  EXPECT_EQ(dialogs.records().size(), 2u);
  EXPECT_EQ(stored_state()["skipped_version"], "3.0.10");
  // Skipping a version also clears the reminder set by the earlier choice.
  EXPECT_EQ(stored_state()["remind_after"], "");
  EXPECT_EQ(window->status_bar->currentMessage(), "Versi 3.0.10 dilewati untuk notifikasi otomatis.");
}

TEST_F(UpdateWindowTest, ASkippedVersionStaysQuietSilentlyButStillRecordsTheCheck) {
  // Starts as if the user had already skipped the very version the server is about to offer.
  get_database().set_setting(UPDATE_CHECKER_STATE_KEY, mark_skip_version(Json::object(), "3.0.10"));
  server.reply_with(200, R"({"version":"3.0.10","download_url":"https://cdn.example.test/k.exe"})");
  run_check(true);
  EXPECT_TRUE(dialogs.records().empty());
  EXPECT_FALSE(stored_state()["last_checked_at"].get<std::string>().empty());
  EXPECT_EQ(stored_state()["last_download_url"], "https://cdn.example.test/k.exe");
  run_check(false);  // closed without a choice: nothing changes
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(stored_state()["skipped_version"], "3.0.10");
}

TEST_F(UpdateWindowTest, DownloadOpensOnlySafeLinks) {
  std::vector<QUrl> opened;
  bool accept = true;
  // Stands in for the desktop and records each link handed to it. It captures accept by reference,
  // so each case below can choose the desktop's answer.
  ScopedDesktopUrlOpener opener([&](const QUrl& url) {
    opened.push_back(url);
    return accept;
  });
  // accepted is what the desktop answers; opens is whether the link reaches it at all. They differ
  // when the desktop refuses: the link is handed over, yet a box follows.
  const struct {
    const char* name;
    QByteArray reply;
    bool accepted;
    bool opens;
    const char* box_text;  // empty: no box, a status text instead
  } cases[] = {
      {"https link", R"({"version":"3.1","download_url":"https://cdn.example.test/k.exe"})", true, true, ""},
      {"desktop refuses", R"({"version":"3.1","download_url":"https://cdn.example.test/k.exe"})", false, true,
       "Link download tidak bisa dibuka otomatis.\n\nSilakan buka manual:\nhttps://cdn.example.test/k.exe"},
      {"local program", R"({"version":"3.1","download_url":"file:///C:/Windows/System32/calc.exe"})", true, false,
       "Link download tidak dibuka karena bukan alamat https yang aman:\nfile:///C:/Windows/System32/calc.exe"},
      {"plain http elsewhere", R"({"version":"3.1","download_url":"http://cdn.example.test/k.exe"})", true, false,
       "Link download tidak dibuka karena bukan alamat https yang aman:\nhttp://cdn.example.test/k.exe"},
      {"the service's own page", R"({"version":"3.1"})", true, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    opened.clear();
    dialogs.clear();
    accept = c.accepted;
    server.reply_with(200, c.reply);
    dialogs.push(ScriptedAnswer::click("Download Update"));
    run_check(false);
    // In the last case the link is the test server's own page, which opens over plain http, while
    // http on another host is refused.
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
    if (QString(c.box_text).isEmpty()) {
      ASSERT_EQ(dialogs.records().size(), 1u);
      EXPECT_TRUE(window->status_bar->currentMessage().startsWith("Membuka link update: "));
    } else {
      // Record 0 is the update dialog itself, record 1 the box that follows the click.
      ASSERT_EQ(dialogs.records().size(), 2u);
      EXPECT_EQ(dialogs.records()[1].title, "Update Kalvoro");
      EXPECT_EQ(dialogs.records()[1].text, c.box_text);
    }
  }
}

TEST_F(UpdateWindowTest, AResultAfterTheWindowIsGoneIsDropped) {
  server.hold = true;
  server.reply_with(200, R"({"version":"3.2"})");
  // Becomes null by itself when the thread object is deleted, which the wait further down relies
  // on.
  QPointer<QThread> worker;
  {
    ScreenRun screen;
    window->check_for_updates_manual();
  }
  worker = window->update_check().worker();
  ASSERT_TRUE(worker);
  // With the window as parent, deleting the window would destroy a QThread that is still running,
  // which Qt treats as fatal.
  EXPECT_EQ(worker->parent(), nullptr);
  QTRY_VERIFY_WITH_TIMEOUT(server.has_waiting(), 20000);
  delete window;  // the workspace closed while the request was out
  window = nullptr;
  server.release();
  QTRY_VERIFY_WITH_TIMEOUT(worker.isNull(), 20000);
  // Gives queued events a last chance to run, so a late result would show up in the two checks
  // below.
  settle();
  EXPECT_TRUE(dialogs.records().empty());
  // Had the result been handled, this would read 3.2.
  EXPECT_EQ(stored_state()["last_seen_version"], "");
}

}  // namespace
}  // namespace kalvoro::ui

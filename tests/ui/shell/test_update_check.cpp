// The update check without a window: its address comes from the app setting, one check
// runs at a time, and a finished check is recorded in the remembered state.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTcpServer>

#include "core/store/database.h"
#include "ui/shell/update_check.h"
#include "ui/shell/update_checker.h"

namespace kalvoro::ui {
namespace {

TEST(UpdateCheck, OneCheckAtATimeRecordedInTheState) {
  Database& store = get_database();
  UpdateCheck check;
  check.set_store(&store);

  store.set_setting(UPDATE_API_BASE_URL_SETTING, nullptr);
  EXPECT_EQ(check.api_url(), DEFAULT_UPDATE_API_URL);
  EXPECT_EQ(check.download_url({}), DEFAULT_UPDATE_DOWNLOAD_URL);

  // A port that was just free refuses the connection: the check fails fast.
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
  const QString base = QString("http://127.0.0.1:%1/").arg(probe.serverPort());
  probe.close();
  store.set_setting(UPDATE_API_BASE_URL_SETTING, base.toStdString());
  EXPECT_EQ(check.api_base_url(), base.chopped(1));

  QSignalSpy finished(&check, &UpdateCheck::finished);
  EXPECT_TRUE(check.start(true));
  EXPECT_TRUE(check.in_progress());
  EXPECT_FALSE(check.start(false)) << "a second check waits for the first";
  ASSERT_TRUE(finished.wait(20000));
  ASSERT_EQ(finished.count(), 1);
  const auto result = finished[0][0].value<UpdateCheckResult>();
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(finished[0][1].toBool()) << "the silent flag travels with the result";

  const Json state = check.record(result);
  EXPECT_FALSE(check.in_progress());
  EXPECT_EQ(state, check.state());
  EXPECT_FALSE(state.value("last_checked_at", std::string()).empty());
  store.set_setting(UPDATE_API_BASE_URL_SETTING, nullptr);
}

}  // namespace
}  // namespace kalvoro::ui

#pragma once
// A fresh project store in its own temporary folder, with helpers that reach under the
// operations where a test must set up a state the operations never produce.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "core/store/database.h"
#include "support/test_env.h"

namespace kalvoro::test {

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = make_temp_dir("store");
    db_ = std::make_unique<Database>((folder_ / "dvk.db").string());
  }

  Database& db() { return *db_; }

  void exec(const std::string& sql) {
    SQLite::Database connection = db_->_connection();
    connection.exec(sql);
  }

  // Moves a project's update time far into the past, so that a touch within the
  // same second still shows.
  void backdate(long long project_id) {
    SQLite::Database connection = db_->_connection();
    SQLite::Statement statement(connection, "UPDATE projects SET updated_at = ? WHERE id = ?");
    statement.bind(1, std::string(kOldTime));
    statement.bind(2, static_cast<int64_t>(project_id));
    statement.exec();
  }

  std::string updated_at(long long project_id) {
    auto project = db_->get_project(project_id, true);
    return project ? project->updated_at : std::string();
  }

  long long count_rows(const std::string& table) {
    SQLite::Database connection = db_->_connection();
    // The table names come from the tests themselves.
    SQLite::Statement statement(connection, "SELECT COUNT(*) FROM " + table);
    statement.executeStep();
    return statement.getColumn(0).getInt64();
  }

  static constexpr const char* kOldTime = "2000-01-01 00:00:00";

  std::filesystem::path folder_;
  std::unique_ptr<Database> db_;
};

}  // namespace kalvoro::test

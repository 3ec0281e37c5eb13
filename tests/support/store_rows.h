#pragma once
// Every row of the tables a commit writes, as text and times included, read through a
// connection of its own: equal texts mean a store left exactly as it was.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <sstream>
#include <string>

#include "core/store/database.h"

namespace kalvoro::test {

inline std::string store_rows(const Database& db) {
  SQLite::Database connection = db._connection();
  std::ostringstream rows;
  for (const char* table : {"projects", "items", "app_settings", "project_drafts"}) {
    SQLite::Statement statement(connection, std::string("SELECT * FROM ") + table + " ORDER BY rowid");
    while (statement.executeStep()) {
      rows << table;
      for (int i = 0; i < statement.getColumnCount(); ++i) {
        rows << '|' << (statement.getColumn(i).isNull() ? "NULL" : statement.getColumn(i).getString());
      }
      rows << '\n';
    }
  }
  return rows.str();
}

}  // namespace kalvoro::test

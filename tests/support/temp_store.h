#pragma once
// The process's project store, which the test mains place in a temporary APPDATA: emptied
// of projects and of the remembered last project, so a test starts from a clean store.
#include "core/store/database.h"

namespace kalvoro::test {

inline Database& empty_store() {
  Database& store = get_database();
  for (const ProjectRecord& project : store.list_projects(true)) store.delete_project(project.id);
  store.set_setting("last_project_id", nullptr);
  return store;
}

}  // namespace kalvoro::test

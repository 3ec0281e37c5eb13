#pragma once
// The set-up shared by the benchmarks of the workspace window: a store in a private folder
// holding one project of structural items of every type, under the headless application of
// the benchmarks' main (canvas_bench_main.cpp). Each benchmark keeps its workspace for the
// run with kept_scene, so its windows go before the application.
#include <stdlib.h>

#include <QApplication>

#include <filesystem>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/store/database.h"
#include "kept_scene.h"
#include "ui/kit/scripted_dialog_responder.h"

namespace kalvoro::bench {

inline Json payload_of(const std::string& type, int index) {
  const std::string n = std::to_string(index);
  if (type == "beam") {
    return {{"beamMark", "B-" + n}, {"beamFloor", "Lt 2"}, {"beamGrid", "A/" + n}, {"beamLength", 6.5},
            {"beamWidth", 0.25}, {"beamHeight", 0.5}, {"beamSupportTopBar", 3}, {"beamSupportTopDia", 16},
            {"beamMidBotBar", 3}, {"beamMidBotDia", 16}, {"beamMidTopBar", 2}, {"beamMidTopDia", 13},
            {"beamSupportBotBar", 2}, {"beamSupportBotDia", 13}, {"beamConcrete", "K250"}};
  }
  if (type == "tiebeam") return {{"tieMark", "TB-" + n}, {"tieFloor", "Lt 1"}, {"tieLength", 5.0}};
  if (type == "slab") {
    return {{"slabMark", "S-" + n}, {"slabFloor", "Lt 2"}, {"slabLength", 6.0}, {"slabWidth", 4.0},
            {"slabThick", 0.12}};
  }
  if (type == "column") {
    // Families of four members, normalised together on every reload.
    return {{"colMark", "C-" + std::to_string(index / 4) + "-" + std::to_string(index % 4 + 1)},
            {"colWidth", 0.4}, {"colDepth", 0.4}, {"colHeight", 3.5}, {"colFloor", "Lt 1"}};
  }
  if (type == "roundcolumn") return {{"roundColMark", "RC-" + n}, {"roundColDiameter", 0.4}};
  if (type == "footing") return {{"footMark", "F-" + n}, {"footFloor", "Dasar"}, {"footGrid", "B/" + n}};
  if (type == "wall") return {{"wallMark", "W-" + n}, {"wallFloor", "Lt 1"}};
  if (type == "retwall") return {{"retMark", "RW-" + n}, {"retFloor", "Dasar"}};
  return {{"stairsMark", "ST-" + n}, {"stairsFloor", "Lt 1"}};
}

inline const char* const kTypes[] = {"beam", "beam", "beam", "column", "column", "slab", "slab", "footing",
                              "tiebeam", "wall", "roundcolumn", "retwall", "stairs"};

class HeadlessWorkspace {
 public:
  // `name` tells the private folders of the benchmarks apart.
  HeadlessWorkspace(const std::string& name, int items) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / ("kalvoro-bench-" + name + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root = pattern;
    ::setenv("APPDATA", root.c_str(), 1);
    ::setenv("HOME", root.c_str(), 1);
    if (!QApplication::instance()) throw std::runtime_error("the benchmark's main makes the application");
    dialogs = std::make_unique<ui::ScriptedDialogResponder>();
    db = &get_database((fs::path(root) / "dvk.db").string());
    project_id = db->create_project("Bench " + std::to_string(items));
    for (int i = 0; i < items; ++i) {
      const std::string type = kTypes[i % std::size(kTypes)];
      db->add_item(project_id, type, payload_of(type, i));
    }
  }

  std::string root;
  std::unique_ptr<ui::ScriptedDialogResponder> dialogs;
  Database* db = nullptr;
  long long project_id = 0;
};

}  // namespace kalvoro::bench

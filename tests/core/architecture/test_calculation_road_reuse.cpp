// A calculation that reuses the previous one's results must give exactly what a fresh
// calculation of the same items gives, results and issues alike, whatever was edited.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/architecture/calculation_road.h"
#include "support/architecture_results.h"

namespace kalvoro::architecture {
namespace {

using test::serialised_results;

// The project store as the window sees it: rows in order, each read with a number that
// changes exactly when its type or payload does.
class FakeStore {
 public:
  struct Row {
    long long id = 0;
    std::string element_type;
    Json data;
    std::size_t revision = 0;
  };

  long long add(const std::string& type, Json data, std::size_t position = static_cast<std::size_t>(-1)) {
    Row row{next_id_++, type, std::move(data), next_revision_++};
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(std::min(position, rows_.size())), row);
    return row.id;
  }
  // Changes a row's payload (and type) through `edit`.
  void edit(long long id, const std::function<void(Json&)>& edit, std::string type = {}) {
    Row& row = find(id);
    edit(row.data);
    if (!type.empty()) row.element_type = type;
    row.revision = next_revision_++;
  }
  void remove(long long id) {
    std::erase_if(rows_, [id](const Row& row) { return row.id == id; });
  }
  // Every row read again, as after another program wrote the file: nothing is reused.
  void read_again() {
    for (Row& row : rows_) row.revision = next_revision_++;
  }

  Json items() const {
    Json items = Json::array();
    for (const Row& row : rows_) items.push_back({{"id", row.id}, {"element_type", row.element_type}, {"data", row.data}});
    return items;
  }
  std::vector<ArchitectureItemSource> sources() const {
    std::vector<ArchitectureItemSource> sources;
    for (const Row& row : rows_) sources.push_back({row.id, row.element_type, &row.data, row.revision});
    return sources;
  }
  std::vector<Row>& rows() { return rows_; }
  Row& find(long long id) {
    return *std::find_if(rows_.begin(), rows_.end(), [id](const Row& row) { return row.id == id; });
  }

 private:
  std::vector<Row> rows_;
  long long next_id_ = 1;
  std::size_t next_revision_ = 1;
};

Json manual_wall(const std::string& mark, double length) {
  return {{"mwMark", mark}, {"mwTypeName", "Clay Brick 120"}, {"mwLength", length}, {"mwHeight", 3.0},
          {"mwThickness", 0.12}, {"mwWaste", 5}, {"mwPlasterEnabled", true}};
}

Json sketched_wall(const std::string& mark) {
  Json segments = Json::array();
  for (int s = 0; s < 3; ++s) {
    segments.push_back({{"start_x", s * 3.0}, {"start_y", 0.0}, {"end_x", s * 3.0 + 3.0}, {"end_y", 0.0},
                        {"height_m", 3.0 + s * 0.2}, {"base_mark", mark}});
  }
  return {{"mwMark", mark}, {"mwTypeName", "AAC 100"}, {"mwGeometrySource", "interactive_sketch"}, {"mwHeight", 3.0},
          {"mwThickness", 0.1}, {"mwSketchSegments", segments},
          {"mwSketchOpenings", Json::array({{{"segment_index", 1}, {"width_m", 0.9}, {"height_m", 2.1}}})},
          {"mwSketchPracticalColumns", Json::array({{{"segment_index", 1}}})}};
}

Json opening(const std::string& category, const std::string& mark, double width) {
  return {{"opMark", "OP"}, {"opType", "Door"}, {"opHostCategory", category}, {"opHostMark", mark},
          {"opWidth", width}, {"opHeight", 2.1}, {"opDeductWall", true}, {"opDeductPaint", true}};
}

Json ceiling(const std::string& mark, double length) {
  return {{"ceilMark", mark}, {"ceilType", "Gypsum Board"}, {"ceilLength", length}, {"ceilWidth", 4.0},
          {"ceilWaste", 5}};
}

Json paint(const std::string& source, const std::string& mark) {
  return {{"paintHostSource", source}, {"paintHostMark", mark}, {"paintType", "Emulsion"}, {"paintCoats", 2},
          {"paintManualArea", 7.5}, {"paintWaste", 10}};
}

// The reusing calculation, carried from step to step, against a fresh one.
struct Road {
  FakeStore store;
  RecordedArchitectureCalculation kept;

  // Returns how many items the step computed.
  std::size_t step(const std::string& what) {
    RecordedArchitectureCalculation next = recalculate_architecture_items(store.sources(), std::move(kept));
    const ArchitectureCalculation fresh = calculate_architecture_items(store.items());
    // Byte for byte; the first result that differs is the one told.
    if (serialised_results(next.calculation.results) != serialised_results(fresh.results)) {
      std::size_t i = 0;
      while (i < next.calculation.results.size() && i < fresh.results.size() &&
             serialised_results({next.calculation.results[i]}) == serialised_results({fresh.results[i]})) {
        ++i;
      }
      ADD_FAILURE() << what << ": result " << i << " of " << fresh.results.size() << " differs";
    }
    EXPECT_EQ(next.calculation.issues, fresh.issues) << what;
    kept = std::move(next);
    return kept.computed_count;
  }
};

bool has_issue_of(const RecordedArchitectureCalculation& calculation, const std::string& start) {
  return std::any_of(calculation.calculation.issues.begin(), calculation.calculation.issues.end(),
                     [&](const std::string& issue) { return issue.rfind(start, 0) == 0; });
}

TEST(CalculationRoadReuse, EachEditGivesWhatAFreshCalculationGivesAndComputesOnlyWhatItTouched) {
  Road road;
  FakeStore& s = road.store;
  const long long op1 = s.add("opening", opening("masonry_wall", "MW-1", 0.9));
  const long long op2 = s.add("opening", opening("masonry_wall", "MW-2", 1.2));
  s.add("opening", opening("ceiling", "CL-1", 0.6));
  const long long bad_opening = s.add("opening", opening("masonry_wall", "MW-3", 1e12));  // fails
  const long long mw1 = s.add("masonry_wall", manual_wall("MW-1", 5.0));
  const long long mw2 = s.add("masonry_wall", manual_wall("MW-2", 6.0));
  const long long mw3 = s.add("masonry_wall", sketched_wall("MW-3"));
  const long long cl1 = s.add("ceiling", ceiling("CL-1", 5.0));
  s.add("ceiling", ceiling("CL-2", 3.0));
  s.add("paint", paint("masonry_wall", "MW-1"));
  const long long paint_mw2 = s.add("paint", paint("Masonry_Wall ", " MW-2"));
  s.add("paint", paint("ceiling", "CL-1"));
  s.add("paint", paint("masonry_wall", "MW-5"));  // no such wall yet: its manual area
  s.add("paint", paint("wall_finish", "MW-1"));
  s.add("wall_finish", Json::object());
  s.add("floor_finish", Json::object());
  const long long beam = s.add("beam", Json::object());
  const long long mw2_later = s.add("masonry_wall", manual_wall("MW-2", 8.0));  // the later of one mark hosts

  // The first calculation has nothing to reuse.
  EXPECT_EQ(road.step("first"), 15u);
  ASSERT_TRUE(has_issue_of(road.kept, "opening [ID 4]: "));
  ASSERT_TRUE(has_issue_of(road.kept, "beam [ID 17]: tipe elemen tidak dikenali"));
  // Unchanged, only the failed opening is tried again.
  EXPECT_EQ(road.step("nothing changed"), 1u);

  struct Edit {
    std::string what;
    std::function<void()> apply;
    std::size_t computed;  // besides the failed items, which are always tried again
  };
  long long added_paint = 0;
  long long failing_wall = 0;
  const Edit edits[] = {
      {"a wall's payload", [&] { s.edit(mw1, [](Json& d) { d["mwLength"] = 5.5; }); }, 2},  // + its paint
      {"a wall's mark, away from its opening and paint and onto a paint's",
       [&] { s.edit(mw1, [](Json& d) { d["mwMark"] = "MW-5"; }); }, 3},
      {"an opening moved to another wall",
       [&] { s.edit(op2, [](Json& d) { d["opHostMark"] = "MW-3"; }); }, 5},  // op, MW-2 twice, MW-3, paint MW-2
      // No wall is MW-1 any more; the paint that names it finds no host but is computed again.
      {"an opening deleted", [&] { s.remove(op1); }, 1},
      {"an opening added before the others, on the host of a paint",
       [&] { s.add("opening", opening("masonry_wall", "MW-5", 0.7), 0); }, 3},  // op, wall MW-5, its paint
      {"a paint added on a ceiling", [&] { added_paint = s.add("paint", paint("ceiling", "CL-2")); }, 1},
      {"a ceiling changed", [&] { s.edit(cl1, [](Json& d) { d["ceilLength"] = 6.0; }); }, 2},  // + its paint
      {"a known type made unknown", [&] { s.edit(cl1, [](Json&) {}, "stairs"); }, 1},          // its paint
      {"an unknown type made known", [&] { s.edit(beam, [](Json& d) { d = ceiling("CL-1", 2.0); }, "ceiling"); },
       2},
      {"a host wall that fails",
       [&] {
         failing_wall = mw2;
         s.edit(mw2, [](Json& d) { d = sketched_wall("MW-2"); d["mwSketchPracticalBeams"] = Json::array({"beam"}); });
       },
       0},  // the later MW-2 stays the host
      {"the host wall of a paint deleted", [&] { s.remove(mw2_later); }, 1},  // the paint on MW-2
      {"the failing opening mended", [&] { s.edit(bad_opening, [](Json& d) { d["opWidth"] = 0.8; }); }, 2},  // + MW-3
      {"a paint's host changed", [&] { s.edit(paint_mw2, [](Json& d) { d["paintHostSource"] = "ceiling"; }); }, 1},
      {"a paint deleted", [&] { s.remove(added_paint); }, 0},
      {"a wall deleted", [&] { s.remove(mw3); }, 0},  // its opening was the only thing reading it
  };
  for (const Edit& edit : edits) {
    edit.apply();
    const std::size_t failed = failing_wall != 0 && s.find(failing_wall).element_type == "masonry_wall" ? 1u : 0u;
    const std::size_t failed_opening =
        std::any_of(s.rows().begin(), s.rows().end(), [&](const FakeStore::Row& row) { return row.id == bad_opening; }) &&
                s.find(bad_opening).data["opWidth"] == 1e12
            ? 1u
            : 0u;
    const std::size_t computed = road.step(edit.what);
    // Failed items in this step were computed again too; a mended one counts in its edit.
    EXPECT_EQ(computed, edit.computed + failed + failed_opening) << edit.what;
  }
  ASSERT_TRUE(has_issue_of(road.kept, "masonry_wall [ID " + std::to_string(mw2) + "]: "));
  ASSERT_TRUE(has_issue_of(road.kept, "stairs [ID " + std::to_string(cl1) + "]: tipe elemen tidak dikenali"));

  // A project read afresh (another program wrote the file) is computed whole.
  s.read_again();
  EXPECT_EQ(road.step("read again"), s.rows().size() - 3);  // less the two finishes and the unknown type
}

// A calculation without any paint lists no hosts; a paint added later reads its host as a
// fresh calculation does, and from then on follows each change of that host.
TEST(CalculationRoadReuse, APaintAddedToAProjectWithoutPaintFollowsItsHost) {
  Road road;
  FakeStore& s = road.store;
  const long long wall = s.add("masonry_wall", manual_wall("MW-1", 5.0));
  const long long roof = s.add("ceiling", ceiling("CL-1", 5.0));
  s.add("masonry_wall", sketched_wall("MW-2"));
  EXPECT_EQ(road.step("no paint"), 3u);
  EXPECT_TRUE(road.kept.host_revisions.empty());
  EXPECT_EQ(road.step("no paint, unchanged"), 0u);
  struct Edit {
    std::string what;
    std::function<void()> apply;
    std::size_t computed;
  };
  const Edit edits[] = {
      {"a paint added on a wall", [&] { s.add("paint", paint("masonry_wall", "MW-1")); }, 1},
      {"a paint added on a ceiling", [&] { s.add("paint", paint("ceiling", "CL-1")); }, 1},
      {"its wall changed", [&] { s.edit(wall, [](Json& d) { d["mwLength"] = 7.0; }); }, 2},
      {"its ceiling changed", [&] { s.edit(roof, [](Json& d) { d["ceilLength"] = 6.0; }); }, 2},
      {"nothing changed", [] {}, 0},
      {"the paints deleted", [&] {
         std::erase_if(s.rows(), [](const FakeStore::Row& row) { return row.element_type == "paint"; });
       }, 0},
      {"a paint added again", [&] { s.add("paint", paint("masonry_wall", "MW-1")); }, 1},
  };
  for (const Edit& edit : edits) {
    edit.apply();
    EXPECT_EQ(road.step(edit.what), edit.computed) << edit.what;
  }
  // An id listed twice (no store lists one so) never takes a result, in the same order
  // again or not; every other item does.
  std::vector<ArchitectureItemSource> twice = s.sources();
  twice.push_back(twice.front());
  Json items = s.items();
  items.push_back(items.front());
  RecordedArchitectureCalculation first = recalculate_architecture_items(twice);
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "reversed" : "in order");
    if (reversed) {
      std::reverse(twice.begin(), twice.end());
      Json backwards = Json::array();
      for (auto it = items.rbegin(); it != items.rend(); ++it) backwards.push_back(*it);
      items = backwards;
    }
    RecordedArchitectureCalculation again = recalculate_architecture_items(twice, std::move(first));
    EXPECT_EQ(again.computed_count, 3u) << "the wall listed twice and the paint on it";
    EXPECT_EQ(serialised_results(again.calculation.results),
              serialised_results(calculate_architecture_items(items).results));
    first = std::move(again);
  }
}

// Seeded random edits over a small pool of marks, so that hosts, openings and paints
// keep meeting, leaving and sharing marks.
TEST(CalculationRoadReuse, RandomEditsGiveWhatAFreshCalculationGives) {
  const std::vector<std::string> wall_marks{"MW-1", "MW-2", " MW-1 ", "MW-3"};
  const std::vector<std::string> ceiling_marks{"CL-1", "CL-2"};
  const std::vector<std::string> host_marks{"MW-1", "MW-2", "MW-3", "CL-1", "CL-2", "-", ""};
  // Mostly walls, some ceilings, now and then a category that hosts nothing.
  const std::vector<std::string> categories{"masonry_wall", "masonry_wall", "masonry_wall", " Masonry_Wall",
                                            "ceiling",      "ceiling",      "wall_finish",  "-"};
  const std::vector<std::string> types{"opening", "opening", "opening", "masonry_wall", "masonry_wall",
                                       "masonry_wall", "ceiling", "paint", "paint", "paint",
                                       "wall_finish", "beam", ""};
  std::mt19937 random(20261228);
  const auto pick = [&](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  const auto chance = [&](double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(random) < p; };
  const auto size = [&] { return 0.5 + std::uniform_int_distribution<int>(0, 12)(random) * 0.25; };
  const auto payload_of = [&](const std::string& type) -> Json {
    if (type == "opening") {
      Json d = opening(pick(categories), pick(host_marks), chance(0.05) ? 1e12 : size());
      d["opDeductWall"] = chance(0.8);
      d["opDeductPaint"] = chance(0.5);
      return d;
    }
    if (type == "masonry_wall") {
      Json d = chance(0.5) ? manual_wall(pick(wall_marks), size() * 4) : sketched_wall(pick(wall_marks));
      if (chance(0.05)) d["mwSketchPracticalBeams"] = Json::array({"beam"});
      return d;
    }
    if (type == "ceiling") return ceiling(pick(ceiling_marks), size() * 3);
    if (type == "paint") return paint(pick(categories), pick(host_marks));
    return Json::object();
  };

  Road road;
  FakeStore& s = road.store;
  for (int i = 0; i < 40; ++i) {
    const std::string type = pick(types);
    s.add(type, payload_of(type));
  }
  road.step("first");
  std::size_t reused = 0;
  for (int step = 0; step < 400; ++step) {
    const std::string what = "step " + std::to_string(step);
    const int kind = std::uniform_int_distribution<int>(0, 19)(random);
    std::vector<FakeStore::Row>& rows = s.rows();
    const long long id =
        rows.empty() ? 0 : rows[std::uniform_int_distribution<std::size_t>(0, rows.size() - 1)(random)].id;
    if (kind <= 1 || rows.empty()) {
      const std::string type = pick(types);
      s.add(type, payload_of(type), std::uniform_int_distribution<std::size_t>(0, rows.size())(random));
    } else if (kind <= 3) {
      s.remove(id);
    } else if (kind == 4) {
      const std::string type = pick(types);
      s.edit(id, [&](Json& d) { d = payload_of(type); }, type.empty() ? "-" : type);
    } else if (kind == 5) {
      s.read_again();
    } else if (kind <= 12) {
      // A mark or host moves.
      s.edit(id, [&](Json& d) {
        if (d.contains("mwMark")) d["mwMark"] = pick(wall_marks);
        if (d.contains("ceilMark")) d["ceilMark"] = pick(ceiling_marks);
        for (const char* key : {"opHostMark", "paintHostMark"}) {
          if (d.contains(key)) d[key] = pick(host_marks);
        }
        for (const char* key : {"opHostCategory", "paintHostSource"}) {
          if (d.contains(key) && chance(0.3)) d[key] = pick(categories);
        }
      });
    } else if (kind <= 18) {
      // A size changes.
      s.edit(id, [&](Json& d) {
        for (const char* key : {"mwLength", "mwHeight", "ceilLength", "opWidth", "paintManualArea"}) {
          if (d.contains(key)) d[key] = size();
        }
      });
    }  // else nothing changed
    std::size_t computable = 0;
    for (const FakeStore::Row& row : rows) {
      computable += row.element_type == "opening" || row.element_type == "masonry_wall" ||
                    row.element_type == "ceiling" || row.element_type == "paint";
    }
    reused += computable - road.step(what);
    if (::testing::Test::HasFailure()) break;
  }
  // The run is worth as much as the reuse it exercised.
  EXPECT_GT(reused, 400u * 20u) << reused;
}

}  // namespace
}  // namespace kalvoro::architecture

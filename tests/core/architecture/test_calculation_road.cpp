/*
 * Runs a list of item maps through the calculation and checks the results and issue texts that
 * come back. The work goes in passes, openings and ceilings before masonry walls and paint last,
 * because walls deduct their openings and paint reads the net area of its host; the results still
 * come back in the order of the input. Calculators can be handed in, so several tests use small
 * probes that reveal what each pass received, while others run the default set. A calculation that
 * throws becomes an issue of its own item and leaves the rest standing.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/architecture/architecture_values.h"
#include "core/architecture/calculation_road.h"

namespace kalvoro::architecture {
namespace {

// Tests that need a missing id or type, an id that is no integer, or data that is no map spell the
// item out instead.
Json item(long long id, const std::string& type, Json data = Json::object()) {
  return {{"id", id}, {"element_type", type}, {"data", std::move(data)}};
}

// A payload key "fail" makes the calculation throw with its text.
void fail_when_asked(const Json& payload) {
  // The value must be text; any other kind makes get() throw an error of its own, and the issue
  // would carry that message.
  if (payload.contains("fail")) throw std::runtime_error(payload["fail"].get<std::string>());
}

// Small stand-ins that show what each pass was handed: a wall's net area is its "area"
// less the openings that name it, paint takes its host's net area (-1 without a host).
ArchitectureCalculators probe_calculators() {
  // Each probe starts from the common header, which supplies the type and the mark, and then sets
  // only the figure that its test looks at.
  ArchitectureCalculators calculators;
  calculators.opening = [](const Json& payload) {
    fail_when_asked(payload);
    ArchitectureItemResult result = architecture_result_header("opening", payload);
    result.area_net = _safe_float(_payload_value(payload, "area"));
    return result;
  };
  calculators.ceiling = [](const Json& payload) {
    fail_when_asked(payload);
    ArchitectureItemResult result = architecture_result_header("ceiling", payload);
    result.area_net = _safe_float(_payload_value(payload, "area"));
    return result;
  };
  calculators.masonry_wall = [](const Json& payload, const OpeningLookup& openings) {
    fail_when_asked(payload);
    ArchitectureItemResult result = architecture_result_header("masonry_wall", payload);
    result.area_net = _safe_float(_payload_value(payload, "area"));
    // Openings are grouped under the category and mark of their host. The groups hold pointers to
    // results of the opening pass, so those must be finished, and must stay where they are, while
    // walls are calculated.
    auto linked = openings.find({"masonry_wall", result.mark});
    if (linked != openings.end()) {
      for (const ArchitectureItemResult* opening : linked->second) result.area_net -= opening->area_net;
    }
    return result;
  };
  calculators.paint = [](const Json& payload, const HostMaps& hosts, const OpeningLookup&) {
    fail_when_asked(payload);
    ArchitectureItemResult result = architecture_result_header("paint", payload);
    // Paint without a source counts as standing on a wall finish. Those are never among the hosts,
    // so it ends at -1.
    const std::string source = _safe_text(_payload_value(payload, "paintHostSource"), "wall_finish");
    const std::string mark = _safe_text(_payload_value(payload, "paintHostMark"), "");
    // Set before the search, so that it stays when either the category or the mark is missing.
    // Zero would not do, as a host may have a net area of zero.
    result.primary_qty = -1.0;
    auto category = hosts.find(source);
    if (category != hosts.end()) {
      // The second key repeats the category next to the mark, and the mark must match exactly.
      auto host = category->second.find({source, mark});
      if (host != category->second.end()) result.primary_qty = host->second->area_net;
    }
    return result;
  };
  return calculators;
}

// Null, an empty list, a map, text and a number all count as no items: nothing is thrown and no
// issue is raised.
TEST(CalculationRoad, NoItemsGiveNoResultsAndNoIssues) {
  for (const Json& items : {Json(), Json::array(), Json::object(), Json("items"), Json(3)}) {
    ArchitectureCalculation calculation = calculate_architecture_items(items);
    EXPECT_TRUE(calculation.results.empty()) << items.dump();
    EXPECT_TRUE(calculation.issues.empty()) << items.dump();
  }
}

TEST(CalculationRoad, UnknownTypeIsReportedWithItsId) {
  struct Case {
    Json id;
    std::string issue;
  };
  // A number is cut toward zero, so 7.9 reads as 7, but text has to be a whole number, so "7.5"
  // falls to 0, as a missing id does. The type appears trimmed and in lower case, as it was
  // compared.
  const Case cases[] = {
      {Json(7), "beam [ID 7]: tipe elemen tidak dikenali"},
      {Json("7"), "beam [ID 7]: tipe elemen tidak dikenali"},
      {Json(7.9), "beam [ID 7]: tipe elemen tidak dikenali"},
      {Json("7.5"), "beam [ID 0]: tipe elemen tidak dikenali"},
      {Json(), "beam [ID 0]: tipe elemen tidak dikenali"},
  };
  for (const auto& c : cases) {
    const Json items = Json::array({{{"id", c.id}, {"element_type", " Beam "}, {"data", Json::object()}}});
    ArchitectureCalculation calculation = calculate_architecture_items(items);
    EXPECT_TRUE(calculation.results.empty());
    EXPECT_EQ(calculation.issues, std::vector<std::string>{c.issue}) << c.id.dump();
  }
}

TEST(CalculationRoad, TypesAreTrimmedAndLowerCasedAndFinishesPassSilently) {
  // Of these seven entries only the first and the last give a result. The finishes are known types
  // that are not calculated here, so they must not be reported as unknown; a missing or blank type
  // and an entry that is no map are passed over in the same way.
  const Json items = Json::array({
      item(1, " Masonry_Wall ", {{"mwMark", "MW-01"}}),
      item(2, "wall_finish"),
      item(3, "floor_finish"),
      {{"id", 4}, {"data", {{"mwMark", "MW-02"}}}},  // no type
      item(5, "  "),
      Json(42),  // not an item at all
      item(6, "PAINT"),
  });
  ArchitectureCalculation calculation = calculate_architecture_items(items);
  EXPECT_TRUE(calculation.issues.empty());
  ASSERT_EQ(calculation.results.size(), 2u);
  EXPECT_EQ(calculation.results[0].element_type, "masonry_wall");
  EXPECT_EQ(calculation.results[0].mark, "MW-01");
  EXPECT_EQ(calculation.results[1].element_type, "paint");
}

TEST(CalculationRoad, KnownTypesGiveTheirRecordsInInputOrderWithPayloadCopies) {
  const Json items = Json::array({
      item(10, "paint", {{"paintType", "Emulsion"}, {"paintHostSource", "masonry_wall"}}),
      item(11, "masonry_wall", {{"mwTypeName", "Clay Brick 120 + Plaster 2 Side"}, {"mwQty", 2}}),
      item(12, "opening", {{"opType", "Window"}, {"opHostCategory", "masonry_wall"}}),
      item(13, "ceiling", {{"ceilMark", " CL-01 "}}),
      {{"id", 14}, {"element_type", "masonry_wall"}, {"data", Json::array({1, 2})}},
  });
  const Json before = items;
  ArchitectureCalculation calculation = calculate_architecture_items(items);
  EXPECT_EQ(items, before);  // the items are never changed
  EXPECT_TRUE(calculation.issues.empty());
  ASSERT_EQ(calculation.results.size(), 5u);
  // The titles follow the input order although openings are calculated first. The last two come
  // from items without a type name and show the defaults.
  const std::vector<std::string> titles{"Paint / Emulsion", "Masonry Wall & Wall Finish / Clay Brick 120",
                                        "Opening / Window", "Ceiling / Gypsum Board Ceiling",
                                        "Masonry Wall & Wall Finish / AAC 100"};
  // None of the payloads gives a size, so the quantities are zero while titles and marks are still
  // worked out.
  for (size_t i = 0; i < titles.size(); ++i) {
    EXPECT_EQ(calculation.results[i].title, titles[i]);
    EXPECT_EQ(calculation.results[i].primary_qty, 0.0);
  }
  EXPECT_EQ(calculation.results[1].qty, 2);
  // The payload's keys travel into the result; the wall stores its resolved type name.
  EXPECT_EQ(calculation.results[1].data()["mwQty"], 2);
  // The wall's stored name loses its plaster suffix, so its data differs from the payload. That is
  // why only paint and opening are compared with their payloads as a whole below.
  EXPECT_EQ(calculation.results[1].data()["mwTypeName"], "Clay Brick 120");
  EXPECT_EQ(calculation.results[0].data(), items[0]["data"]);
  EXPECT_EQ(calculation.results[2].data(), items[2]["data"]);
  EXPECT_EQ(calculation.results[3].mark, "CL-01");
  // A payload that is not a map counts as empty.
  EXPECT_EQ(calculation.results[4].mark, "MW");
  EXPECT_EQ(calculation.results[4].area_net, 0.0);
  EXPECT_EQ(calculation.results[4].data()["mwTypeName"], "AAC 100");
}

TEST(CalculationRoad, PassesFollowDependenceNotListOrder) {
  // The paint comes before its wall, and the wall before its opening. The wall is 12 - 2 = 10, and
  // the paint reads 10 only if openings are done before walls and walls before paint; in list
  // order it would find no host and show -1.
  const Json items = Json::array({
      item(1, "paint", {{"paintHostSource", "masonry_wall"}, {"paintHostMark", "MW-01"}}),
      item(2, "masonry_wall", {{"mwMark", "MW-01"}, {"area", 12.0}}),
      item(3, "opening", {{"opHostCategory", "masonry_wall"}, {"opHostMark", "MW-01"}, {"area", 2.0}}),
      item(4, "paint", {{"paintHostSource", "ceiling"}, {"paintHostMark", "CL-01"}}),
      item(5, "ceiling", {{"ceilMark", "CL-01"}, {"area", 20.0}}),
      item(6, "paint", {{"paintHostSource", "wall_finish"}, {"paintHostMark", "MW-01"}}),
      item(7, "paint", {{"paintHostSource", "masonry_wall"}, {"paintHostMark", "mw-01"}}),
  });
  ArchitectureCalculation calculation = calculate_architecture_items(items, probe_calculators());
  EXPECT_TRUE(calculation.issues.empty());
  ASSERT_EQ(calculation.results.size(), 7u);
  EXPECT_EQ(calculation.results[0].primary_qty, 10.0);  // the wall, after its later-listed opening
  EXPECT_EQ(calculation.results[1].area_net, 10.0);
  EXPECT_EQ(calculation.results[3].primary_qty, 20.0);  // the later-listed ceiling
  EXPECT_EQ(calculation.results[5].primary_qty, -1.0);  // wall finishes are no hosts
  EXPECT_EQ(calculation.results[6].primary_qty, -1.0);  // marks match letter case exactly
}

TEST(CalculationRoad, OfTwoHostsWithOneMarkTheLaterWins) {
  // The second ceiling's mark has a leading space and is trimmed to the same CL-01, so its 30
  // replaces the 20 for the paint. Only the lookup is shared: all six items keep their own
  // results.
  const Json items = Json::array({
      item(1, "paint", {{"paintHostSource", "ceiling"}, {"paintHostMark", "CL-01"}}),
      item(2, "ceiling", {{"ceilMark", "CL-01"}, {"area", 20.0}}),
      item(3, "ceiling", {{"ceilMark", " CL-01"}, {"area", 30.0}}),
      item(4, "masonry_wall", {{"mwMark", "MW-01"}, {"area", 5.0}}),
      item(5, "masonry_wall", {{"mwMark", "MW-01"}, {"area", 6.0}}),
      item(6, "paint", {{"paintHostSource", "masonry_wall"}, {"paintHostMark", "MW-01"}}),
  });
  ArchitectureCalculation calculation = calculate_architecture_items(items, probe_calculators());
  ASSERT_EQ(calculation.results.size(), 6u);
  EXPECT_EQ(calculation.results[0].primary_qty, 30.0);
  EXPECT_EQ(calculation.results[5].primary_qty, 6.0);
}

TEST(CalculationRoad, FailedCalculationIsReportedAloneAndLeavesNoHost) {
  // The failed wall never becomes a host, so the paint that names it shows -1 and raises no issue
  // itself. No empty place is kept for the wall either: the three remaining results move up and
  // keep their order.
  const Json items = Json::array({
      item(1, "paint", {{"paintHostSource", "masonry_wall"}, {"paintHostMark", "MW-01"}}),
      item(2, "masonry_wall", {{"mwMark", "MW-01"}, {"area", 12.0}, {"fail", "baris sketch bukan map"}}),
      item(3, "opening", {{"area", 1.0}}),
      item(4, "masonry_wall", {{"mwMark", "MW-02"}, {"area", 8.0}}),
  });
  ArchitectureCalculation calculation = calculate_architecture_items(items, probe_calculators());
  EXPECT_EQ(calculation.issues, std::vector<std::string>{"masonry_wall [ID 2]: baris sketch bukan map"});
  ASSERT_EQ(calculation.results.size(), 3u);
  EXPECT_EQ(calculation.results[0].element_type, "paint");
  EXPECT_EQ(calculation.results[0].primary_qty, -1.0);
  EXPECT_EQ(calculation.results[1].element_type, "opening");
  EXPECT_EQ(calculation.results[2].mark, "MW-02");
}

TEST(CalculationRoad, IssuesComePassByPassThenUnknownTypesEachOnce) {
  // The list order is mixed on purpose: the issues must follow the passes, with ids 3, 4, 2, 1,
  // and the beam comes near the end although it is listed first. The repeated opening and beam
  // give the same text as their first and are reported once.
  const Json items = Json::array({
      item(9, "beam"),
      item(1, "paint", {{"fail", "p"}}),
      item(2, "masonry_wall", {{"fail", "w"}}),
      item(3, "opening", {{"fail", "o"}}),
      item(4, "ceiling", {{"fail", "c"}}),
      item(3, "opening", {{"fail", "o"}}),  // same type, id and message
      item(9, "beam"),
      item(5, "stairs"),
  });
  ArchitectureCalculation calculation = calculate_architecture_items(items, probe_calculators());
  EXPECT_TRUE(calculation.results.empty());
  EXPECT_EQ(calculation.issues, (std::vector<std::string>{
                                    "opening [ID 3]: o",
                                    "ceiling [ID 4]: c",
                                    "masonry_wall [ID 2]: w",
                                    "paint [ID 1]: p",
                                    "beam [ID 9]: tipe elemen tidak dikenali",
                                    "stairs [ID 5]: tipe elemen tidak dikenali",
                                }));
}

// Results have to be tied to their items by place in the list. Tied by id, both openings would
// share the same missing id and one would take the other's result.
TEST(CalculationRoad, ItemsSharingAnIdKeepTheirOwnResults) {
  // A preview passes items without ids; each must still show its own result.
  const Json items = Json::array({
      {{"element_type", "opening"}, {"data", {{"opMark", "OP-1"}, {"area", 1.0}}}},
      {{"element_type", "opening"}, {"data", {{"opMark", "OP-2"}, {"area", 2.0}}}},
  });
  ArchitectureCalculation calculation = calculate_architecture_items(items, probe_calculators());
  ASSERT_EQ(calculation.results.size(), 2u);
  EXPECT_EQ(calculation.results[0].mark, "OP-1");
  EXPECT_EQ(calculation.results[1].mark, "OP-2");
}

TEST(CalculationRoad, AFailureOfAnyKindStaysWithItsItem) {
  ArchitectureCalculators calculators;
  // An int is not derived from std::exception, so a handler for that type alone would let it
  // escape and end the whole calculation. Only this calculator is replaced; the opening still gets
  // its result from the default set.
  calculators.ceiling = [](const Json&) -> ArchitectureItemResult { throw 42; };
  const Json items = Json::array({item(8, "ceiling"), item(9, "opening")});
  ArchitectureCalculation calculation = calculate_architecture_items(items, calculators);
  ASSERT_EQ(calculation.issues.size(), 1u);
  // Searching backwards from position 0 tests for a prefix. The text after it is left open, since
  // a thrown int carries no message.
  EXPECT_EQ(calculation.issues[0].rfind("ceiling [ID 8]: ", 0), 0u);
  ASSERT_EQ(calculation.results.size(), 1u);
  EXPECT_EQ(calculation.results[0].element_type, "opening");
}

}  // namespace
}  // namespace kalvoro::architecture

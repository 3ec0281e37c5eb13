// A sketched ceiling with a void through every output: its nett area is the gross less the
// void, the area with waste is what boards are ordered for, and paint on it keeps covering
// the area with waste.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/architecture/architecture_share_text.h"
#include "core/architecture/calc_bank_rows.h"
#include "core/architecture/element_sheets.h"
#include "core/architecture/summary_sheet.h"
#include "output_fixture.h"

namespace kalvoro::architecture {
namespace {
using namespace testing;
using xlsx::CellValue;

// 4 x 3 m with a 0.6 x 0.6 m void, 5 % waste, and a paint of one coat on it.
Json ceiling_and_its_paint() {
  const Json boundary = Json::array({{{"direction", "right"}, {"length_m", 4}}, {{"direction", "up"}, {"length_m", 3}},
                                     {{"direction", "left"}, {"length_m", 4}}, {{"direction", "down"}, {"length_m", 3}}});
  return Json::array({
      road_item(1, "ceiling",
                {{"ceilMark", "CL-01"}, {"ceilFloor", "Lantai 1"}, {"ceilSketchSegments", boundary},
                 {"ceilSketchVoids", Json::array({{{"width_m", 0.6}, {"length_m", 0.6}}})}, {"ceilWaste", 5}}),
      road_item(2, "paint",
                {{"paintMark", "PT-01"}, {"paintHostSource", "ceiling"}, {"paintHostMark", "CL-01"},
                 {"paintCoverage", 10}}),
  });
}

const CellValue& value_of(const std::vector<SummaryBlockRow>& rows, const std::string& label) {
  for (const SummaryBlockRow& row : rows)
    if (row.label == label) return row.value;
  static const CellValue none;
  return none;
}

TEST(CeilingOutputs, NettIsGrossLessVoidsAndTheWasteIsOrdered) {
  const std::vector<ArchitectureItemResult> items = computed(ceiling_and_its_paint());
  ASSERT_EQ(items.size(), 2u);
  const ArchitectureItemResult& ceiling = items[0];
  // By hand: 12.00 - 0.36 = 11.64 m2 nett; 11.64 x 1.05 = 12.222 m2 to order.
  EXPECT_NEAR(ceiling.area_gross, 12.0, 1e-9);
  EXPECT_NEAR(ceiling.area_net, 11.64, 1e-9);
  EXPECT_NEAR(ceiling.primary_qty, 11.64, 1e-9);
  EXPECT_NEAR(ceiling.data()["ceilComputedOrderAreaM2"].get<double>(), 12.222, 1e-9);
  EXPECT_EQ(ceiling.data()["ceilComputedBoardSheets"], 5);  // 12.222 / 2.88, up

  EXPECT_EQ(build_architecture_calc_bank_rows("ceiling", items)[0][2], "11.64");

  const std::vector<SheetRow> rows = _ceiling_rows(_sheet_rows_for_items(items, "ceiling"));
  const std::vector<std::string>& headers = ceiling_sheet_spec().headers;
  const auto column = [&](const std::string& header) {
    return rows[0][static_cast<size_t>(std::find(headers.begin(), headers.end(), header) - headers.begin())];
  };
  EXPECT_EQ(column("Area Gross (m2)"), CellValue(12.0));
  EXPECT_EQ(column("Area Net (m2)"), CellValue(11.64));
  EXPECT_EQ(column("Area Order (m2)"), CellValue(12.22));

  const std::vector<SummaryBlockRow> summary = _ceiling_summary_rows(items);
  EXPECT_EQ(value_of(summary, "Ceiling Nett (m2)"), CellValue(11.64));
  EXPECT_EQ(value_of(summary, "Void Area (m2)"), CellValue(0.36));
  EXPECT_EQ(value_of(summary, "Ceiling Order (m2)"), CellValue(12.22));

  const std::string share = build_architecture_whatsapp_message(Json::object(), items);
  EXPECT_NE(share.find("- Ceiling / Gypsum Board Ceiling | CL-01 | Lantai 1 | 11.64 m2\n"), std::string::npos) << share;
  EXPECT_NE(share.find("- Ceiling / Gypsum Board Ceiling: 1 item | 11.640 m2\n"), std::string::npos) << share;

  // The paint covers what it covered before: the ceiling's area with waste.
  EXPECT_NEAR(items[1].area_gross, 12.222, 1e-9);
  EXPECT_NEAR(items[1].primary_qty, 1.2222, 1e-9);
}

}  // namespace
}  // namespace kalvoro::architecture

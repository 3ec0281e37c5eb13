// The footing payload struct's defaults: what the footing calculation reads for absent keys.
// Its round trip and key order are tested with the other payload structs.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "core/engine/footing_payload.h"

namespace kalvoro::engine {
namespace {

TEST(FootingPayload, TheDefaultsAreTheCalculationsFallbacks) {
  const FootingPayload empty = FootingPayload::from_json(Json::object());
  EXPECT_EQ(empty.mark.text(), "");
  EXPECT_EQ(empty.floor.text(), "-");
  EXPECT_EQ(empty.grid.text(), "-");
  EXPECT_EQ(empty.concrete.text(), "K250");
  EXPECT_EQ(empty.form_type.text(), "plywood");
  EXPECT_EQ(empty.length.number() + empty.width.number() + empty.thick.number() + empty.b0_thick.number(), 0.0);
  const int dias[] = {empty.top_x_dia.count(), empty.top_y_dia.count(), empty.bottom_x_dia.count(),
                      empty.bottom_y_dia.count()};
  EXPECT_EQ(std::vector<int>(std::begin(dias), std::end(dias)), (std::vector<int>{13, 13, 16, 16}));
  for (const KeyValue* spacing :
       {&empty.top_x_spacing, &empty.top_y_spacing, &empty.bottom_x_spacing, &empty.bottom_y_spacing}) {
    EXPECT_EQ(spacing->number(), 150.0) << spacing->key();
  }
}

}  // namespace
}  // namespace kalvoro::engine

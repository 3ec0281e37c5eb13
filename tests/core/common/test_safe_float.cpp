// Every module reads a tolerant real through _safe_float. This table pins what each
// module's reader answers for the odd inputs a stored payload or a typed field may hold,
// so that one shared reader can stand behind all of them without any answer changing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "core/architecture/architecture_values.h"
#include "core/common/convert.h"
#include "core/engine/column_sources.h"
#include "core/engine/export_items.h"
#include "core/geometry/beam_sketch_rows.h"
#include "core/geometry/boundary_chain.h"
#include "core/geometry/column_custom_profile.h"
#include "core/geometry/column_values.h"
#include "core/geometry/grid_sketch.h"
#include "core/geometry/segment_rows.h"
#include "core/roomplan/room_plan_draft.h"

namespace kalvoro {
namespace {

// No row of the table expects -9, so a reader that fell back cannot be mistaken for one that read
// a number.
constexpr double kFallback = -9.0;

// One row of the table. An empty optional means the reader must give back the caller's fallback.
struct OddInput {
  const char* name;
  Json value;
  std::optional<double> general;    // what a reader that counts a boolean as 1/0 reads
  std::optional<double> room_plan;  // the room plan refuses booleans
};

// Text is read without its outer blanks but must be a number to its end: " 2.5 " gives 2.5, "2.5x"
// gives nothing. 1e400 is beyond the largest double, about 1.8e308, and counts as unreadable, like
// inf and nan in either form. The largest unsigned value has no exact double, so both the reader
// and the expected literal round to 2 to the power 64.
std::vector<OddInput> odd_inputs() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  return {
      {"null", Json(nullptr), std::nullopt, std::nullopt},
      {"true", Json(true), 1.0, std::nullopt},
      {"false", Json(false), 0.0, std::nullopt},
      {"empty text", Json(""), std::nullopt, std::nullopt},
      {"blank text", Json("  "), std::nullopt, std::nullopt},
      {"decimal comma", Json("1,5"), std::nullopt, std::nullopt},
      {"decimal point", Json("1.5"), 1.5, 1.5},
      {"blanks around", Json(" 2.5 "), 2.5, 2.5},
      {"plus sign", Json("+3"), 3.0, 3.0},
      {"two signs", Json("+-3"), std::nullopt, std::nullopt},
      {"minus sign", Json("-0.25"), -0.25, -0.25},
      {"exponent", Json("2e3"), 2000.0, 2000.0},
      {"trailing letters", Json("2.5x"), std::nullopt, std::nullopt},
      {"word", Json("abc"), std::nullopt, std::nullopt},
      {"inf text", Json("inf"), std::nullopt, std::nullopt},
      {"nan text", Json("nan"), std::nullopt, std::nullopt},
      {"overflowing text", Json("1e400"), std::nullopt, std::nullopt},
      {"whole number", Json(7), 7.0, 7.0},
      {"negative whole", Json(-7), -7.0, -7.0},
      {"unsigned", Json(18446744073709551615ULL), 18446744073709551615.0, 18446744073709551615.0},
      {"real", Json(2.5), 2.5, 2.5},
      {"nan number", Json(nan), std::nullopt, std::nullopt},
      {"infinite number", Json(inf), std::nullopt, std::nullopt},
      {"list", Json::array({1}), std::nullopt, std::nullopt},
      {"map", Json::object({{"a", 1}}), std::nullopt, std::nullopt},
  };
}

TEST(SafeFloat, EveryModuleReadsTheOddInputsAsBefore) {
  // The table lives until the loop ends, so the pointer taken from each row stays valid.
  for (const OddInput& c : odd_inputs()) {
    SCOPED_TRACE(c.name);
    const double general = c.general.value_or(kFallback);
    // Some readers take a reference, some a pointer and some either. Where both forms exist they
    // must agree.
    const Json* pointer = &c.value;
    // The comparison is exact, with no tolerance. A reader that let nan through would fail as
    // well, since nan equals nothing.
    EXPECT_EQ(export_utils::_safe_float(c.value, kFallback), general);
    EXPECT_EQ(export_utils::_safe_float(pointer, kFallback), general);
    EXPECT_EQ(engine::_safe_float(pointer, kFallback), general);
    EXPECT_EQ(custom_profile::_safe_float(c.value, kFallback), general);
    EXPECT_EQ(column_values::_safe_float(c.value, kFallback), general);
    EXPECT_EQ(column_values::_safe_float(pointer, kFallback), general);
    EXPECT_EQ(geometry::grid_sketch::_safe_float(c.value, kFallback), general);
    EXPECT_EQ(geometry::segment::_safe_float(c.value, kFallback), general);
    // With an empty optional as the fallback the answer is itself optional, so it is compared with
    // the table's column directly: "abc" gives an empty answer here, not -9.
    EXPECT_EQ(geometry::segment::_safe_float(c.value, std::optional<double>()), c.general);
    EXPECT_EQ(geometry::boundary::_safe_float(c.value, kFallback), general);
    EXPECT_EQ(beam_sketch::_safe_float(pointer, kFallback), general);
    EXPECT_EQ(architecture::_safe_float(c.value, kFallback), general);
    // The booleans are where the two columns part: true reads as 1.0 above but gives -9 here.
    EXPECT_EQ(roomplan::_safe_float(c.value, kFallback), c.room_plan.value_or(kFallback));
  }
}

TEST(SafeFloat, AnAbsentValueGivesTheFallback) {
  // A null pointer means there is no value at all, unlike the "null" row of the table, which is a
  // Json value holding null. Only readers that accept a pointer can meet this case.
  const Json* absent = nullptr;
  EXPECT_EQ(export_utils::_safe_float(absent, kFallback), kFallback);
  EXPECT_EQ(engine::_safe_float(absent, kFallback), kFallback);
  EXPECT_EQ(column_values::_safe_float(absent, kFallback), kFallback);
  EXPECT_EQ(beam_sketch::_safe_float(absent, kFallback), kFallback);
}

TEST(SafeFloat, TheDefaultFallbackIsZero) {
  EXPECT_EQ(export_utils::_safe_float(Json("abc")), 0.0);
  EXPECT_EQ(geometry::segment::_safe_float(Json("abc")), 0.0);
  EXPECT_EQ(architecture::_safe_float(Json("abc")), 0.0);
  // A boolean serves as the unreadable input here because the room plan refuses it. The other
  // readers would answer 1.0.
  EXPECT_EQ(roomplan::_safe_float(Json(true)), 0.0);
}

}  // namespace
}  // namespace kalvoro

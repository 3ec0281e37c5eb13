// The blocking stack checks of both column shapes: one case per message, the order of the
// checks, and the prefix.
#include <gtest/gtest.h>

#include "ui/forms/column_form_validation.h"

namespace kalvoro::ui {
namespace {

Json rect(const char* from, const char* to, Json changes = Json::object()) {
  Json segment = {{"from_level", from},      {"to_level", to},          {"height", 3.0},         {"width", 0.4},
                  {"depth", 0.4},            {"main_bar", 8},           {"main_dia", 16},        {"support_tie_dia", 10},
                  {"support_tie_space", 100}, {"mid_tie_dia", 10},       {"mid_tie_space", 150},  {"hook_dia", 10},
                  {"hook_count_x", 0},       {"hook_count_y", 0},       {"hook_support_space", 100},
                  {"hook_mid_space", 150}};
  segment.update(changes);
  return segment;
}

Json round(const char* from, const char* to, Json changes = Json::object()) {
  Json segment = {{"from_level", from}, {"to_level", to},   {"height", 3.0},       {"diameter", 0.5},
                  {"main_bar", 10},     {"main_dia", 16},   {"spiral_dia", 10},    {"pitch", 150},
                  {"hook_dia", 10},     {"hook_count_x", 0}, {"hook_count_y", 0},  {"hook_support_space", 100},
                  {"hook_mid_space", 150}};
  segment.update(changes);
  return segment;
}

TEST(ColumnFormValidation, RectangularChecksInOrder) {
  const std::string p = "C-01-1 - ";
  const struct {
    Json segments;
    const char* fault;  // nullptr: passes
  } cases[] = {
      {Json::array(), "C-01-1 - Schedule vertikal kolom belum diisi."},
      {Json::array({rect("GF", " ")}), "C-01-1 - Baris 1: From/To level wajib diisi."},
      {Json::array({rect("GF", "LT1", {{"depth", 0}})}), "C-01-1 - Baris 1: tinggi, lebar, dan panjang kolom harus > 0."},
      {Json::array({rect("GF", "LT1", {{"main_bar", 3}})}), "C-01-1 - Baris 1: jumlah tulangan utama minimal 4 batang."},
      {Json::array({rect("GF", "LT1", {{"mid_tie_dia", -1}})}), "C-01-1 - Baris 1: diameter utama/begel tidak valid."},
      {Json::array({rect("GF", "LT1", {{"mid_tie_space", 0}})}), "C-01-1 - Baris 1: spacing begel harus > 0."},
      {Json::array({rect("GF", "LT1", {{"support_tie_space", 150}, {"mid_tie_space", 100}})}),
       "C-01-1 - Baris 1: spacing stirrup tumpuan harus <= spacing stirrup lapangan."},
      {Json::array({rect("GF", "LT1", {{"support_tie_space", 150}})}), nullptr},
      {Json::array({rect("GF", "LT1", {{"hook_count_y", -1}})}), "C-01-1 - Baris 1: jumlah kait tidak boleh negatif."},
      {Json::array({rect("GF", "LT1", {{"hook_count_x", 2}, {"hook_dia", -1}})}),
       "C-01-1 - Baris 1: diameter kait harus diisi jika jumlah kait dipakai."},
      {Json::array({rect("GF", "LT1", {{"hook_count_x", 2}, {"hook_mid_space", 0}})}),
       "C-01-1 - Baris 1: jarak kait tumpuan dan lapangan harus > 0."},
      {Json::array({rect("GF", "LT1", {{"hook_dia", 0}, {"hook_support_space", 0}})}), nullptr},
      {Json::array({rect("GF", "LT1"), rect(" lt1 ", "LT2")}), nullptr},
      {Json::array({rect("GF", "LT1"), rect("LT2", "LT3")}),
       "C-01-1 - Baris 1 dan 2: To level harus tersambung dengan From level berikutnya."},
      {Json::array({rect("GF", "LT1"), rect("LT1", "LT2", {{"main_bar", 12}})}),
       "C-01-1 - Baris 2: kenaikan jumlah batang ke atas belum didukung di mode stack. Gunakan jumlah batang yang "
       "tetap atau berkurang."},
      {Json::array({rect("GF", "LT1", {{"main_bar", 12}}), rect("LT1", "LT2")}), nullptr},
      // Only the first fault of the first segment is told.
      {Json::array({rect("GF", "LT1", {{"main_bar", 2}, {"height", 0}}), rect("", "LT2"), rect("X", "")}),
       "C-01-1 - Baris 1: tinggi, lebar, dan panjang kolom harus > 0."},
  };
  for (const auto& c : cases) {
    const auto fault = column_form::column_segments_fault(c.segments, p);
    if (c.fault) {
      ASSERT_TRUE(fault.has_value()) << c.fault;
      EXPECT_EQ(*fault, c.fault);
    } else {
      EXPECT_FALSE(fault.has_value()) << *fault;
    }
  }
  EXPECT_EQ(column_form::fault_prefix("  C-01-1 "), "C-01-1 - ");
  EXPECT_EQ(column_form::fault_prefix(" "), "");
}

TEST(ColumnFormValidation, RoundChecksInOrder) {
  const struct {
    Json segments;
    const char* fault;
  } cases[] = {
      {Json::array(), "Schedule vertikal kolom bulat belum diisi."},
      {Json::array({round("", "LT1")}), "Baris 1: From/To level wajib diisi."},
      {Json::array({round("GF", "LT1", {{"diameter", 0}})}), "Baris 1: tinggi dan diameter kolom harus > 0."},
      {Json::array({round("GF", "LT1", {{"main_bar", 5}})}), "Baris 1: jumlah tulangan utama minimal 6 batang."},
      {Json::array({round("GF", "LT1", {{"main_dia", -1}})}), "Baris 1: diameter utama/spiral dan pitch harus valid."},
      {Json::array({round("GF", "LT1", {{"pitch", 201}})}), "Baris 1: pitch spiral maksimum 200 mm."},
      {Json::array({round("GF", "LT1", {{"hook_count_x", -2}})}), "Baris 1: qty kait X/Y tidak boleh negatif."},
      {Json::array({round("GF", "LT1", {{"hook_count_y", 1}, {"hook_dia", 0}})}),
       "Baris 1: diameter kait harus diisi jika qty kait > 0."},
      {Json::array({round("GF", "LT1", {{"hook_count_y", 1}, {"hook_support_space", 0}})}),
       "Baris 1: jarak kait support/mid harus > 0."},
      {Json::array({round("GF", "LT1"), round("LT1", "LT2", {{"pitch", 125}})}),
       "Baris 2: variasi spiral antar segmen belum dibuka pada fase awal round stack. Gunakan diameter spiral dan "
       "pitch yang sama untuk seluruh segmen."},
      {Json::array({round("GF", "LT1"), round("LT2", "LT3")}),
       "Baris 1 dan 2: To level harus tersambung dengan From level berikutnya."},
      {Json::array({round("GF", "LT1"), round("lt1", "LT2", {{"main_bar", 12}})}),
       "Baris 2: kenaikan jumlah batang ke atas belum didukung di mode stack. Gunakan jumlah batang yang tetap atau "
       "berkurang."},
      {Json::array({round("GF", "LT1", {{"pitch", 200}}), round("LT1", "LT2", {{"pitch", 200}})}), nullptr},
  };
  for (const auto& c : cases) {
    const auto fault = column_form::round_column_segments_fault(c.segments);
    if (c.fault) {
      ASSERT_TRUE(fault.has_value()) << c.fault;
      EXPECT_EQ(*fault, c.fault);
    } else {
      EXPECT_FALSE(fault.has_value()) << *fault;
    }
  }
}

}  // namespace
}  // namespace kalvoro::ui

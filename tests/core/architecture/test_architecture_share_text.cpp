/*
 * Fixes the WhatsApp summary that build_architecture_whatsapp_message makes from a project map and
 * calculated items. Items pass through computed() from the output fixture first, so the expected
 * figures rest on that calculation too. The first test compares a whole message, the second cuts
 * messages into lines and checks them by index, and the last expects an error for an empty item
 * list. A line added near the top of the message therefore shifts the indices used in the second
 * test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/architecture/architecture_share_text.h"
#include "core/common/errors.h"
#include "output_fixture.h"

namespace kalvoro::architecture {
namespace {
using namespace testing;

TEST(ArchitectureShareText, TextOfTheSampleProject) {
  const Json project{{"name", "Rumah A"}, {"location", " Bandung "}, {"date", "2026-12-01"}};
  // The same sum appears at two precisions: the walls of 1.31 and 4.50 in the details make 5.81 in
  // the summary and 5.812 in the totals per element. The spaces around Bandung are trimmed.
  EXPECT_EQ(build_architecture_whatsapp_message(project, computed(sample_project_items())),
            "*DRAVIK ESTIMATOR*\n"
            "Ringkasan Output Architecture\n"
            "\n"
            "*DATA PROYEK*\n"
            "- Nama: Rumah A\n"
            "- Lokasi: Bandung\n"
            "- Tanggal: 2026-12-01\n"
            "\n"
            "*RINGKASAN*\n"
            "- Total item: 5\n"
            "- Total opening area: 3.78 m2\n"
            "- Masonry Wall & Wall Finish nett: 5.81 m2\n"
            "- Masonry volume: 0.581 m3\n"
            "\n"
            "*TOTAL PER ELEMEN*\n"
            "- Ceiling / Gypsum Board Ceiling: 1 item | 20.000 m2\n"
            "- Masonry Wall & Wall Finish / AAC 100: 2 item | 5.812 m2\n"
            "- Opening / Door: 1 item | 3.780 m2\n"
            "- Paint / Emulsion: 1 item | 12.500 liter\n"
            "\n"
            "*DETAIL ITEM*\n"
            "- Ceiling / Gypsum Board Ceiling | CL-01 | Lantai 1 | 20.00 m2\n"
            "- Masonry Wall & Wall Finish / AAC 100 | MW-01 | Lantai 1 | 1.31 m2\n"
            "- Masonry Wall & Wall Finish / AAC 100 | MW-02 | Lantai 2 | 4.50 m2\n"
            "- Opening / Door | D-01 | Lantai 1 | 3.78 m2\n"
            "- Paint / Emulsion | PT-01 | Lantai 1 | 12.50 liter | Nett 80.00 m2\n"
            "\n"
            "_Catatan: output architecture mengikuti item yang sudah tersimpan di project._");
}

// Splits at each newline and keeps empty lines, so an index is the zero-based line of the message.
// A text that ends in a newline gives a last empty piece, which the lines.back() check relies on.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  while (true) {
    auto end = text.find('\n', start);
    // On the last line end is npos; end - start is then still larger than what is left, and substr
    // stops at the end of the text.
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

TEST(ArchitectureShareText, EdgeCases) {
  const std::vector<ArchitectureItemResult> openings =
      computed(Json::array({road_item(1, "opening", {{"opWidth", 1}, {"opHeight", 2}})}));
  for (const Json& project : {Json(), Json::object(), Json{{"name", ""}, {"location", "  "}, {"date", nullptr}}}) {
    const std::vector<std::string> lines = lines_of(build_architecture_whatsapp_message(project, openings));
    EXPECT_EQ(lines[4], "- Nama: -");
    EXPECT_EQ(lines[5], "- Lokasi: -");
    EXPECT_EQ(lines[6], "- Tanggal: -");
    EXPECT_EQ(lines[11], "- Masonry Wall & Wall Finish nett: 0.00 m2");
    EXPECT_EQ(lines[12], "- Masonry volume: 0.000 m3");
    EXPECT_NE(lines.back(), "");
  }

  // Titles in the order of their text; under one title floor "10" before "2".
  const std::vector<ArchitectureItemResult> walls = computed(Json::array({
      road_item(1, "masonry_wall", block_wall("B", "2", 2.0)),
      road_item(2, "masonry_wall", block_wall("A", "10", 1.0)),
      road_item(3, "masonry_wall", [] {
        Json clay = block_wall("C", "1", 1.0);
        clay["mwTypeName"] = "Clay Brick 120";
        return clay;
      }()),
  }));
  const std::vector<std::string> lines = lines_of(build_architecture_whatsapp_message({}, walls));
  // Two groups fill 15 and 16, a blank line and the heading follow, so the details start at 19.
  EXPECT_EQ(lines[15], "- Masonry Wall & Wall Finish / AAC 100: 2 item | 3.000 m2");
  EXPECT_EQ(lines[16], "- Masonry Wall & Wall Finish / Clay Brick 120: 1 item | 1.000 m2");
  EXPECT_EQ(lines[19], "- Masonry Wall & Wall Finish / AAC 100 | A | 10 | 1.00 m2");
  EXPECT_EQ(lines[20], "- Masonry Wall & Wall Finish / AAC 100 | B | 2 | 2.00 m2");
  EXPECT_EQ(lines[21], "- Masonry Wall & Wall Finish / Clay Brick 120 | C | 1 | 1.00 m2");
}

TEST(ArchitectureShareText, NoItemsIsAClearError) {
  try {
    build_architecture_whatsapp_message({{"name", "X"}}, {});
    // Without this, a call that returns normally would pass the test.
    FAIL() << "no error";
  } catch (const InvalidInputError& error) {
    EXPECT_STREQ(error.what(), "Belum ada item architecture untuk diringkas ke WhatsApp.");
  }
}

}  // namespace
}  // namespace kalvoro::architecture

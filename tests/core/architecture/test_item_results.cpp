/*
 * Checks the result record that carries one calculated architecture item: its header fields, the
 * lookup of openings by host, the summary over many results, and ownership of its data. A value in
 * the data can be deferred, which leaves a placeholder under its key until a read needs it. The
 * later tests show that the value is then made once, in place, and is shared by copies, including
 * copies read on several threads. Helpers build small results, and counting or waiting makers
 * reveal when and how often a value is made.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/architecture/item_results.h"
#include "core/common/errors.h"

namespace kalvoro::architecture {
namespace {

// An element type and payload with the header fields they must give.
struct HeaderCase {
  std::string element_type;
  Json payload;
  std::string title;
  std::string mark;
  std::string floor;
  std::string zone;
  long long qty;
  std::string unit;
};

TEST(ItemResults, HeaderReadsEachTypesKeysAndDefaults) {
  // Text is trimmed, and blank text counts as absent, so a zone of two spaces becomes "-".
  // Quantities are cut to whole numbers and are at least 1: 2.9 gives 2, "2" gives 2, while 0 and
  // -4 give 1. The wall type loses its " + Plaster 2 Side" ending in the title.
  const HeaderCase cases[] = {
      {"opening", Json::object(), "Opening / Custom", "OP", "-", "-", 1, "m2"},
      {"opening",
       {{"opType", " Door "}, {"opMark", " D-1 "}, {"opFloor", "Lt 1"}, {"opZone", "Hall"}, {"opQty", 3}},
       "Opening / Door", "D-1", "Lt 1", "Hall", 3, "m2"},
      {"masonry_wall", Json::object(), "Masonry Wall & Wall Finish / AAC 100", "MW", "-", "-", 1, "m2"},
      {"masonry_wall",
       {{"mwTypeName", "AAC 100 + Plaster 2 Side"}, {"mwMark", "MW-01"}, {"mwQty", "2"}},
       "Masonry Wall & Wall Finish / AAC 100", "MW-01", "-", "-", 2, "m2"},
      {"masonry_wall", {{"mwTypeName", "Partition 75"}, {"mwQty", 0}},
       "Masonry Wall & Wall Finish / Partition 75", "MW", "-", "-", 1, "m2"},
      {"ceiling", Json::object(), "Ceiling / Gypsum Board Ceiling", "CL", "-", "-", 1, "m2"},
      {"ceiling", {{"ceilType", "Gypsum Board"}, {"ceilMark", "CL-01"}, {"ceilQty", -4}},
       "Ceiling / Gypsum Board", "CL-01", "-", "-", 1, "m2"},
      {"paint", Json::object(), "Paint / Paint", "PT", "-", "-", 1, "liter"},
      {"paint", {{"paintType", "Interior Emulsion"}, {"paintQty", 2.9}, {"paintZone", "  "}},
       "Paint / Interior Emulsion", "PT", "-", "-", 2, "liter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.element_type + " " + c.payload.dump());
    ArchitectureItemResult result = architecture_result_header(c.element_type, c.payload);
    EXPECT_EQ(result.element_type, c.element_type);
    EXPECT_EQ(result.title, c.title);
    EXPECT_EQ(result.mark, c.mark);
    EXPECT_EQ(result.floor, c.floor);
    EXPECT_EQ(result.zone, c.zone);
    EXPECT_EQ(result.qty, c.qty);
    EXPECT_EQ(result.unit, c.unit);
    EXPECT_EQ(result.primary_qty, 0.0);
    EXPECT_TRUE(result.notes.empty());
    EXPECT_EQ(result.data(), c.payload);  // a plain copy, no computed keys
  }
  // An unknown element type is an error, not a header with blank defaults.
  EXPECT_THROW(architecture_result_header("beam", Json::object()), InvalidInputError);
}

// The net area serves as a tag here, so the lookup test can tell which opening it got back.
ArchitectureItemResult opening(const std::string& category, const std::string& mark, double area) {
  ArchitectureItemResult result = architecture_result_header(
      "opening", {{"opHostCategory", category}, {"opHostMark", mark}});
  result.area_net = area;
  return result;
}

// The key is the pair of trimmed host category and host mark, and a "-" in either one leaves the
// opening out. Of the five openings, the first and fourth share MW-01 and the third stands alone
// under custom.
TEST(ItemResults, OpeningLookupGroupsByHostInResultOrderAndSkipsDash) {
  const std::vector<ArchitectureItemResult> openings{
      opening("masonry_wall", "MW-01", 1.0), opening("masonry_wall", "-", 2.0),
      opening("custom", "X", 3.0),           opening(" masonry_wall ", " MW-01 ", 4.0),
      opening("-", "MW-01", 5.0),
  };
  // The lookup holds pointers to the results rather than copies, so the vector they point into
  // must outlive it and must not grow.
  std::vector<const ArchitectureItemResult*> pointers;
  for (const auto& result : openings) pointers.push_back(&result);
  pointers.push_back(&openings[0]);  // listed twice, kept twice

  OpeningLookup lookup = _build_opening_lookup(pointers);
  ASSERT_EQ(lookup.size(), 2u);
  const auto& wall = lookup.at({"masonry_wall", "MW-01"});
  ASSERT_EQ(wall.size(), 3u);
  EXPECT_EQ(wall[0]->area_net, 1.0);
  EXPECT_EQ(wall[1]->area_net, 4.0);
  EXPECT_EQ(wall[2]->area_net, 1.0);
  EXPECT_EQ(lookup.at({"custom", "X"}).size(), 1u);
}

// Sets the fields directly instead of going through the header reader, so a test can choose title,
// unit and quantities freely.
ArchitectureItemResult result_of(const std::string& type, const std::string& title, const std::string& unit,
                                 double primary, double area_net, double volume, Json data = Json::object()) {
  ArchitectureItemResult result;
  result.element_type = type;
  result.title = title;
  result.unit = unit;
  result.primary_qty = primary;
  result.area_net = area_net;
  result.volume = volume;
  result.data() = std::move(data);
  return result;
}

// Totals are grouped by title and keep the order in which titles first appear, so the two paint
// results, first and last in the list, form the first entry.
TEST(ItemResults, SummaryTotalsByTitleInFirstSeenOrder) {
  const ArchitectureSummary empty = summarize_architecture_items({});
  EXPECT_EQ(empty.item_count, 0);
  EXPECT_TRUE(empty.totals_by_type.empty());
  EXPECT_TRUE(empty.units_by_type.empty());
  EXPECT_EQ(empty.total_opening_area, 0.0);
  EXPECT_EQ(empty.masonry_area_net, 0.0);
  EXPECT_EQ(empty.masonry_volume, 0.0);

  const std::vector<ArchitectureItemResult> results{
      result_of("paint", "Paint / Paint", "liter", 1.5, 15.0, 0.0),
      result_of("masonry_wall", "Masonry Wall & Wall Finish / Clay Brick 120", "m2", 10.0, 10.0, 1.2,
                {{"mwComputedSketchOpeningAreaM2", 1.25}}),
      result_of("masonry_wall", "Masonry Wall & Wall Finish / AAC 100", "m2", 8.0, 8.0, 0.8,
                {{"mwComputedSketchOpeningAreaM2", ""}}),
      result_of("opening", "Opening / Door", "m2", 1.89, 1.89, 0.0),
      result_of("paint", "Paint / Paint", "litre", 2.0, 20.0, 0.0),
  };
  const ArchitectureSummary summary = summarize_architecture_items(results);
  EXPECT_EQ(summary.item_count, 5);
  std::vector<std::string> titles;
  for (const auto& [title, total] : summary.totals_by_type) titles.push_back(title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Paint / Paint", "Masonry Wall & Wall Finish / Clay Brick 120",
                                              "Masonry Wall & Wall Finish / AAC 100", "Opening / Door"}));
  // Primary quantities are added even where the units differ: 1.5 + 2.0 = 3.5, with the unit of
  // the later result.
  EXPECT_DOUBLE_EQ(summary.totals_by_type.at("Paint / Paint"), 3.5);
  EXPECT_EQ(summary.units_by_type.at("Paint / Paint"), "litre");  // the last one seen
  // Opening area has two sources, the net area of opening items and the sketch opening area stored
  // in the wall data: 1.89 + 1.25 = 3.14.
  EXPECT_DOUBLE_EQ(summary.total_opening_area, 1.89 + 1.25);
  EXPECT_DOUBLE_EQ(summary.masonry_area_net, 18.0);
  EXPECT_DOUBLE_EQ(summary.masonry_volume, 2.0);
}


// A result frees its data when it ends; copies and the results it was moved into keep
// theirs, and so does a list of results that grows past its room.
TEST(ItemResults, CopiesAndMovesKeepTheirDataWhenTheOriginalEnds) {
  const Json data = {{"mwComputedSegmentRows", Json::array({{{"mwSegmentIndex", 0}, {"mwSegmentMark", "MW-1.1"}}})},
                     {"mwMark", "MW-1"}};
  ArchitectureItemResult copied;
  ArchitectureItemResult moved;
  {
    ArchitectureItemResult original = result_of("masonry_wall", "Masonry Wall & Wall Finish / AAC 100", "m2", 8.0,
                                                8.0, 0.8, data);
    // Both targets exist before this block and outlive it, so a copy that merely borrowed the
    // original's data would be left dangling when the block ends.
    copied = original;
    ArchitectureItemResult source = original;
    moved = std::move(source);
  }
  EXPECT_EQ(copied.data(), data);
  EXPECT_EQ(moved.data(), data);
  EXPECT_EQ(moved.title, "Masonry Wall & Wall Finish / AAC 100");

  std::vector<ArchitectureItemResult> grown;
  // No room is reserved, so forty additions make the vector move its elements several times, and
  // each must arrive with its data.
  for (int i = 0; i < 40; ++i) grown.push_back(result_of("masonry_wall", "t", "m2", i, i, 0.0, data));
  for (const ArchitectureItemResult& result : grown) EXPECT_EQ(result.data(), data);
  const std::vector<ArchitectureItemResult> copies = grown;
  // The copied list is read after the first one has destroyed its elements, which fails if the two
  // shared data without owning it.
  grown.clear();
  for (const ArchitectureItemResult& result : copies) EXPECT_EQ(result.data(), data);
}


// A deferred value that counts how often it is made.
class CountedValue final : public DeferredDataValue {
 public:
  // Keeps a pointer to the caller's counter, so the counter must outlive the value. The counter is
  // atomic because make() can run on a reader's thread.
  explicit CountedValue(std::atomic<int>& made) : made_(&made) {}
  Json make() const override {
    ++*made_;
    return Json::array({1, 2.5, "tiga"});
  }

 private:
  std::atomic<int>* made_;
};

// The rows' place holds a placeholder until the first read, which makes the value there.
ArchitectureItemResult deferred_result(std::atomic<int>& made) {
  ArchitectureItemResult result =
      result_of("masonry_wall", "t", "m2", 1.0, 1.0, 0.0,
                Json{{"mwMark", "MW-1"}, {"mwComputedSegmentRows", Json::array()}, {"mwComputedBlockCount", 2.0}});
  result.defer_data_value("mwComputedSegmentRows", std::make_shared<const CountedValue>(made));
  return result;
}

// The data as text after the value is made. The key order shows that the rows took the
// placeholder's place.
constexpr const char* kSettledText = R"({"mwMark":"MW-1","mwComputedSegmentRows":[1,2.5,"tiga"],"mwComputedBlockCount":2.0})";

// Every way of reaching the data of a result whose value is deferred sees the value made in
// its place, made once for the result and its copies.
TEST(ItemResults, DeferredValueIsMadeOnceInItsPlaceOnEveryRoadToTheData) {
  // A way of reaching the data; read returns the text it saw, to be compared with the settled one.
  struct Road {
    const char* name;
    std::function<std::string(ArchitectureItemResult&)> read;
  };
  const Road roads[] = {
      {"const read", [](ArchitectureItemResult& r) { return std::as_const(r).data().dump(); }},
      {"read to change", [](ArchitectureItemResult& r) { return r.data().dump(); }},
      {"the deferred key alone",
       [](ArchitectureItemResult& r) {
         const std::string rows = r.data_value("mwComputedSegmentRows").dump();
         // A wrong value for the single key is returned as it is, so that the comparison with the
         // settled text fails and shows it.
         return rows == R"([1,2.5,"tiga"])" ? r.data().dump() : rows;
       }},
      {"copy before the read",
       [](ArchitectureItemResult& r) {
         const ArchitectureItemResult copy = r;
         // The copy is read first and the source afterwards, and the count below then shows that
         // the two reads made the value once between them.
         return copy.data().dump() == r.data().dump() ? copy.data().dump() : std::string("copies differ");
       }},
      {"copy assigned before the read",
       [](ArchitectureItemResult& r) {
         ArchitectureItemResult copy;
         copy = r;
         return copy.data().dump();
       }},
      {"moved before the read",
       [](ArchitectureItemResult& r) {
         ArchitectureItemResult moved = std::move(r);
         return moved.data().dump();
       }},
      {"move assigned before the read",
       [](ArchitectureItemResult& r) {
         ArchitectureItemResult moved;
         moved = std::move(r);
         return moved.data().dump();
       }},
      {"in a list that grows",
       [](ArchitectureItemResult& r) {
         std::vector<ArchitectureItemResult> list;
         // The deferred result goes in first, unread, and the later additions move it to new
         // storage while the value is still pending.
         for (int i = 0; i < 20; ++i) list.push_back(i == 0 ? std::move(r) : ArchitectureItemResult());
         return list.front().data().dump();
       }},
  };
  for (const Road& road : roads) {
    std::atomic<int> made = 0;
    ArchitectureItemResult result = deferred_result(made);
    // These reads must come before the road's own: another key, or one that is absent and gives
    // null, must leave the count at 0.
    EXPECT_EQ(result.data_value("mwComputedBlockCount"), 2.0) << road.name;
    EXPECT_EQ(result.data_value("mwAbsent"), Json()) << road.name;
    EXPECT_EQ(made, 0) << road.name << ": another key makes nothing";
    EXPECT_EQ(road.read(result), kSettledText) << road.name;
    EXPECT_EQ(made, 1) << road.name;
  }
}

// Eight threads read one const result without a lock of their own, so the making has to be
// synchronised inside the result.
TEST(ItemResults, DeferredValueIsMadeOnceForReadersOnSeveralThreads) {
  std::atomic<int> made = 0;
  const ArchitectureItemResult result = deferred_result(made);
  // Sized beforehand, so each thread writes its own element and no reallocation can invalidate the
  // references they hold.
  std::vector<std::string> seen(8);
  std::vector<std::thread> readers;
  for (std::string& text : seen) readers.emplace_back([&result, &text] { text = result.data().dump(); });
  for (std::thread& reader : readers) reader.join();
  for (const std::string& text : seen) EXPECT_EQ(text, kSettledText);
  EXPECT_EQ(made, 1);
}

// A copy taken before the first read makes nothing; the result and its copies are read
// each on its own thread at once, while more copies are taken, see the value made once,
// and stay apart afterwards.
TEST(ItemResults, DeferredValueOfACopyTakenBeforeTheReadIsMadeOnceForBoth) {
  std::atomic<int> made = 0;
  ArchitectureItemResult result = deferred_result(made);
  std::vector<ArchitectureItemResult> copies(3, result);
  EXPECT_EQ(made, 0);
  ArchitectureItemResult assigned;
  assigned = copies.back();
  // Ending a copy that was not read must neither make the value nor take it away from the others.
  copies.pop_back();  // a copy that ends unread
  EXPECT_EQ(made, 0);
  // Two copies are left, so there are six slots: 0 for the result, 1 for the assigned one, 2 and 3
  // for the copies, 4 and 5 for copies taken on the threads.
  std::vector<std::string> seen(copies.size() + 4);
  {
    std::vector<std::thread> readers;
    readers.emplace_back([&] { seen[0] = std::as_const(result).data().dump(); });
    readers.emplace_back([&] { seen[1] = std::as_const(assigned).data().dump(); });
    // Copies taken while the others read: before or after the value is made.
    for (std::size_t i = copies.size() + 2; i < seen.size(); ++i) {
      // The index is captured by value, because the loop changes it while the thread may still be
      // starting.
      readers.emplace_back([&, i] {
        const ArchitectureItemResult copy = std::as_const(result);
        seen[i] = copy.data().dump();
      });
    }
    for (std::size_t i = 0; i < copies.size(); ++i) {
      readers.emplace_back([&, i] { seen[i + 2] = std::as_const(copies[i]).data().dump(); });
    }
    // All threads are joined before the texts are read, so the checks below need no lock.
    for (std::thread& reader : readers) reader.join();
  }
  for (const std::string& text : seen) EXPECT_EQ(text, kSettledText);
  EXPECT_EQ(made, 1);
  // Sharing ends with the pending value: a change to one copy's data must not show in the others.
  copies[0].data()["mwMark"] = "MW-2";
  EXPECT_EQ(result.data().dump(), kSettledText);
  EXPECT_EQ(assigned.data().dump(), kSettledText);
  // A copy taken after the making carries the finished value, so the count stays at 1.
  const ArchitectureItemResult late = result;
  EXPECT_EQ(late.data().dump(), kSettledText);
  EXPECT_EQ(made, 1);
}

// Makes its value only once the maker of another result is making its own, so that two
// results read at once on two threads are made at once; a maker that waits in vain (each
// read waiting on the other's) says so in its value instead of hanging.
class MeetingValue final : public DeferredDataValue {
 public:
  // Shared by the two makers; the count is changed and tested under the mutex, and arrived wakes
  // the one that waits.
  struct Meeting {
    std::mutex mutex;
    std::condition_variable arrived;
    int count = 0;
  };
  explicit MeetingValue(Meeting& meeting) : meeting_(&meeting) {}
  Json make() const override {
    std::unique_lock<std::mutex> lock(meeting_->mutex);
    ++meeting_->count;
    meeting_->arrived.notify_all();
    // Waiting gives up the mutex, which lets the second maker in to raise the count to 2. That one
    // finds the condition already met and does not wait. The predicate guards against wake-ups
    // without cause, and after 20 seconds the lone maker goes on.
    const bool met = meeting_->arrived.wait_for(lock, std::chrono::seconds(20), [this] { return meeting_->count >= 2; });
    return met ? Json("made beside the other") : Json("made alone");
  }

 private:
  Meeting* meeting_;
};

// Fails if the making of one result blocks that of another, for example under one lock shared by
// them: the first maker would then time out and return "made alone".
TEST(ItemResults, DeferredValuesOfTwoResultsAreMadeAtOnceOnTwoThreads) {
  MeetingValue::Meeting meeting;
  std::vector<ArchitectureItemResult> results;
  for (int i = 0; i < 2; ++i) {
    // Each result has its own value but both use the same meeting, which is declared before the
    // results and so outlives them.
    results.push_back(result_of("masonry_wall", "t", "m2", 1.0, 1.0, 0.0,
                                Json{{"mwMark", "MW-" + std::to_string(i + 1)}, {"mwComputedSegmentRows", Json::array()}}));
    results.back().defer_data_value("mwComputedSegmentRows", std::make_shared<const MeetingValue>(meeting));
  }
  std::vector<Json> rows(results.size());
  std::vector<std::thread> readers;
  for (std::size_t i = 0; i < results.size(); ++i) {
    // Each thread reads its own result and writes its own slot, so the only thing they share is
    // the meeting.
    readers.emplace_back([&, i] { rows[i] = results[i].data_value("mwComputedSegmentRows"); });
  }
  for (std::thread& reader : readers) reader.join();
  for (const Json& value : rows) EXPECT_EQ(value, "made beside the other");
}

// Deferring needs a key that is already in the data, since the value is put in that key's place. A
// missing key is a programming error, std::logic_error, and leaves the data unchanged with nothing
// made.
TEST(ItemResults, DeferredValueNeedsItsKeyInTheData) {
  std::atomic<int> made = 0;
  ArchitectureItemResult result = result_of("masonry_wall", "t", "m2", 1.0, 1.0, 0.0, Json{{"mwMark", "MW-1"}});
  EXPECT_THROW(result.defer_data_value("mwComputedSegmentRows", std::make_shared<const CountedValue>(made)),
               std::logic_error);
  EXPECT_EQ(result.data().dump(), R"({"mwMark":"MW-1"})");
  EXPECT_EQ(made, 0);
}

}  // namespace
}  // namespace kalvoro::architecture

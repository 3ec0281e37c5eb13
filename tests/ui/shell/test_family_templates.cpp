// Family templates: mark rules, extraction, the two app-setting stores, applying a
// template to a form, and the manager dialog driven through the scripted responder.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>
#include <iterator>
#include <tuple>
#include <utility>
#include <vector>

#include "ui/kit/button_looks.h"
#include "ui/kit/qt_printers.h"
#include "core/common/text.h"
#include "core/store/database.h"
#include "support/test_env.h"
#include "ui/forms/base_form.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/shell/family_template_manager.h"

namespace kalvoro::ui {
namespace {

// A form with one line edit per payload key; get_data gives their texts.
class LineForm : public BaseForm {
 public:
  // keys_ is set only after the BaseForm constructor has finished, and build_form reads it, so the
  // fields cannot be built from the base constructor. The tests therefore make this form through
  // BaseForm::create.
  LineForm(const QString& type, QStringList keys) : BaseForm(type, type), keys_(std::move(keys)) {}
  // Every value is text and an empty edit gives "" rather than a missing key, so blankness has to
  // be judged by value. Each key must have a registered edit, since the pointer is used unchecked.
  Json get_data() override {
    Json data = Json::object();
    for (const QString& key : keys_) data[to_utf8(key)] = to_utf8(edit(key)->text());
    return data;
  }
  QLineEdit* edit(const QString& key) const { return field_as<QLineEdit>(key); }
  // The flag is recorded before the possible throw, so a test of a failing restore can still tell
  // that it was set. An unset optional counts as false.
  void restore_draft_data(const Json& data) override {
    applying_seen = _family_template_applying.value_or(false);
    if (fail_restore) throw std::runtime_error("restore refused");
    BaseForm::restore_draft_data(data);
  }
  // Holds what the last restore saw, as the flag itself is already cleared once applying has
  // returned.
  bool applying_seen = false;
  // Makes the next restore throw before any field is touched.
  bool fail_restore = false;

 protected:
  // The key given to register_field is the name under which field_as, and so edit(), finds the
  // line edit again.
  void build_form(QVBoxLayout* layout) override {
    for (const QString& key : keys_) {
      auto* edit = new QLineEdit(this);
      layout->addWidget(edit);
      register_field(key, edit);
    }
  }

 private:
  QStringList keys_;
};

// The fields are chosen to cover the cases of applying: a mark, values a template carries, a place
// (beamFloor) that it must not carry, and a note that the template lacks. The caller owns the
// form, which has no parent widget.
std::unique_ptr<LineForm> make_beam_form() {
  return std::unique_ptr<LineForm>(
      BaseForm::create<LineForm>("beam", QStringList{"beamMark", "beamWidth", "beamHeight", "beamConcrete",
                                                     "beamFloor", "beamNote"}));
}

// Gives each test its own Database object on a file in a temporary folder, so templates are
// written and read through real settings without touching the application's database.
class FamilyTemplateStore : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto folder = test::make_temp_dir("family_templates");
    store = std::make_unique<Database>((folder / "dvk.db").string());
  }
  std::unique_ptr<Database> store;
};

// ---- Mark rules --------------------------------------------------------------------------

// The element table and the mark fields, written out once as the stored templates and
// the forms' field names know them.
TEST(FamilyElementTable, NamesEveryTypesLabelAndMarkKeys) {
  // Rows are compared by index, so the order of FAMILY_ELEMENTS is part of what is checked. An
  // empty base key means that the type has no separate base mark, as with beam, while column has
  // colBaseMark.
  const struct {
    const char* type;
    const char* label;
    const char* mark_key;
    const char* base_mark_key;
  } expected[] = {
      {"beam", "Beam", "beamMark", ""},
      {"tiebeam", "TieBeam", "tieMark", ""},
      {"column", "Column", "colMark", "colBaseMark"},
      {"roundcolumn", "Round Column", "roundColMark", "roundColBaseMark"},
      {"slab", "Slab", "slabMark", ""},
      {"wall", "Wall", "wallMark", "wallBaseMark"},
      {"retwall", "RetWall", "retMark", "retBaseMark"},
      {"stairs", "Stair", "stairsMark", ""},
      {"footing", "Footing", "footMark", ""},
      {"masonry_wall", "Masonry Wall", "mwMark", ""},
      {"floor_finish", "Floor Finish", "ffMark", ""},
      {"wall_finish", "Wall Finish", "wfMark", ""},
      {"ceiling", "Ceiling", "ceilMark", ""},
      {"paint", "Paint", "paintMark", ""},
      {"opening", "Opening", "opMark", ""},
  };
  // The sizes must agree before the loop, which indexes FAMILY_ELEMENTS by the length of the
  // expected list.
  ASSERT_EQ(FAMILY_ELEMENTS.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const auto& e = expected[i];
    SCOPED_TRACE(e.type);
    // These are C strings, so STREQ compares their text and not their addresses.
    EXPECT_STREQ(FAMILY_ELEMENTS[i].element_type, e.type);
    EXPECT_STREQ(FAMILY_ELEMENTS[i].label, e.label);
    EXPECT_EQ(FAMILY_ELEMENTS[i].mark_key, e.mark_key);
    EXPECT_EQ(FAMILY_ELEMENTS[i].base_mark_key, e.base_mark_key);
    // The lookups trim and fold the type.
    const QString spelled = " " + QString(e.type).toUpper() + " ";
    EXPECT_EQ(family_element_label(spelled), e.label);
    EXPECT_EQ(family_mark_key(spelled), e.mark_key);
    EXPECT_EQ(family_base_mark_key(spelled), e.base_mark_key);
  }
  // The type must match as a whole: "masonry" is only the start of "masonry_wall" and gives an
  // empty key, as an unknown type does.
  EXPECT_EQ(family_mark_key("masonry"), "");
  EXPECT_EQ(family_element_label(""), "");
}

TEST(FamilyElementTable, MarkFieldsRecallTheirTypes) {
  // The column form has two rows because it can hold a rectangular or a round column; which mark
  // field was edited decides whether column or roundcolumn templates are recalled. The roundcolumn
  // form key has only the round field.
  const struct {
    const char* form_key;
    std::vector<std::pair<const char*, const char*>> fields;  // field name, type recalled
  } expected[] = {
      {"beam", {{"beamMark", "beam"}}},
      {"tiebeam", {{"tieMark", "tiebeam"}}},
      {"column", {{"colMark", "column"}, {"roundColMark", "roundcolumn"}}},
      {"roundcolumn", {{"roundColMark", "roundcolumn"}}},
      {"slab", {{"slabMark", "slab"}}},
      {"wall", {{"wallMark", "wall"}}},
      {"retwall", {{"retMark", "retwall"}}},
      {"stairs", {{"stairsMark", "stairs"}}},
      {"footing", {{"footMark", "footing"}}},
      {"masonry_wall", {{"mwMark", "masonry_wall"}}},
      {"floor_finish", {{"ffMark", "floor_finish"}}},
      {"wall_finish", {{"wfMark", "wall_finish"}}},
      {"ceiling", {{"ceilMark", "ceiling"}}},
      {"paint", {{"paintMark", "paint"}}},
      {"opening", {{"opMark", "opening"}}},
  };
  std::size_t rows = 0;
  for (const auto& e : expected) {
    SCOPED_TRACE(e.form_key);
    const std::vector<MarkFieldInfo> fields = mark_fields_of_form(QString(" %1 ").arg(e.form_key).toUpper());
    // A differing count stops the test here, before the loop indexes the expected fields.
    ASSERT_EQ(fields.size(), e.fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
      EXPECT_STREQ(fields[i].form_key, e.form_key);
      EXPECT_EQ(fields[i].field_name, e.fields[i].first);
      EXPECT_STREQ(fields[i].element_type, e.fields[i].second);
    }
    rows += fields.size();
  }
  // The loop only sees the forms listed above. Comparing the sum of their rows with the size of
  // the whole map also catches a row added for some other form.
  EXPECT_EQ(rows, MARK_WIDGET_MAP.size());
  EXPECT_TRUE(mark_fields_of_form("sketch").empty());
}

TEST(FamilyMarks, NormalizeDropsOnlyATrailingMemberNumber) {
  // A last group of digits goes only if the mark still has a dash before it: B-01-2 becomes B-01,
  // but C-01 and B1-2 stay. Just one number is dropped, so B-01-2-3 gives B-01-2, and normalising
  // that result again would give B-01. Outer spaces and leading dashes go as well, which leaves
  // nothing of "--1".
  const struct {
    const char* mark;
    const char* family;
  } cases[] = {
      {"B-01-2", "B-01"}, {"  B-01-02  ", "B-01"}, {"K1-2-3", "K1-2"}, {"B-01-2-3", "B-01-2"}, {"C-01", "C-01"},
      {"B1-2", "B1-2"},   {"TB-01-A", "TB-01-A"},  {"B-01-", "B-01-"}, {"--1", ""},            {"", ""},
      {"   ", ""},        {"RC-01-4", "RC-01"},    {"-B-01-7", "B-01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mark);
    EXPECT_EQ(normalize_family_mark(QString(c.mark)), c.family);
    // The Json overload must agree with the QString one for every text, since marks come from both
    // edits and payloads.
    EXPECT_EQ(normalize_family_mark(Json(c.mark)), c.family);
  }
  // A null value counts as no mark, while a number is taken as its text, so 12 gives "12" and not
  // an empty family.
  EXPECT_EQ(normalize_family_mark(Json()), "");
  EXPECT_EQ(normalize_family_mark(Json(12)), "12");
}

TEST(FamilyMarks, PayloadFamilyTakesTheBaseMarkKeyFirst) {
  // An empty base mark falls through to the type's own mark: colBaseMark "" with colMark C-01-3
  // gives C-01. After the type's keys come the shared ones, so a beam with an empty beamMark takes
  // mark B-07-1 and gives B-07. A payload that is not an object gives an empty family rather than
  // an error.
  const struct {
    const char* type;
    Json payload;
    const char* family;
  } cases[] = {
      {"column", {{"colMark", "C-01-3"}, {"colBaseMark", "C-02"}}, "C-02"},
      {" Column ", {{"colMark", "C-01-3"}, {"colBaseMark", ""}}, "C-01"},
      {"roundcolumn", {{"roundColMark", "RC-01-4"}}, "RC-01"},
      {"beam", {{"beamMark", ""}, {"mark", "B-07-1"}}, "B-07"},
      {"beam", {{"segment_prefix", "B-09"}}, "B-09"},
      {"slab", {{"slabFloor", "Lt 2"}}, ""},
      {"slab", Json::array({"S-01"}), ""},
      {"paint", {{"paintMark", "P-01-1"}}, "P-01"},
      // A type without a table row still finds the shared keys.
      {"custom", {{"base_mark", "X-01"}}, "X-01"},
  };
  for (const auto& c : cases) {
    // Several rows share a type, so the payload is added to the trace to tell which one failed.
    SCOPED_TRACE(std::string(c.type) + " " + c.payload.dump());
    EXPECT_EQ(element_family_mark(c.type, c.payload), c.family);
  }
}

TEST(FamilyMarks, ExtractionLeavesOutPlaceTransientKeysAndOwnMarks) {
  // Keys are paired to show where the filter stops: qty goes but beamQty stays, and
  // beamSegmentPrefix goes but segment_prefix stays. The mark B-01-3 must leave the payload yet
  // supply the family B-01.
  const Json payload = {{"beamMark", "B-01-3"},        {"beamFloor", "Lt 1"},       {"beamGrid", "A-B/1"},
                        {"beamLeftHostMark", "K1"},    {"beamSketchSegments", "[]"}, {"beamSketchSummary", "x"},
                        {"_transient", 1},             {"beamComputedVolume", 2.5}, {"beamDraftState", true},
                        {"beamOutputName", "x"},       {"beamSegmentPrefix", "B-01"}, {"qty", 3},
                        {"beamZoneLabel", "Z1"},       {"beamQty", 2},              {"segment_prefix", "B-01"},
                        {"mark", "B-01"},              {"beamWidth", 0.3},          {"beamBars", {{"top", 4}}},
                        {"", "empty key"},             {"beamNote", nullptr}};
  const Json extracted = extract_family_template_payload("Beam", payload);
  for (const char* absent : {"beamMark", "beamFloor", "beamGrid", "beamLeftHostMark", "beamSketchSegments",
                             "beamSketchSummary", "_transient", "beamComputedVolume", "beamDraftState",
                             "beamOutputName", "beamSegmentPrefix", "qty", "beamZoneLabel", ""}) {
    EXPECT_FALSE(extracted.contains(absent)) << absent;
  }
  // The kept keys include a nested object and a null value; a null is a stored value and must not
  // be treated as a missing key.
  for (const char* present : {"beamQty", "segment_prefix", "mark", "beamWidth", "beamBars", "beamNote"}) {
    EXPECT_TRUE(extracted.contains(present)) << present;
  }
  EXPECT_EQ(extracted["beamBars"], (Json{{"top", 4}}));
  EXPECT_TRUE(extracted["beamNote"].is_null());
  // Extraction adds three fields of its own: the family mark, the type in its folded spelling
  // ("Beam" is recorded as beam) and a time stamp that must parse in the given format.
  EXPECT_EQ(extracted[FAMILY_BASE_MARK_FIELD], "B-01");
  EXPECT_EQ(extracted[FAMILY_ELEMENT_TYPE_FIELD], "beam");
  EXPECT_TRUE(QDateTime::fromString(to_qstring(extracted[FAMILY_UPDATED_AT_FIELD].get<std::string>()),
                                    "yyyy-MM-ddTHH:mm:ss")
                  .isValid());
  // Without a mark there is no family to file the template under, so the result is empty even
  // though beamWidth alone would have passed the filter.
  EXPECT_TRUE(extract_family_template_payload("beam", Json{{"beamWidth", 0.3}}).empty());
}

// ---- Stores ------------------------------------------------------------------------------

TEST(FamilyTemplateTableFill, FillsAsTheMapsOwnAssignmentDoes) {
  // Repeated types and families keep their first place and take the last value, whether
  // they come from the starting store or later.
  const Json start = {{"beam", {{"B1", {{"v", 1}}}, {"B2", {{"v", 2}}}}}, {"slab", {{"S1", {{"v", 3}}}}}};
  // The sequence mixes new and repeated entries: beam B1 goes from 1 to 5, B3 joins a type that
  // the start already has, and column C1 is added with 4 and later replaced by 7.
  const std::vector<std::tuple<std::string, std::string, int>> sets = {
      {"column", "C1", 4}, {"beam", "B1", 5}, {"beam", "B3", 6}, {"column", "C1", 7}, {"slab", "S2", 8}};
  // The expected value is built by plain Json assignment next to the table, so the Json type
  // itself defines the right order and the right replacement.
  Json expected = start;
  FamilyTemplateTable table(start);
  for (const auto& [type, family, value] : sets) {
    expected[type][family] = Json{{"v", value}};
    table.set(type, family, Json{{"v", value}});
  }
  Json got = table.take();
  // The dump also compares the order of the keys, which matters because the table's text must
  // match the store's dump byte for byte.
  EXPECT_EQ(got.dump(), expected.dump());
  EXPECT_EQ(got, expected);
  // An empty table gives an empty object and not null, so it can be stored and read back as a
  // store without templates.
  EXPECT_EQ(FamilyTemplateTable().take(), Json::object());
}

// The table's text, made of each template's kept text, is the store's dump of the same
// templates byte for byte: from the start and after a template changed, was added or removed
// (the kept texts of the others then stand in for theirs).
TEST(FamilyTemplateTableText, IsTheDumpOfTheSameTemplatesAfterEveryChange) {
  Json many = Json::object();
  // 300 families make a store in which one change leaves many kept texts in use. It is also the
  // only start that holds beam B-7, with a width of 7.25.
  for (int i = 0; i < 300; ++i) many["beam"]["B-" + std::to_string(i)] = {{"beamWidth", 0.25 + i}, {"n", i}};
  struct Case {
    const char* name;
    Json start;
  };
  const std::vector<Case> stores = {
      {"empty", Json::object()},
      {"unicode and escapes",
       {{"masonry_wall", {{"Dinding \xC2\xB1 \xE2\x80\x94 \"A\"", {{"mwType", "Bata \xE2\x84\xA2 \\ / \t\n"}, {"x", nullptr}}}}},
        {"ceiling", {{"CL-\xF0\x9F\x98\x80", {{"ceilType", "Gypsum"}, {"list", {1, -2, 3.5, "\x01"}}}}}}}},
      {"an empty type and an empty template", {{"", {{"X-01", Json::object()}}}, {"slab", {{"S-01", Json::object()}}}}},
      {"many families", many},
  };
  // The table is taken by value, so take() empties at most a copy and the table under test keeps
  // its texts. The arguments ask for compact output with non-ASCII characters escaped, the form
  // that text() must reproduce.
  const auto dump = [](FamilyTemplateTable table) { return table.take().dump(-1, ' ', true); };
  for (const Case& store : stores) {
    SCOPED_TRACE(store.name);
    FamilyTemplateTable table(store.start);
    // The first call has to make the texts, the second can reuse them; both must equal a dump made
    // afresh from the values.
    EXPECT_EQ(table.text(), dump(table));
    EXPECT_EQ(table.text(), dump(table)) << "from the kept texts";
    // Only the store with many families enters this branch; the others have no beam B-7.
    if (const FamilyTemplateTable::Entry* entry = table.find("beam", "B-7")) {
      // The value is copied before set, because the entry that the pointer refers to is the one
      // being replaced.
      const Json original = entry->value;
      table.set("beam", "B-7", {{"beamWidth", 0.3}, {"beamNote", "\xC3\xA9"}});  // changed
      EXPECT_EQ(table.text(), dump(table));
      // Putting the original back must also renew the kept text. The next comparison, after B-new
      // is added, would show a stale one.
      table.set("beam", "B-7", original);
    }
    // For the starts without any beam this adds the type as well as the family, so the later erase
    // must remove both again.
    table.set("beam", "B-new", {{"beamWidth", 0.3}});  // added
    EXPECT_EQ(table.text(), dump(table));
    table.set("opening", "P-\"1\"", {{"opType", "Pintu"}});  // added, with a new type
    EXPECT_EQ(table.text(), dump(table));
    EXPECT_TRUE(table.erase("beam", "B-new"));  // removed
    // Erasing what is already gone reports false and must leave the text unchanged, which the next
    // line checks.
    EXPECT_FALSE(table.erase("beam", "B-new"));
    EXPECT_EQ(table.text(), dump(table));
    EXPECT_TRUE(table.erase("opening", "P-\"1\""));  // the last of its type: the type goes too
    EXPECT_EQ(table.text(), dump(table));
    // Comparing with the start, and not with the table's own dump, shows that the added types and
    // families left no trace, such as an empty section.
    EXPECT_EQ(table.text(), store.start.dump(-1, ' ', true)) << "back to the start";
  }
  FamilyTemplateTable invalid;
  // The byte FF can never occur in valid UTF-8. set still accepts the name; the failure comes only
  // when the text is made.
  invalid.set("beam", "B-\xFF", Json::object());
  EXPECT_THROW(invalid.text(), Json::exception) << "as the dump refuses it";
}

TEST_F(FamilyTemplateStore, SavesReplacesReadsAndRecordsLastUsed) {
  // The return value is the family under which the template was filed, with type and mark already
  // normalised; an empty string means that nothing was saved.
  EXPECT_EQ(save_family_template(store.get(), " Beam ", {{"beamMark", "B-01-2"}, {"beamWidth", 0.3}}), "B-01");
  // B-01-2 and B-01-5 belong to the same family, so the second save replaces the first and the
  // width read back is 0.35, even when asked for as B-01-9.
  EXPECT_EQ(save_family_template(store.get(), "beam", {{"beamMark", "B-01-5"}, {"beamWidth", 0.35}}), "B-01");
  EXPECT_EQ(get_family_template(store.get(), "BEAM", "B-01-9")["beamWidth"], 0.35);
  EXPECT_TRUE(get_family_template(store.get(), "beam", "B-02").empty());

  // A payload without a mark saves nothing and leaves the last-used store alone.
  save_last_used_family(store.get(), "beam", "B-01-4");
  // The last-used family is set beforehand so that a refused save would be noticed if it overwrote
  // the entry with an empty one.
  EXPECT_EQ(save_family_template(store.get(), "beam", {{"beamWidth", 0.4}}), "");
  EXPECT_EQ(get_last_used_family(store.get(), " Beam "), "B-01");
  // An empty type or a blank family is ignored. The whole setting is compared, so an entry under
  // an empty key or for slab would fail the check.
  save_last_used_family(store.get(), "", "B-03");
  save_last_used_family(store.get(), "slab", "  ");
  EXPECT_EQ(store->get_setting(LAST_USED_FAMILY_KEY), (Json{{"beam", "B-01"}}));

  // Without a store nothing is read or written.
  EXPECT_EQ(save_family_template(nullptr, "beam", {{"beamMark", "B-01"}}), "");
  EXPECT_TRUE(get_all_family_templates(nullptr).empty());
  EXPECT_EQ(get_last_used_family(nullptr, "beam"), "");
}

TEST_F(FamilyTemplateStore, ReadingNormalisesWhatIsStored) {
  // Each entry shows one rule. " Beam " folds to beam, where B-01-2 and B-01 meet in one family.
  // The empty type and the text under slab are dropped. Footing loses both families, as "--1"
  // normalises to nothing and F-01 holds no object, so its section disappears too.
  store->set_setting(FAMILY_TEMPLATES_KEY,
                     Json{{" Beam ", {{"B-01-2", {{"beamWidth", 0.2}}}, {"B-01", {{"beamWidth", 0.25}}}}},
                          {"", {{"X-01", Json::object()}}},
                          {"slab", "not an object"},
                          {"footing", {{"--1", {{"footLength", 1.0}}}, {"F-01", "not an object"}}}});
  const Json all = get_all_family_templates(store.get());
  EXPECT_EQ(all, (Json{{"beam", {{"B-01", {{"beamWidth", 0.25}}}}}}));  // the later duplicate wins

  // A setting of the wrong shape as a whole, an array here and a plain text for the last-used
  // store, reads as empty instead of raising an error.
  store->set_setting(FAMILY_TEMPLATES_KEY, Json::array({1, 2}));
  EXPECT_TRUE(get_all_family_templates(store.get()).empty());
  store->set_setting(LAST_USED_FAMILY_KEY, "B-01");
  EXPECT_EQ(get_last_used_family(store.get(), "beam"), "");
}

TEST_F(FamilyTemplateStore, DeletingTheLastTemplateOfATypeRemovesItsSection) {
  save_family_template(store.get(), "slab", {{"slabMark", "S-01"}, {"slabThick", 0.12}});
  save_family_template(store.get(), "beam", {{"beamMark", "B-01"}});
  // A miss must report false and leave the stored templates alone, as the successful delete of the
  // same family afterwards confirms.
  EXPECT_FALSE(delete_family_template(store.get(), "slab", "S-02"));
  EXPECT_FALSE(delete_family_template(store.get(), "", "S-01"));
  // Deleting normalises like saving does, so S-01-3 under " SLAB " removes family S-01.
  EXPECT_TRUE(delete_family_template(store.get(), " SLAB ", "S-01-3"));
  // The raw setting is read here, because get_all_family_templates leaves out sections without
  // usable templates and would hide an empty slab section that stayed behind.
  const Json stored = store->get_setting(FAMILY_TEMPLATES_KEY);
  EXPECT_FALSE(stored.contains("slab"));
  EXPECT_TRUE(stored.contains("beam"));
  EXPECT_FALSE(delete_family_template(store.get(), "slab", "S-01"));
}

// ---- Applying to a form ------------------------------------------------------------------

TEST_F(FamilyTemplateStore, ApplyingShowsTheFamilyMarkAndKeepsFieldsTheTemplateLacks) {
  // beamFloor is handed in on purpose: it is a place key, so saving must leave it out and the
  // form's own Lt 1 must survive the apply below.
  save_family_template(store.get(), "beam",
                       {{"beamMark", "B-01-1"}, {"beamWidth", 0.3}, {"beamHeight", 0.5}, {"beamConcrete", "K300"},
                        {"beamFloor", "Lt 3"}});
  auto form = make_beam_form();
  // The form starts with a member mark, a floor, a note and another width, so each kind of field
  // can be seen to be replaced or kept.
  form->edit("beamMark")->setText("B-01-3");
  form->edit("beamFloor")->setText("Lt 1");
  form->edit("beamNote")->setText("catatan");
  form->edit("beamWidth")->setText("0.9");

  EXPECT_TRUE(apply_family_template_to_form(store.get(), form.get(), "beam", "B-01-3"));
  // The field shows the bare family B-01, neither the saved member mark B-01-1 nor the B-01-3 that
  // the form had, so the user adds the member number.
  EXPECT_EQ(form->edit("beamMark")->text(), "B-01");
  EXPECT_EQ(form->edit("beamWidth")->text(), "0.3");
  EXPECT_EQ(form->edit("beamHeight")->text(), "0.5");
  EXPECT_EQ(form->edit("beamConcrete")->text(), "K300");
  EXPECT_EQ(form->edit("beamFloor")->text(), "Lt 1");  // the place stays the form's own
  EXPECT_EQ(form->edit("beamNote")->text(), "catatan");
  // The flag was up during the restore, which lets mark handlers tell a fill by the program from
  // an edit by the user.
  EXPECT_TRUE(form->applying_seen);
  // value_or(true) makes an unset flag fail as well: applying must leave it set to false, not
  // merely untouched.
  EXPECT_FALSE(form->_family_template_applying.value_or(true));

  EXPECT_FALSE(apply_family_template_to_form(store.get(), form.get(), "beam", "B-09"));
  EXPECT_FALSE(apply_family_template_to_form(store.get(), nullptr, "beam", "B-01"));
}

TEST_F(FamilyTemplateStore, AFailingRestoreClearsTheFlagAndPassesTheFailureOn) {
  save_family_template(store.get(), "beam", {{"beamMark", "B-01"}, {"beamWidth", 0.3}});
  auto form = make_beam_form();
  form->fail_restore = true;
  // The failure reaches the caller unchanged, yet the flag must come down on this path too. Left
  // up, it would keep later mark edits on the form from recalling their family.
  EXPECT_THROW(apply_family_template_to_form(store.get(), form.get(), "beam", "B-01"), std::runtime_error);
  EXPECT_TRUE(form->applying_seen);
  EXPECT_FALSE(form->_family_template_applying.value_or(true));
}

TEST_F(FamilyTemplateStore, LastUsedFamilyFillsOnlyABlankForm) {
  save_family_template(store.get(), "beam", {{"beamMark", "B-04-1"}, {"beamWidth", 0.25}});
  auto blank = make_beam_form();
  // A template alone is not enough; it is offered only once its family has been recorded as last
  // used.
  EXPECT_FALSE(apply_last_used_family_if_blank(store.get(), blank.get(), "beam"));  // nothing used yet
  save_last_used_family(store.get(), "beam", "B-04");
  EXPECT_TRUE(apply_last_used_family_if_blank(store.get(), blank.get(), "beam"));
  EXPECT_EQ(blank->edit("beamMark")->text(), "B-04");
  EXPECT_EQ(blank->edit("beamWidth")->text(), "0.25");

  // A form that names another family is not blank, so neither its mark nor its width may change,
  // although B-04 is still the last-used family.
  auto marked = make_beam_form();
  marked->edit("beamMark")->setText("B-07");
  marked->edit("beamWidth")->setText("0.6");
  EXPECT_FALSE(apply_last_used_family_if_blank(store.get(), marked.get(), "beam"));
  EXPECT_EQ(marked->edit("beamWidth")->text(), "0.6");

  auto sketched = std::unique_ptr<LineForm>(
      BaseForm::create<LineForm>("beam", QStringList{"beamMark", "beamWidth", "beamSketchSegments"}));
  // The mark stays empty here, but sketched segments count as work already begun. Filling the form
  // would put 0.25 over the width of 0.6 that goes with the sketch.
  sketched->edit("beamSketchSegments")->setText("[{\"x\":1}]");
  sketched->edit("beamWidth")->setText("0.6");
  EXPECT_FALSE(apply_last_used_family_if_blank(store.get(), sketched.get(), "beam"));
  EXPECT_EQ(sketched->edit("beamWidth")->text(), "0.6");
  EXPECT_EQ(sketched->edit("beamMark")->text(), "");
}

// ---- Preview -----------------------------------------------------------------------------

TEST(FamilyPreview, SummarisesSizesAndGradesByType) {
  // Sizes are stored in metres and shown in whole millimetres, so 0.3 by 0.5 gives 300x500. An
  // empty or missing grade shows as "-", text that is no number counts as 0, and a round column
  // repeats its diameter to keep the two-sided form. For a retaining wall, retStemThick 0.3 wins
  // over retThick 0.35.
  const struct {
    const char* type;
    Json payload;
    const char* preview;
  } cases[] = {
      {"beam", {{"beamWidth", 0.3}, {"beamHeight", 0.5}, {"beamConcrete", "K250"}}, "300x500 | K250"},
      {"tiebeam", {{"tieWidth", 0.2}, {"tieHeight", 0.4}, {"tieConcrete", ""}}, "200x400 | -"},
      {"column", {{"colWidth", 0.4}, {"colDepth", 0.6}, {"colConcrete", "K300"}}, "400x600 | K300"},
      {"roundcolumn", {{"roundColDiameter", 0.45}, {"roundColConcrete", "K350"}}, "450x450 | K350"},
      {"footing", {{"footLength", 1.2}, {"footWidth", 1.0}, {"footThick", 0.3}, {"footConcrete", "K250"}},
       "1200x1000x300 | K250"},
      {"wall", {{"wallThickness", 0.2}, {"wallConcrete", "K300"}}, "200 mm | K300"},
      {"retwall", {{"retStemThickness", 0.25}, {"retConcrete", "K250"}}, "250 mm | K250"},
      // Templates saved from stored walls hold the payloads' own thickness keys.
      {"wall", {{"wallThick", 0.25}, {"wallConcrete", "K250"}}, "250 mm | K250"},
      {"retwall", {{"retStemThick", 0.3}, {"retThick", 0.35}, {"retConcrete", "K300"}}, "300 mm | K300"},
      {"slab", {{"slabThick", 0.12}, {"slabConcrete", "K225"}}, "120 mm | K225"},
      {"stairs", {{"stairsConcrete", "K250"}}, "K250"},
      {"masonry_wall", {{"mwTypeName", "Bata Ringan"}, {"mwCoreMaterial", "AAC"}}, "Bata Ringan | AAC"},
      {"ceiling", {{"ceilType", "Gypsum"}}, "Gypsum"},
      {"opening", Json::object(), "-"},
      {"beam", {{"beamWidth", "abc"}, {"beamHeight", 0.0125}}, "0x12 | -"},  // half to even: 12.5 gives 12
      {"unknown", {{"x", 1}}, "-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(_template_preview(c.type, c.payload), c.preview);
  }
}

// ---- Manager dialog ----------------------------------------------------------------------

class FamilyTemplateManager : public FamilyTemplateStore {
 protected:
  // The base SetUp must run first, because it opens the store that the templates are saved to.
  // They are saved in an order unlike the expected listing, so the table has to sort them itself.
  void SetUp() override {
    FamilyTemplateStore::SetUp();
    save_family_template(store.get(), "roundcolumn", {{"roundColMark", "RC-01"}, {"roundColDiameter", 0.4}});
    save_family_template(store.get(), "retwall", {{"retMark", "RW-01"}, {"retStemThickness", 0.25}});
    save_family_template(store.get(), "beam", {{"beamMark", "B-2"}, {"beamWidth", 0.3}});
    save_family_template(store.get(), "beam", {{"beamMark", "B-10"}, {"beamWidth", 0.35}});
  }

  // The provider lambda copies active_type, so it stays valid after this call returns. Its form is
  // null, which suffices because the tests check only the type's label, and applying goes through
  // the callback.
  std::unique_ptr<FamilyTemplateManagerDialog> open_dialog(std::optional<QString> active_type,
                                                           FamilyApplyCallback apply = {}) {
    return std::make_unique<FamilyTemplateManagerDialog>(
        store.get(), [active_type] { return ActiveFamilyForm{active_type, nullptr}; }, std::move(apply));
  }

  // Reads each cell through its item, so every row must have an item in that column; QTableWidget
  // returns null for a cell without one.
  static QStringList column(QTableWidget* table, int index) {
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row) texts << table->item(row, index)->text();
    return texts;
  }

  // Records the message boxes that the dialog opens and plays the queued answers, so that no test
  // waits for a user.
  ScriptedDialogResponder dialogs;
};

TEST_F(FamilyTemplateManager, ListsTemplatesInCharacterCodeOrder) {
  auto dialog = open_dialog(QString("roundcolumn"));
  EXPECT_EQ(dialog->windowTitle(), "Family Template Manager");
  QTableWidget* table = dialog->table();
  EXPECT_EQ(column(table, 0), (QStringList{"Beam", "Beam", "RetWall", "Round Column"}));
  // Marks are sorted as plain text and not by number: B-10 comes before B-2 because the character
  // 1 sorts before 2.
  EXPECT_EQ(column(table, 1), (QStringList{"B-10", "B-2", "RW-01", "RC-01"}));
  // The saved beams have only a width, so the missing height shows as 0 and the missing grade as
  // "-".
  EXPECT_EQ(column(table, 2), (QStringList{"350x0 | -", "300x0 | -", "250 mm | -", "400x400 | -"}));
  // The cell shows the label, while the type key sits beside it as user data; applying and
  // deleting need the key, not the label.
  EXPECT_EQ(table->item(3, 0)->data(Qt::UserRole).toString(), "roundcolumn");
  EXPECT_EQ(table->item(0, 1)->textAlignment(), int(Qt::AlignCenter));
  // The dialog opens with the first row selected. With no selection at all, value(0) would give an
  // invalid index whose row is -1, and the check would fail.
  EXPECT_EQ(table->selectionModel()->selectedRows().value(0).row(), 0);
  EXPECT_EQ(dialog->active_form_label()->text(), "Form aktif: Round Column");
  QStringList danger;
  // All red buttons are gathered into a list, so the check fails both when the deleting button
  // loses its look and when another button gains it.
  for (auto* button : dialog->findChildren<QPushButton*>()) {
    if (button->objectName() == DANGER_BUTTON_NAME) danger << button->text();
  }
  EXPECT_EQ(danger, QStringList{"Hapus Template"}) << "the deleting button is red";
  // A picture of the dialog for a look by eye, when KALVORO_DIALOG_GRAB_DIR names a folder.
  if (const QString folder = qEnvironmentVariable("KALVORO_DIALOG_GRAB_DIR"); !folder.isEmpty()) {
    dialog->show();
    QCoreApplication::processEvents();
    dialog->grab().save(folder + "/family_template_manager.png");
  }

  // With no active type, or with one that the element table does not know, the label falls back to
  // "-".
  EXPECT_EQ(open_dialog(std::nullopt)->active_form_label()->text(), "Form aktif: -");
  EXPECT_EQ(open_dialog(QString("kolom"))->active_form_label()->text(), "Form aktif: -");
}

TEST_F(FamilyTemplateManager, ApplyReportsEachOutcome) {
  std::vector<std::pair<QString, QString>> asked;
  // Captured by reference, so the test can let the same dialog's apply fail first and succeed
  // later.
  bool answer = false;
  auto dialog = open_dialog(QString("beam"), [&](const QString& type, const QString& mark) {
    asked.emplace_back(type, mark);
    return answer;
  });
  // The dialog starts with a selected row, so the selection has to be cleared to reach the case
  // without one.
  dialog->table()->clearSelection();
  dialog->apply_selected();
  ASSERT_NE(dialogs.last(), nullptr);
  EXPECT_EQ(dialogs.last()->kind, DialogKind::Information);
  EXPECT_EQ(dialogs.last()->title, "Family Template Manager");
  EXPECT_EQ(dialogs.last()->text, "Pilih template family terlebih dahulu.");
  EXPECT_TRUE(asked.empty());

  // Row 2 is RW-01 in the sorted listing, so a retwall template is offered while the active form
  // is a beam.
  dialog->table()->selectRow(2);
  dialog->apply_selected();
  EXPECT_EQ(dialogs.last()->kind, DialogKind::Warning);
  EXPECT_EQ(dialogs.last()->text,
            "Template tidak bisa diterapkan. Pastikan form aktif sesuai dengan elemen template yang dipilih.");
  // A refused apply must not accept the dialog, so the user can pick another template.
  EXPECT_EQ(dialog->result(), QDialog::Rejected);

  answer = true;
  // The selection from the refused attempt is still in place, so the second try needs no new
  // selectRow.
  dialog->apply_selected();
  EXPECT_EQ(dialogs.last()->kind, DialogKind::Information);
  EXPECT_EQ(dialogs.last()->text, "Template RW-01 diterapkan ke form aktif.");
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  // Exactly two calls are expected: the attempt without a selection never reached the callback.
  // The callback gets the type key retwall, not the label RetWall.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1], (std::pair<QString, QString>{"retwall", "RW-01"}));
}

TEST_F(FamilyTemplateManager, DeleteAsksFirstAndReloads) {
  auto dialog = open_dialog(QString("beam"));
  dialog->table()->clearSelection();
  dialog->delete_selected();
  EXPECT_EQ(dialogs.last()->text, "Pilih template family yang ingin dihapus.");

  // Row 3 is RC-01, the only round column template, so deleting it also has to remove that type's
  // section from the store.
  dialog->table()->selectRow(3);
  // The answer must be queued before the call, because the question is asked and answered inside
  // delete_selected.
  dialogs.push(ScriptedAnswer::press(QMessageBox::No));
  dialog->delete_selected();
  EXPECT_EQ(dialogs.last()->kind, DialogKind::Question);
  EXPECT_EQ(dialogs.last()->title, "Hapus Template");
  EXPECT_EQ(dialogs.last()->text, "Hapus template family RC-01 untuk Round Column?");
  // No is the default button, so a hasty Enter does not delete the template.
  EXPECT_EQ(dialogs.last()->default_button, QMessageBox::No);
  EXPECT_EQ(dialog->table()->rowCount(), 4);

  // After the refusal the same row is still selected, so only the answer differs between the two
  // attempts.
  dialogs.push(ScriptedAnswer::press(QMessageBox::Yes));
  dialog->delete_selected();
  // Table and store are checked separately: the row must vanish from the open dialog, and the
  // template must be gone from the setting.
  EXPECT_EQ(dialog->table()->rowCount(), 3);
  EXPECT_FALSE(get_all_family_templates(store.get()).contains("roundcolumn"));
  EXPECT_TRUE(dialogs.script_errors().isEmpty());
}

}  // namespace
}  // namespace kalvoro::ui

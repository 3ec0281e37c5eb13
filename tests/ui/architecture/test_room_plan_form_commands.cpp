// The planner form's edit commands: every refusal of the warning table with its text and an
// untouched draft, the quiet void placement, a void dragged out of its room, the SW menu,
// typed door widths, chaining walls after Clear Anchor, the last-action undo, and the
// warnings checked once per change of the plan.
#include "ui/architecture/room_plan_form.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

#include <functional>
#include <string>
#include <vector>

#include "core/roomplan/room_plan_curves.h"
#include "core/roomplan/room_plan_primitives.h"
#include "support/room_plan_documents.h"
#include "support/sketch_canvas_driver.h"
#include "ui/architecture/room_plan_canvas.h"
#include "ui/kit/qt_printers.h"
#include "ui/kit/scripted_dialog_responder.h"

namespace kalvoro::ui {
namespace {

using roomplan::PlanPoint;
using Form = SmartRoomFloorPlannerForm;

using test::room_plan_wall;
using test::two_room_plan;

// Members are initialised in declaration order, so host must stay above form: the initialiser
// passes its address to Form::create as the parent widget. form is a plain pointer that this
// struct does not delete.
struct Planner {
  // With no argument a test starts from the two-room plan. Passing an empty Json object gives a
  // plan without walls, which the chaining and undo-limit checks use.
  explicit Planner(const Json& document = two_room_plan()) : form(Form::create(&host)) {
    form->restore_draft_data(document);
    // Rooms are detected before a test takes its first step, so the void commands have rooms to
    // check against and the snapshots taken later already contain them.
    form->_detect_rooms();
  }
  // Exports the draft as a value, so a copy taken before a command can be compared with one taken
  // after it, or with a document kept in the undo history.
  Json document() const { return roomplan::export_room_plan_draft_dict(form->_draft); }
  // Calls the form's selection handler directly with a segment type and a row index into the outer
  // or partition list, so no painting or mouse event is needed.
  void select(const char* type, int index) {
    form->_on_segment_selected(Json{{"segment_type", type}, {"segment_index", index}});
  }
  // Coordinates are plan metres, unlike the info texts, which mostly print millimetres: an anchor
  // at (4.0, 3.0) is reported as (4000 mm, 3000 mm).
  void anchor(double x, double y) { form->canvas->set_selected_anchor_point(PlanPoint{x, y}, false); }
  // The label text includes its heading, which is why the expected strings begin with "Selection
  // Info" and a line break.
  QString info() const { return form->selection_info_label->text(); }

  QWidget host;
  Form* form;
};

// One row of the refusal table. Setup and command are kept apart because the document, the undo
// size and the dialog records are brought to a known state between them; whatever setup does is
// not counted against the command.
struct Refusal {
  const char* text;
  std::function<void(Planner&)> setup;
  std::function<void(Form&)> command;
};

// Runs each row on a planner of its own and checks four things after the command: one warning box,
// its text, an unchanged document and an unchanged undo history.
TEST(RoomPlanFormCommands, EveryRefusalWarnsWithItsTextAndLeavesTheDraft) {
  // Pushes a square void, centred at x, y and measured in metres, straight into the draft. This
  // bypasses the form's own checks, so a row can start from a void the form would refuse, such as
  // the one at (9, 9) outside the rooms, and it adds no undo step.
  const auto void_at = [](Planner& p, double x, double y, double size = 1.0) {
    p.form->_draft.voids.push_back(roomplan::RoomPlanVoid{"rect", x, y, size, size});
  };
  // The sizes are chosen so that the named rule is the one broken. In the resize overlap row the
  // first void covers x 0.5 to 1.5 and the second sits at 2.0; widened to 1.4 m it covers 1.3 to
  // 2.7 and runs 0.2 m into the first. In the move row, y 1.0 to 2.0 meets the other void's 0.5 to
  // 1.5.
  const std::vector<Refusal> refusals = {
      {"Pilih SW terlebih dahulu.", [](Planner& p) { p.select("partition", 0); },
       [](Form& f) { f._apply_selected_sw_thickness(200); }},
      {"Pilih SW terlebih dahulu.", [](Planner& p) { p.select("partition", 0); },
       [](Form& f) { f._apply_selected_sw_alignment("left"); }},
      {"Pilih SW terlebih dahulu.", [](Planner&) {}, [](Form& f) { f._delete_selected_sw(); }},
      {"Ketebalan SW harus lebih besar dari 0 mm.", [](Planner& p) { p.select("outer", 0); },
       [](Form& f) { f._apply_selected_sw_thickness(0); }},
      {"Void terpilih tidak valid.", [](Planner&) {}, [](Form& f) { f._update_void_at_index(3, 1, 1); }},
      {"Ukuran void harus lebih besar dari 0.", [&](Planner& p) { void_at(p, 1.5, 2); },
       [](Form& f) { f._update_void_at_index(0, 0, 1); }},
      {"Void harus tetap berada di dalam room yang valid.", [&](Planner& p) { void_at(p, 9, 9, 0.2); },
       [](Form& f) { f._update_void_at_index(0, 0.2, 0.2); }},
      {"Ukuran void membuat void keluar dari room.", [&](Planner& p) { void_at(p, 1.5, 2); },
       [](Form& f) { f._update_void_at_index(0, 2.9, 1); }},
      {"Ukuran void overlap dengan void lain.", [&](Planner& p) { void_at(p, 1.0, 2); void_at(p, 2.0, 2, 0.5); },
       [](Form& f) { f._update_void_at_index(1, 1.4, 0.5); }},
      {"Void terpilih tidak valid.", [](Planner&) {}, [](Form& f) { f._move_void_at_index(0, {1, 1}, std::nullopt); }},
      {"Posisi baru void overlap dengan void lain.", [&](Planner& p) { void_at(p, 1.0, 1.0); void_at(p, 1.0, 3.0); },
       [](Form& f) { f._move_void_at_index(1, {1.0, 1.5}, std::nullopt); }},
      {"Pilih tool SW atau Partition sebelum menambah segment.", [](Planner&) {},
       [](Form& f) { f._add_segment_from_inputs(); }},
      {"Length segment harus lebih besar dari 0.",
       [](Planner& p) { p.form->_handle_tool_action("outer"); p.form->segment_length->setText("0"); },
       [](Form& f) { f._add_segment_from_inputs(); }},
      {"Wall thickness harus lebih besar dari 0 mm.",
       [](Planner& p) { p.form->_handle_tool_action("partition"); p.form->segment_wall_thickness->setText("abc"); },
       [](Form& f) { f._add_segment_from_inputs(); }},
      {"Angle wajib diisi saat Direction = By Angle.",
       [](Planner& p) {
         // A tool has to be chosen first, since with none the same command is refused for the
         // missing tool.
         p.form->_handle_tool_action("outer");
         p.form->segment_direction->setCurrentText("By Angle");
         p.form->segment_angle->setText("");
       },
       [](Form& f) { f._add_segment_from_inputs(); }},
      // 1e308 mm would round to an infinite end on the snap grid.
      {"Panjang segment harus berupa angka dalam batas ±1.000.000 m.",
       [](Planner& p) { p.form->_handle_tool_action("outer"); p.form->segment_length->setText("1e308"); },
       [](Form& f) { f._add_segment_from_inputs(); }},
      {"Jarak offset harus berupa angka dalam batas ±1.000.000 m.",
       [](Planner& p) { p.select("outer", 0); p.form->offset_distance_input->setText("1e12"); },
       [](Form& f) { f._apply_offset(); }},
      {"Pilih segment terlebih dahulu untuk menempatkan door.", [](Planner&) {}, [](Form& f) { f._add_door_from_inputs(); }},
      {"Door width harus lebih besar dari 0.",
       [](Planner& p) { p.select("partition", 0); p.form->door_width_input->setText("0"); },
       [](Form& f) { f._add_door_from_inputs(); }},
      // "30" is 30 m, wider than the 4 m partition.
      {"Door width (30000 mm) tidak boleh lebih besar dari panjang segment host (4000 mm).",
       [](Planner& p) { p.select("partition", 0); p.form->door_width_input->setText("30"); },
       [](Form& f) { f._add_door_from_inputs(); }},
      {"Door width (4001 mm) tidak boleh lebih besar dari panjang segment host (4000 mm).",
       [](Planner& p) { p.select("partition", 0); p.form->door_width_input->setText("4001"); },
       [](Form& f) { f._add_door_from_inputs(); }},
      {"Door baru overlap dengan door lain pada segment yang sama.",
       [](Planner& p) {
         p.select("partition", 0);
         p.anchor(3, 2);
         // This first door is meant to succeed. It becomes part of the starting document and of
         // the undo count, so only the second door is tested for leaving no trace.
         p.form->_add_door_from_inputs();
         // Moves the anchor 0.3 m along the partition while the width field stays as it was, so
         // two equal doors wider than 0.3 m share part of the wall.
         p.anchor(3, 2.3);
       },
       [](Form& f) { f._add_door_from_inputs(); }},
      {"Pilih segment terlebih dahulu untuk membuat arc.", [](Planner&) {}, [](Form& f) { f._apply_arc_to_selected_segment(); }},
      {"Radius arc wajib diisi dan tidak boleh nol.", [](Planner& p) { p.select("outer", 0); },
       [](Form& f) { f._apply_arc_to_selected_segment(); }},
      {"Pilih node terlebih dahulu untuk membuat fillet.", [](Planner&) {}, [](Form& f) { f._apply_fillet_to_selected_node(); }},
      {"Radius fillet wajib diisi dan tidak boleh nol.", [](Planner& p) { p.anchor(6, 0); },
       [](Form& f) { f._apply_fillet_to_selected_node(); }},
      {"Void width dan length harus lebih besar dari 0.", [](Planner& p) { p.form->void_length_input->setText(""); },
       [](Form& f) { f._add_void_from_inputs(); }},
      {"Pilih room atau klik titik anchor di dalam room untuk menempatkan void.", [](Planner&) {},
       [](Form& f) { f._add_void_from_inputs(); }},
      {"Titik void harus berada di dalam room yang valid.", [](Planner& p) { p.anchor(9, 9); },
       [](Form& f) { f._add_void_from_inputs(); }},
      {"Void harus berada penuh di dalam room terpilih.", [](Planner& p) { p.anchor(2.6, 2); },
       [](Form& f) { f._add_void_from_inputs(); }},
      {"Void baru overlap dengan void lain yang sudah ada.", [&](Planner& p) { void_at(p, 1.5, 2); p.anchor(1.5, 2.2); },
       [](Form& f) { f._add_void_from_inputs(); }},
      {"Pilih segment terlebih dahulu untuk offset.", [](Planner&) {}, [](Form& f) { f._apply_offset(); }},
      {"Offset distance harus diisi dan tidak boleh nol.",
       [](Planner& p) { p.select("outer", 0); p.form->offset_distance_input->setText("0,0"); },
       [](Form& f) { f._apply_offset(); }},
      {"Pilih segment terlebih dahulu untuk trim.", [](Planner&) {}, [](Form& f) { f._apply_trim(); }},
      {"Pilih titik anchor di dalam segment untuk trim.", [](Planner& p) { p.select("outer", 0); },
       [](Form& f) { f._apply_trim(); }},
      {"Pilih segment terlebih dahulu untuk extend.", [](Planner&) {}, [](Form& f) { f._apply_extend(); }},
      {"Pilih titik target di luar segment untuk extend.", [](Planner& p) { p.select("outer", 0); },
       [](Form& f) { f._apply_extend(); }},
      {"Pilih segment terlebih dahulu untuk split.", [](Planner&) {}, [](Form& f) { f._split_selected_segment(); }},
      {"Merge membutuhkan partition segment sebagai pemisah room.", [](Planner& p) { p.select("outer", 0); },
       [](Form& f) { f._merge_selected_partition(); }},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.text);
    // A new planner for each row keeps selections, field texts and voids of one row from deciding
    // the outcome of the next.
    Planner planner;
    ScriptedDialogResponder dialogs;
    refusal.setup(planner);
    // Taken after setup, because several setups change the draft themselves by adding voids or a
    // door.
    const Json before = planner.document();
    const std::size_t undo_steps = planner.form->_undo_history.size();
    // Drops anything recorded during setup, so the count below belongs to the command alone.
    dialogs.clear();
    refusal.command(*planner.form);
    // Has to be an ASSERT, as the next lines read the first record. A failure ends the whole test,
    // so later rows are not run.
    ASSERT_EQ(dialogs.records().size(), 1u);
    EXPECT_EQ(dialogs.records()[0].kind, DialogKind::Warning);
    EXPECT_EQ(dialogs.records()[0].title, "Deziv Adev Ozazi Rirevud");
    // QString reads the plain C string as UTF-8, which matters for the rows whose text contains
    // the ± sign.
    EXPECT_EQ(dialogs.records()[0].text, refusal.text);
    EXPECT_EQ(planner.document(), before);
    // An entry pushed by a refused command would give the user an Undo press that changes nothing.
    EXPECT_EQ(planner.form->_undo_history.size(), undo_steps);
  }
}

// The expected text is obtained by making the engine refuse the same fillet on a copy of the
// draft, so rewording the engine's message does not break this test.
TEST(RoomPlanFormCommands, EngineRefusalsAreShownUnchanged) {
  Planner planner;
  ScriptedDialogResponder dialogs;
  // (1, 1) is no wall end: the engine's own fillet refusal reaches the box as it is.
  roomplan::RoomPlanDraft copy = planner.form->_draft;
  std::string engine_text;
  try {
    // The engine takes the radius in metres: 0.5 here is the same request as the "500" millimetres
    // typed into the form below.
    roomplan::apply_fillet_to_node_in_draft(copy, {1, 1}, 0.5, "");
  } catch (const std::exception& error) {
    engine_text = error.what();
  }
  // If the engine accepted the fillet there would be no message to compare with, so the test stops
  // here.
  ASSERT_FALSE(engine_text.empty());
  planner.anchor(1, 1);
  planner.form->segment_radius->setText("500");
  planner.form->_apply_fillet_to_selected_node();
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].text, QString::fromStdString(engine_text));
}

// Follows one void through a placement without a size, a valid placement, an overlapping second
// one and a refused drag. The steps share one form, so their order matters.
TEST(RoomPlanFormCommands, QuietVoidPlacementAndADraggedVoidThatLeavesItsRoom) {
  Planner planner;
  Form& form = *planner.form;
  ScriptedDialogResponder dialogs;
  form._handle_tool_action("void");
  // The lambda asks the canvas for the conversion at each call, so the driver follows the view as
  // it is then, not as it was when the driver was built.
  test::SketchCanvasDriver driver(*form.canvas, [&](const QPointF& w) { return form.canvas->_world_to_screen({w.x(), w.y()}); });
  driver.paint();

  // Only the width is emptied. The length field keeps its initial value, which the later "1200 mm
  // x 1200 mm" shows to be 1200.
  form.void_width_input->clear();
  driver.click({1.5, 2.0});
  EXPECT_EQ(planner.info(),
            "Selection Info\nUkuran void belum valid. Isi Void Width dan Void Length, lalu klik Add Void atau klik room "
            "lagi.");
  form.void_width_input->setText("1200");
  driver.click({1.5, 2.0});
  ASSERT_EQ(form._draft.voids.size(), 1u);
  EXPECT_EQ(planner.info(), "Selection Info\nVoid ditambah | 1200 mm x 1200 mm");
  // A quiet placement that overlaps says so in the text, with no box.
  form._add_void_from_inputs(PlanPoint{1.6, 2.0}, "", false);
  EXPECT_EQ(planner.info(), "Selection Info\nVoid baru overlap dengan void lain yang sudah ada.");
  // Covers the three placements so far: the missing size and the overlap were reported in the
  // label only.
  EXPECT_TRUE(dialogs.records().empty());

  // Dragging the first void until a corner leaves the room puts it back where it began.
  form._handle_tool_action("select");
  driver.paint();
  // A copy, not a reference: a reference would follow the dragged void and make the comparison
  // below pass whatever happened.
  const roomplan::RoomPlanVoid start = form._draft.voids[0];
  // The void is 1.2 m wide and was placed at x = 1.5. Moving it 1 m right puts its right edge near
  // 3.1, past the partition at x = 3.
  driver.drag({start.center_x, start.center_y}, {start.center_x + 1.0, start.center_y});
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].text, "Posisi baru void membuat void keluar dari room.");
  EXPECT_DOUBLE_EQ(form._draft.voids[0].center_x, start.center_x);
  EXPECT_DOUBLE_EQ(form._draft.voids[0].center_y, start.center_y);
}

// Records which entries of a context menu carry a check mark before answering it.
class CheckRecordingResponder : public ScriptedDialogResponder {
 public:
  // Clears the list on each call, so checked describes the latest menu only, then leaves the
  // choice of an entry to the scripted base class.
  QAction* context_menu(QMenu& menu, const QPoint& at) override {
    checked.clear();
    // A std::function, because the lambda has to call itself by name to descend into submenus.
    std::function<void(QMenu&)> collect = [&](QMenu& current) {
      for (QAction* action : current.actions()) {
        // An entry that opens a submenu is not listed itself; only the entries inside it are
        // examined.
        if (action->menu()) collect(*action->menu());
        else if (action->isChecked()) checked << action->text();
      }
    };
    collect(menu);
    return ScriptedDialogResponder::context_menu(menu, at);
  }
  QStringList checked;
};

// Runs the SW menu, door widths and wall chaining in sequence. The menu and door steps share one
// form, while chaining uses a second, empty planner.
TEST(RoomPlanFormCommands, MenusPromptsDoorWidthsAndChainedWalls) {
  Planner planner;
  Form& form = *planner.form;
  CheckRecordingResponder dialogs;
  // A partition has no menu; an SW shows its justification checked.
  form._show_segment_context_menu(Json{{"segment_type", "partition"}, {"segment_index", 0}, {"global_pos", {100, 100}}});
  EXPECT_TRUE(dialogs.records().empty());
  // Written straight into the draft, so the menu has a known mark to show and choosing LEFT is a
  // real change.
  form._draft.outer_segments[1].wall_justify = "right";
  // The answer is queued before the menu is opened, since the menu is answered inside the call.
  dialogs.push(ScriptedAnswer::menu("LEFT"));
  form._show_segment_context_menu(Json{{"segment_type", "outer"}, {"segment_index", 1}, {"global_pos", {100, 100}}});
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].options, QStringList({"AS", "LEFT", "RIGHT", "CENTRE", "Edit Ketebalan SW",
                                                       "Hapus SW"}));
  EXPECT_EQ(dialogs.checked, QStringList({"RIGHT"}));
  // The menu shows upper-case labels, while the draft stores the justification in lower case.
  EXPECT_EQ(form._draft.outer_segments[1].wall_justify, "left");
  EXPECT_EQ(planner.info(), "Selection Info\nPosisi SW diperbarui | LEFT");
  // Two answers are used up in order: the first picks the menu entry, the second fills the number
  // prompt that this entry opens.
  dialogs.push(ScriptedAnswer::menu("Edit Ketebalan SW")).push(ScriptedAnswer::number(200));
  form._show_segment_context_menu(Json{{"segment_type", "outer"}, {"segment_index", 1}, {"global_pos", {100, 100}}});
  EXPECT_EQ(dialogs.last()->title, "Edit Ketebalan SW");
  EXPECT_EQ(planner.info(), "Selection Info\nKetebalan SW diperbarui | 200 mm");
  // The plan must still have both rooms after its wall became 200 mm thick.
  EXPECT_EQ(form._draft.rooms.size(), 2u);

  // "4" is 4 m, as long as the partition; "51" is 51 mm.
  planner.select("partition", 0);
  form.door_width_input->setText("4");
  form._add_door_from_inputs();
  ASSERT_EQ(form._draft.openings.size(), 1u);
  // A door exactly as wide as its 4000 mm wall is accepted, while the refusal table rejects 4001
  // mm: the limit is inclusive.
  EXPECT_DOUBLE_EQ(form._draft.openings[0]["width_m"].get<double>(), 4.0);
  // Removing this door also makes the next one the first entry of openings, which the check below
  // relies on.
  form._delete_door_at_index(0);
  EXPECT_EQ(planner.info(), "Selection Info\nDoor dihapus | width 4000 mm");
  planner.select("outer", 0);
  planner.anchor(1.0, 0.0);
  form.door_width_input->setText("51");
  form._add_door_from_inputs();
  EXPECT_DOUBLE_EQ(form._draft.openings[0]["width_m"].get<double>(), 0.051);
  EXPECT_EQ(planner.info(), "Selection Info\nDoor ditambah pada SW | width 51 mm");

  // After Clear Anchor the next SW continues from the last SW's end; then each chains on.
  Planner fresh(Json::object());
  fresh.form->_handle_tool_action("outer");
  // Uses the form's initial inputs, which draw a wall from (0, 0) to (4, 0). The next wall is
  // expected to start at that end.
  fresh.form->_add_segment_from_inputs();
  // Without an anchor the form has to take the start of the next wall from the last SW in the
  // draft.
  fresh.form->clear_anchor_btn->click();
  EXPECT_EQ(fresh.info(), "Selection Info\nAnchor dibersihkan.");
  fresh.form->segment_direction->setCurrentText("Up");
  fresh.form->segment_length->setText("3");
  fresh.form->_add_segment_from_inputs();
  const auto& rows = fresh.form->_draft.outer_segments;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_DOUBLE_EQ(rows[1].start_x, 4.0);
  EXPECT_DOUBLE_EQ(rows[1].start_y, 0.0);
  EXPECT_EQ(fresh.info(), "Selection Info\nSW segment ditambah | 3000 mm | End (4000 mm, 3000 mm)");
  // The anchor is back at the new wall's end: 3 m up from (4, 0) gives (4, 3), ready for another
  // wall.
  EXPECT_EQ(fresh.form->canvas->selected_anchor_point(), (PlanPoint{4.0, 3.0}));
  EXPECT_TRUE(dialogs.script_errors().isEmpty()) << dialogs.script_errors().join("; ").toStdString();
}

// One undo scenario. edit may perform several actions, of which only the last is undone; text is
// the label expected after that.
struct UndoCase {
  const char* name;
  std::function<void(Planner&)> edit;
  const char* text;
};

// Compares the restored draft with the document the history held for the last action, so no case
// needs to spell out the expected plan.
TEST(RoomPlanFormCommands, UndoRestoresTheDocumentBeforeTheLastAction) {
  const std::vector<UndoCase> cases = {
      {"a deleted wall comes back",
       [](Planner& p) {
         p.select("outer", 2);
         p.form->_delete_selected_sw();
       },
       "Selection Info\nUndo terakhir dibatalkan."},
      {"a split wall is whole again",
       [](Planner& p) {
         p.select("outer", 0);
         p.form->_split_selected_segment();
       },
       "Selection Info\nUndo terakhir dibatalkan."},
      {"the door tool undoes the last action, not the last door",
       [](Planner& p) {
         // The door comes first and the arc last, with the door tool chosen between them. Undo
         // must take back the arc and keep the door, so the general text is expected, not the one
         // for doors.
         p.select("partition", 0);
         p.form->_add_door_from_inputs();
         p.form->_handle_tool_action("door");
         p.select("outer", 0);
         p.form->_apply_arc_to_selected_segment();
       },
       "Selection Info\nUndo terakhir dibatalkan."},
      {"an added door", [](Planner& p) { p.select("partition", 0); p.form->_add_door_from_inputs(); },
       "Selection Info\nUndo door terakhir."},
      {"an added void", [](Planner& p) { p.anchor(1.5, 2); p.form->_add_void_from_inputs(); },
       "Selection Info\nUndo void terakhir."},
      {"an added wall puts the anchor at its start",
       [](Planner& p) {
         p.form->_handle_tool_action("partition");
         // The wall starts at this anchor, and the undo text must name the same point, in metres
         // with two decimals.
         p.anchor(0.0, 2.0);
         p.form->segment_length->setText("3000");
         p.form->_add_segment_from_inputs();
       },
       "Selection Info\nUndo Partition terakhir | kembali ke (0.00, 2.00)"},
      {"a room name", [](Planner& p) {
         // The name is applied to the selected room, so the selection has to come before the text
         // and the apply call.
         p.form->_on_room_selected("R-01");
         p.form->room_name_input->setText("Dapur");
         p.form->_apply_room_name();
       },
       "Selection Info\nUndo terakhir dibatalkan."},
  };
  for (const UndoCase& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    Planner planner;
    // Only the arc case needs a radius. With the field empty the arc would be refused and the door
    // would remain the last action.
    planner.form->segment_radius->setText("5000");
    ScriptedDialogResponder dialogs;
    test_case.edit(planner);
    // Guards the back() call below, which is undefined on an empty container, and proves that the
    // edit was recorded.
    ASSERT_FALSE(planner.form->_undo_history.empty());
    // Copied, so the comparison does not depend on what Undo does to the history entry.
    const Json before_last = planner.form->_undo_history.back().document;
    // Undo sits among the tool buttons, yet pressing it must not change the active tool. That is
    // why the tool is checked separately and the documents are compared section by section.
    const std::string tool = planner.form->_draft.selected_tool;
    planner.form->_tool_buttons.at("undo")->click();
    EXPECT_EQ(planner.document()["outer_segments"], before_last["outer_segments"]);
    EXPECT_EQ(planner.document()["partition_segments"], before_last["partition_segments"]);
    EXPECT_EQ(planner.document()["openings"], before_last["openings"]);
    EXPECT_EQ(planner.document()["voids"], before_last["voids"]);
    EXPECT_EQ(planner.document()["rooms"], before_last["rooms"]);
    EXPECT_EQ(planner.document()["room_memory"], before_last["room_memory"]);
    EXPECT_EQ(planner.form->_draft.selected_tool, tool);
    EXPECT_EQ(planner.info(), test_case.text);
    // Also shows that no step of the edit was refused with a box.
    EXPECT_TRUE(dialogs.records().empty());
  }
  // The start of an added wall is where Undo leaves the anchor; an empty history says so.
  Planner planner(Json::object());
  planner.form->_tool_buttons.at("undo")->click();
  EXPECT_EQ(planner.info(), "Selection Info\nBelum ada segment untuk di-undo.");
  planner.form->_handle_tool_action("outer");
  // Each wall starts at the previous wall's end, and 45 additions are enough to fill the history
  // up to its limit.
  for (int i = 0; i < 45; ++i) planner.form->_add_segment_from_inputs();
  EXPECT_EQ(planner.form->_undo_history.size(), Form::UNDO_LIMIT);
  planner.form->_undo_last_action();
  EXPECT_EQ(planner.form->_draft.outer_segments.size(), 44u);
  // The 45th wall began where the 44th ended: 44 walls of 4 m each give x = 176.
  EXPECT_EQ(planner.form->canvas->selected_anchor_point(), (PlanPoint{176.0, 0.0}));
}

}  // namespace
}  // namespace kalvoro::ui

namespace kalvoro::ui {
namespace {

// A refresh checks the plan only when it changed: selecting walls, switching tools and
// filtering the warnings reuse the records, an edit builds them again.
TEST(RoomPlanFormCommands, TheWarningsAreCheckedOncePerChangeOfThePlan) {
  // Counts how often the issue records are built: a baseline after loading, no increase for steps
  // that leave the plan alone, and one for an added wall.
  Planner planner;
  const int builds = planner.form->_issue_cache.builds();
  const int rows = planner.form->warning_table->rowCount();
  planner.select("outer", 0);
  planner.select("partition", 0);
  planner.form->_handle_tool_action("void");
  planner.form->warning_filter_combo->setCurrentText("Info Only");
  // The filter returns to the full list before the rows are counted, as a narrower filter could
  // show fewer rows from the same records.
  planner.form->warning_filter_combo->setCurrentText("All Issues");
  EXPECT_EQ(planner.form->_issue_cache.builds(), builds);
  EXPECT_EQ(planner.form->warning_table->rowCount(), rows);
  planner.form->_handle_tool_action("outer");
  planner.form->segment_length->setText("2");
  planner.form->_add_segment_from_inputs();
  // Exactly one more: adding a wall must refresh the records, but not check the plan repeatedly
  // within one edit.
  EXPECT_EQ(planner.form->_issue_cache.builds(), builds + 1);
}

}  // namespace
}  // namespace kalvoro::ui

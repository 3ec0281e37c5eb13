// The ceiling form: a fresh form and its system rules, the payload units, the checks, the
// sketch road (through a workspace that emits scripted payloads), the edit protocol as a
// window drives it, drafts, the sketch PDF, and the road to a stored item in the
// architecture window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>

#include <memory>

#include "core/common/errors.h"
#include "core/pdf/poppler_probe.h"
#include "support/test_env.h"
#include "ui/architecture/architecture_main_window.h"
#include "ui/architecture/ceiling_form.h"
#include "ui/kit/qt_printers.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/shell/main_window_test_support.h"
#include "ui/sketches/ceiling_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

// The returned pointer is the form's only owner and the form gets no parent here, so it dies with
// the test. Where a test also has a dialog responder, that is declared first and so outlives the
// form.
std::unique_ptr<CeilingForm> make_form() { return std::unique_ptr<CeilingForm>(BaseForm::create<CeilingForm>()); }

// A closed 4 m by 5 m rectangle: gross 20 m2, less a 1 m by 1 m void gives 19 m2 net, with a
// perimeter of 18 m. The 99 in the summary contradicts the geometry, so a form that copied it
// instead of measuring would fail the area checks. The void index is an empty string rather than a
// number and must come back as -1.
const Json kRectangleWithVoid = Json::parse(R"({
  "segments": [
    {"start_x": 0, "start_y": 0, "end_x": 4, "end_y": 0, "length_m": 4.0},
    {"start_x": 4, "start_y": 0, "end_x": 4, "end_y": 5, "length_m": 5.0},
    {"start_x": 4, "start_y": 5, "end_x": 0, "end_y": 5, "length_m": 4.0},
    {"start_x": 0, "start_y": 5, "end_x": 0, "end_y": 0, "length_m": 5.0}],
  "voids": [{"center_x": 2, "center_y": 2.5, "width_m": 1.0, "length_m": 1.0}],
  "selected_segment_index": 0, "selected_void_index": "", "summary": {"gross_area_m2": 99}})");

// Does nothing unless the environment variable names a folder, so normal runs write no pictures.
// The result of save is ignored: a folder that can't be written loses the picture but fails no
// test.
void maybe_grab(QWidget* widget, const QString& name) {
  if (const QString folder = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !folder.isEmpty()) {
    widget->grab().save(folder + "/" + name + ".png");
  }
}

TEST(CeilingForm, FreshFormAndSystemDefaults) {
  auto form = make_form();
  EXPECT_EQ(form->title, "Input Data Ceiling");
  EXPECT_EQ(form->ceilMark->text(), "CL-01");
  EXPECT_EQ(form->ceilFloor->text(), "Lantai 1");
  EXPECT_EQ(form->ceilSystemType->currentText(), "Engineered Furring System");
  EXPECT_EQ(form->ceilType->currentText(), "Gypsum Board Ceiling");
  EXPECT_EQ(form->ceilType->count(), 1);  // the defaults' "Gypsum Board" adds nothing
  EXPECT_EQ(form->ceilBoardSize->currentText(), "1200 x 2400 mm");
  EXPECT_EQ(form->ceilBoardThicknessMm->currentText(), "9 mm");
  // A spin box's text() includes its suffix, so these comparisons check the shown unit and the
  // number of decimals along with the value.
  EXPECT_EQ(form->ceilDrop->text(), "100 mm");
  // The field shows and holds millimetres although its name ends in M. The payload carries metres,
  // so 3000 here becomes 3.0 in get_data().
  EXPECT_EQ(form->ceilProfileLengthM->text(), "3000 mm");
  EXPECT_EQ(form->ceilMainProfile->currentText(), "Main Frame / Top Cross Rail x 3 m");
  EXPECT_EQ(form->ceilPerimeterProfile->text(), "Wall Angle / Perimeter");
  EXPECT_EQ(form->ceilMainSpacingMm->value(), 1200);
  // This spacing goes with the 9 mm board selected at the start. The 12 mm board below changes it
  // to 610.
  EXPECT_EQ(form->ceilSecondarySpacingMm->value(), 406);
  EXPECT_EQ(form->ceilHangerSpacingMm->value(), 1200);
  EXPECT_EQ(form->ceilFirstHangerOffsetMm->value(), 300);
  EXPECT_EQ(form->ceilScrewBoardFactor->text(), "20.0 pcs/m2");
  EXPECT_EQ(form->ceilScrewFrameFactor->text(), "12.0 pcs/m2");
  EXPECT_EQ(form->ceilJointTapeFactor->text(), "1.00 m/m2");
  EXPECT_EQ(form->ceilJointCompoundFactor->text(), "0.35 kg/m2");
  EXPECT_EQ(form->ceilWaste->text(), "5.0 %");
  EXPECT_EQ(form->ceilSketchSummaryLabel->text(), "Sketch kosong.");
  EXPECT_EQ(form->btn_add->text(), "INPUT CEILING KE PROYEK");
  // Page 0 holds while no item is being edited, and page 1 while one is.
  EXPECT_EQ(form->ceilSketchActionStack->currentIndex(), 0);
  EXPECT_EQ(form->ceilSketchEditBtn->text(), "Edit Sketch Tersimpan");
  // A property that was not set reads as 0 through toInt(), so a missing width fails here as well
  // as a wrong one.
  EXPECT_EQ(form->ceilSystemType->property(BaseForm::COMPACT_WIDTH_PROPERTY).toInt(), 250);
  EXPECT_EQ(form->ceilBoardThicknessMm->property(BaseForm::COMPACT_WIDTH_PROPERTY).toInt(), 92);
  EXPECT_EQ(form->field("ceilJointCompoundFactor"), form->ceilJointCompoundFactor);

  // 12 mm boards: the system's spacing for the thickness, and its values over typed ones.
  form->ceilProfileLengthM->setValue(5000);
  // Each typed value differs from its default; otherwise the reset below could not be told from a
  // field left alone.
  form->ceilMainSpacingMm->setValue(900);
  form->ceilHangerSpacingMm->setValue(800);
  form->ceilFirstHangerOffsetMm->setValue(100);
  form->ceilScrewBoardFactor->setValue(25.0);
  // The rules run on the change of index, so this has to pick a different entry and has to come
  // after the typed values. Selecting the current entry again would emit no change.
  form->ceilBoardThicknessMm->setCurrentIndex(1);
  EXPECT_EQ(form->ceilSecondarySpacingMm->value(), 610);
  EXPECT_EQ(form->ceilProfileLengthM->value(), 3000.0);
  EXPECT_EQ(form->ceilMainSpacingMm->value(), 1200);
  EXPECT_EQ(form->ceilHangerSpacingMm->value(), 1200);
  EXPECT_EQ(form->ceilFirstHangerOffsetMm->value(), 300);
  EXPECT_DOUBLE_EQ(form->ceilScrewBoardFactor->value(), 25.0);  // factors stay
  // Changing the system replaces the profile lists as well as the numbers: the main profile is
  // left with one entry, and the profile length goes from 3000 to 4000 mm.
  form->ceilSystemType->setCurrentIndex(1);
  EXPECT_EQ(form->ceilSecondarySpacingMm->value(), 600);
  EXPECT_EQ(form->ceilProfileLengthM->value(), 4000.0);
  EXPECT_EQ(form->ceilMainProfile->count(), 1);
  EXPECT_EQ(form->ceilMainProfile->currentText(), "Hollow 20x40 x 4 m");
  EXPECT_EQ(form->ceilSecondaryProfile->currentText(), "Hollow 35x35 x 4 m");

  // Units of the payload.
  form->ceilDrop->setValue(30);
  // The comparison is exact. Dividing 30 by 1000 gives the same double as the literal 0.03, so no
  // tolerance is needed.
  EXPECT_EQ(form->get_data()["ceilDrop"], 0.03);
  form->ceilDrop->setValue(0);
  // Zero is a valid drop and must be saved as zero, not replaced by the 100 mm default.
  EXPECT_EQ(form->get_data()["ceilDrop"], 0.0);
  form->ceilProfileLengthM->setValue(3000);
  EXPECT_EQ(form->get_data()["ceilProfileLengthM"], 3.0);
  EXPECT_EQ(form->get_data()["ceilSystemLabel"], "Conventional Hollow System");
  // Counted outside edit mode, where the payload has no _edit_item_id. Adding or dropping a
  // payload key means changing this number too.
  EXPECT_EQ(form->get_data().size(), 35u);

  // The look at a real size, with a sketch, then with an edit in place: texts whole and
  // the summary lines below the buttons.
  form->_apply_sketch_payload(kRectangleWithVoid);
  form->resize(1100, 720);
  form->show();
  // The layout has to settle before anything is measured; widths read earlier could be those from
  // before the resize.
  QApplication::processEvents();
  maybe_grab(form.get(), "ceiling_form");
  // Loading the form's own payload under an id turns on edit mode without changing the values,
  // which brings up the commit and cancel buttons. Applying the sketch again then marks a pending
  // change, so the status label is measured with its "ready to update" text.
  form->load_saved_item_for_edit(3, form->get_data());
  form->_apply_sketch_payload(kRectangleWithVoid);
  QApplication::processEvents();
  maybe_grab(form.get(), "ceiling_form_edit");
  for (QPushButton* button : {form->ceilSketchOpenBtn, form->ceilSketchClearBtn, form->ceilSketchCommitBtn,
                              form->ceilSketchCancelEditBtn, form->btn_add}) {
    // A button narrower than its size hint would cut its text. Only the buttons visible in edit
    // mode are listed, since a hidden stack page need not have a current layout.
    EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
  }
  for (QLabel* label : {form->ceilSketchSummaryLabel, form->ceilEditStatusLabel}) {
    EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    EXPECT_GE(label->height(), label->sizeHint().height()) << label->text().toStdString();
  }
  const QWidget* stack = form->ceilSketchActionStack;
  // Both edges are mapped to the form's coordinates because the two widgets may have different
  // parents. The bottom of the stack must not reach past the top of the summary label.
  EXPECT_LE(stack->mapTo(form.get(), QPoint(0, stack->height())).y(),
            form->ceilSketchSummaryLabel->mapTo(form.get(), QPoint(0, 0)).y());
  // Here the text itself is measured in the field's font, so the whole default text has to fit in
  // the width.
  EXPECT_GE(form->ceilPerimeterProfile->width(),
            form->ceilPerimeterProfile->fontMetrics().horizontalAdvance(form->ceilPerimeterProfile->text()));
}

TEST(CeilingForm, SketchRoadAndChecks) {
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  // click() runs the handler before it returns, and the responder answers the message box, so the
  // record is there to read at once.
  form->btn_add->click();
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Validasi Error");
  EXPECT_EQ(dialogs.records()[0].text, "Sketch ceiling masih kosong. Tambah boundary terlebih dahulu.");

  // The workspace opens with the kept state; each "Simpan ke Form" applies.
  QSignalSpy added(form.get(), &BaseForm::item_added);
  Json open = kRectangleWithVoid;
  // Drops the edge from (0,5) back to (0,0). The outline then ends at (0,5) while it starts at
  // (0,0), so it is open.
  open["segments"].erase(3);
  std::vector<Json> seen;
  // The answer must be pushed before the click, because the click runs the dialog to its end. The
  // script first notes the state the workspace opened with, so seen[n] shows what the previous
  // application left in the form. It then emits the payload and returns Rejected: the sketch
  // reaches the form through the signal, not through the dialog's result.
  const auto open_with = [&](const Json& payload) {
    dialogs.push(ScriptedAnswer::dialog([&seen, payload](QDialog& dialog) {
      // The cast is to a reference, so a dialog of another type throws instead of passing
      // unnoticed.
      auto& workspace = dynamic_cast<CeilingSketchDialog&>(dialog);
      seen.push_back(workspace.get_sketch_payload());
      emit workspace.applied(payload);
      return int(QDialog::Rejected);
    }));
    form->ceilSketchOpenBtn->click();
  };
  open_with(open);
  // An open outline may be applied and kept in the form. It is adding the item that insists on a
  // closed one, and the refusal emits no item_added.
  EXPECT_EQ(form->ceilSketchSummaryLabel->text(), "Boundary: 3 edge | Void: 1 | Closed: Belum");
  form->btn_add->click();
  EXPECT_EQ(dialogs.records().back().text, "Boundary ceiling harus tertutup sebelum disimpan.");
  EXPECT_EQ(added.count(), 0);

  open_with(kRectangleWithVoid);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1]["selected_segment_index"], 0);  // the applied 0 reaches the next sketch
  EXPECT_EQ(seen[1]["selected_void_index"], -1);
  // Three edges, not four: the second workspace opened with the open sketch applied before it, and
  // its own payload came afterwards.
  EXPECT_EQ(seen[1]["segments"].size(), 3u);
  EXPECT_EQ(form->ceilSketchSummaryLabel->text(), "Boundary: 4 edge | Void: 1 | Closed: Ya");
  EXPECT_EQ(form->btn_add->text(), "TAMBAH CEILING KE PROYEK");
  const Json data = form->get_data();
  EXPECT_EQ(data["ceilSketchGrossAreaM2"], 20.0);  // recomputed, not the sketch's summary
  // 4 x 5 = 20 gross, less the 1 x 1 void.
  EXPECT_EQ(data["ceilSketchNetAreaM2"], 19.0);
  EXPECT_FALSE(data.contains("summary"));
  form->btn_add->click();
  ASSERT_EQ(added.count(), 1);
  EXPECT_EQ(added[0][0].value<Json>()["ceilSketchSegments"].size(), 4u);

  // "Reset Sketch" has no undo: it asks first, and "No" keeps the drawing.
  form->_apply_sketch_payload(kRectangleWithVoid);
  // Clears the earlier validation messages, so that the records hold just what the reset asks.
  dialogs.clear();
  dialogs.push(ScriptedAnswer::press(QMessageBox::No));
  form->ceilSketchClearBtn->click();
  ASSERT_EQ(dialogs.records_of(DialogKind::Question).size(), 1u);
  EXPECT_EQ(dialogs.records_of(DialogKind::Question)[0].title, "Reset Sketch");
  EXPECT_EQ(dialogs.records_of(DialogKind::Question)[0].text,
            "Hapus boundary dan void sketch ceiling dari form ini?\n\nReset tidak bisa dibatalkan dengan Undo.");
  EXPECT_EQ(form->ceilSketchSummaryLabel->text(), "Boundary: 4 edge | Void: 1 | Closed: Ya");
  dialogs.push(ScriptedAnswer::press(QMessageBox::Yes));
  form->ceilSketchClearBtn->click();
  EXPECT_EQ(form->_sketch_segments.size(), 0u);
}

// Records the protocol calls a window makes: on the request it asks whether changes are
// pending and, when none are, loads the stored item.
struct FakeWindow {
  // The connections capture this and are tied to the form's lifetime, not to this object's. It
  // must therefore stay at the address where it was built, and the form must not emit either
  // signal once it is gone.
  CeilingForm& form;
  Json stored;
  std::vector<std::string> calls;

  explicit FakeWindow(CeilingForm& f, Json item) : form(f), stored(std::move(item)) {
    QObject::connect(&form, &CeilingForm::edit_saved_sketch_requested, &form, [this] {
      calls.push_back("requested");
      // Asked before loading, because loading would overwrite a sketch change that has not been
      // committed.
      if (form.has_pending_edit_changes()) {
        calls.push_back("refused");
        return;
      }
      calls.push_back("load");
      form.load_saved_item_for_edit(12, stored);
    });
    QObject::connect(&form, &BaseForm::item_added, &form, [this](const Json& payload) {
      // A payload without an id is a new item and is recorded as -1; an update carries the id it
      // was loaded with.
      calls.push_back("commit " + std::to_string(payload.value("_edit_item_id", -1LL)));
      // Edit mode ends here, on the window's side, once the item has been taken. A commit that
      // fails the form's checks emits nothing, so the form stays in edit mode with its changes.
      form.clear_edit_mode();
    });
  }
};

TEST(CeilingForm, EditProtocolAsTheWindowDrivesIt) {
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  // Starting from a fresh payload supplies every key; the lines below change only those under
  // test.
  Json stored = form->get_data();
  // The blanks must be gone in the status text and in the field after loading.
  stored["ceilMark"] = " CL-07 ";
  // An item without segments but with a length and a width: the form builds a 4 m by 5 m rectangle
  // from them, hence the four edges and closed outline expected below.
  stored["ceilSketchSegments"] = Json::array();
  stored["ceilLength"] = 4.0;
  stored["ceilWidth"] = 5.0;
  // Once the item is held as a sketch, the quantity comes back as 1, whatever was stored.
  stored["ceilQty"] = 3;
  stored["ceilWaste"] = 0;
  stored["ceilFirstHangerOffsetMm"] = 0;
  stored["ceilJointTapeFactor"] = 0.0;
  stored["ceilMainSpacingMm"] = 0;  // below the range: the field keeps its value
  stored["ceilScrewFrameFactor"] = "unreadable";
  // The window keeps its own copy of the payload, so each later load starts from these same
  // values.
  FakeWindow window(*form, stored);

  form->ceilSketchEditBtn->click();
  EXPECT_EQ(window.calls, (std::vector<std::string>{"requested", "load"}));
  EXPECT_EQ(form->ceilSketchSummaryLabel->text(), "Boundary: 4 edge | Void: 0 | Closed: Ya");
  EXPECT_EQ(form->ceilEditStatusLabel->text(), "Mode edit aktif: CL-07");
  EXPECT_FALSE(form->ceilEditStatusLabel->isHidden());
  EXPECT_EQ(form->ceilSketchActionStack->currentIndex(), 1);
  EXPECT_EQ(form->btn_add->text(), "UPDATE CEILING KE PROYEK");
  EXPECT_DOUBLE_EQ(form->ceilWaste->value(), 0.0);  // stored zeros stay zeros
  EXPECT_EQ(form->ceilFirstHangerOffsetMm->value(), 0);
  EXPECT_DOUBLE_EQ(form->ceilJointTapeFactor->value(), 0.0);
  EXPECT_EQ(form->ceilMainSpacingMm->value(), 1200);
  // A value that can't be read as a number leaves the field as it was, here at the default of 12.
  EXPECT_DOUBLE_EQ(form->ceilScrewFrameFactor->value(), 12.0);

  // Typing is no pending change; a sketch reset or application is.
  form->ceilFloor->setText("Lantai 3");
  EXPECT_FALSE(form->has_pending_edit_changes());
  dialogs.push(ScriptedAnswer::press(QMessageBox::Yes));
  form->ceilSketchClearBtn->click();
  EXPECT_TRUE(form->has_pending_edit_changes());
  EXPECT_EQ(form->ceilEditStatusLabel->text(), "Perubahan CL-07 siap diupdate.");
  // The stack shows its other page by now, but click() works on a hidden button as long as it is
  // enabled. The form still emits the request; it is the window that turns it down.
  form->ceilSketchEditBtn->click();
  EXPECT_EQ(window.calls.back(), "refused");

  // A refused update keeps the flag; get_data alone does too.
  form->ceilSketchCommitBtn->click();
  // The commit button goes through the same checks as adding, and the reset has left no boundary.
  EXPECT_EQ(dialogs.records().back().text, "Sketch ceiling masih kosong. Tambah boundary terlebih dahulu.");
  EXPECT_TRUE(form->has_pending_edit_changes());
  EXPECT_EQ(form->get_data()["_edit_item_id"], 12);
  EXPECT_TRUE(form->has_pending_edit_changes());

  form->_apply_sketch_payload(kRectangleWithVoid);
  form->ceilSketchCommitBtn->click();
  EXPECT_EQ(window.calls.back(), "commit 12");
  EXPECT_FALSE(form->has_pending_edit_changes());
  EXPECT_EQ(form->btn_add->text(), "TAMBAH CEILING KE PROYEK");
  EXPECT_TRUE(form->ceilEditStatusLabel->isHidden());

  // "Batal Edit" keeps the values.
  form->ceilSketchEditBtn->click();
  const Json loaded = form->get_data();
  EXPECT_EQ(loaded["ceilSketchSegments"].size(), 4u);
  // Derived from the edge's coordinates; the stored item had no segments to copy it from.
  EXPECT_EQ(loaded["ceilSketchSegments"][0]["direction"], "right");
  EXPECT_EQ(loaded["ceilQty"], 1);
  EXPECT_EQ(loaded["ceilGeometrySource"], "interactive_sketch");
  form->ceilSketchCancelEditBtn->click();
  EXPECT_EQ(form->btn_add->text(), "TAMBAH CEILING KE PROYEK");
  EXPECT_EQ(form->ceilSketchActionStack->currentIndex(), 0);
  EXPECT_EQ(form->ceilMark->text(), "CL-07");
  EXPECT_FALSE(form->get_data().contains("_edit_item_id"));

  // An edit round trip changes nothing; a draft always ends outside edit mode.
  form->load_saved_item_for_edit(12, loaded);
  Json again = form->get_data();
  // The comparison covers _edit_item_id too, so the load has to use the id already in the payload,
  // 12.
  EXPECT_EQ(again, loaded);
  // Sets the pending flag, so that the draft restored next has both an edit and a pending change
  // to clear.
  form->_apply_sketch_payload(kRectangleWithVoid);
  form->restore_draft_data(stored);
  EXPECT_FALSE(form->get_data().contains("_edit_item_id"));
  EXPECT_FALSE(form->has_pending_edit_changes());
  EXPECT_EQ(form->ceilSketchSummaryLabel->text(), "Boundary: 4 edge | Void: 0 | Closed: Ya");
  form->load_saved_item_for_edit(12, loaded);
  form->restore_draft_data(Json::array());  // not a map: ignored
  EXPECT_TRUE(form->get_data().contains("_edit_item_id"));
  // Still in edit mode, where get_data() carries the id; the draft leaves it out, so a restored
  // draft can't be taken for an update.
  EXPECT_FALSE(form->export_draft_data().contains("_edit_item_id"));
}

TEST(CeilingForm, SketchPdfNamesNotesAndPage) {
  ScriptedDialogResponder dialogs;
  auto form = make_form();
  // The two export calls report an empty sketch differently: the one with a file dialog shows a
  // message and returns nullopt, while the one given a path throws.
  EXPECT_EQ(form->export_sketch_pdf(), std::nullopt);
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Export Sketch PDF");
  EXPECT_EQ(dialogs.records()[0].text, "Belum ada gambar sketch ceiling yang bisa diexport.");
  EXPECT_THROW(form->export_sketch_pdf_to_path("/tmp/none.pdf"), InvalidInputError);
  EXPECT_FALSE(form->supports_sketch_pdf_export());

  form->_apply_sketch_payload(kRectangleWithVoid);
  EXPECT_TRUE(form->supports_sketch_pdf_export());
  // Without a mark, the first note falls back to plain "CL".
  form->ceilMark->clear();
  const DrawingNoteRows notes = form->_ceiling_sketch_info_rows();
  ASSERT_GE(notes.size(), 8u);
  EXPECT_EQ(notes[0], std::make_pair(QString("Element"), QString("CL | Engineered Furring System | 1 area | 19.00 m2")));
  EXPECT_EQ(notes[1], std::make_pair(QString("Floor"), QString("Lantai 1")));
  EXPECT_EQ(notes[3], std::make_pair(QString("Board"), QString("Gypsum Board | 1200x2400 | t9")));
  EXPECT_EQ(notes[4].first, "Perimeter");
  // 4 + 5 + 4 + 5; the edges of the void are not counted.
  EXPECT_EQ(notes[4].second, "18.00 m");

  const QString date = QDate::currentDate().toString("yyyyMMdd");
  dialogs.push(ScriptedAnswer::cancel_any());
  EXPECT_EQ(form->export_sketch_pdf(), std::nullopt);
  // Cancelling writes nothing, but the record still holds the path that was proposed, and its last
  // part is the default file name.
  EXPECT_EQ(QFileInfo(dialogs.records().back().directory).fileName(), "Ceiling_Sketch_" + date + ".pdf");

  // The path has no extension, so the returned name shows that .pdf was appended.
  const QString path = QString::fromStdString((::kalvoro::test::make_temp_dir("ceiling_pdf") / "CL").string());
  dialogs.push(ScriptedAnswer::path(path));
  ASSERT_EQ(form->export_sketch_pdf(), path + ".pdf");
  const std::string info = ::kalvoro::test::pdfinfo((path + ".pdf").toStdString());
  EXPECT_EQ(::kalvoro::test::pdfinfo_field(info, "Pages"), "1");
  EXPECT_EQ(::kalvoro::test::pdfinfo_field(info, "Title"), "Ceiling Sketch");
  if (const QString folder = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !folder.isEmpty()) {
    // QFile::copy refuses to overwrite, so a page from an earlier run has to go first.
    QFile::remove(folder + "/ceiling_sketch.pdf");
    QFile::copy(path + ".pdf", folder + "/ceiling_sketch.pdf");
  }
  const std::string text = ::kalvoro::test::pdftotext((path + ".pdf").toStdString());
  EXPECT_NE(text.find("Furring System"), std::string::npos) << text;
  // 8 pieces of the default 3 m profile make 24 m.
  EXPECT_NE(text.find("24.00 m | 8 btg"), std::string::npos) << text;
}

using test::WorkspaceTest;

// Picks the direction by its item data, not by the label shown. Lengths are typed in millimetres
// while the payload holds metres, and both inputs must be set before the click that adds the edge.
void add_edge(CeilingSketchDialog& workspace, const QString& direction, double length_mm) {
  workspace.segment_direction->setCurrentIndex(workspace.segment_direction->findData(direction));
  workspace.segment_length->setValue(length_mm);
  workspace.add_segment_btn->click();
}

TEST_F(WorkspaceTest, CeilingFromTheSketchToAStoredItem) {
  const long long first = make_project("Plafon A", "architecture");
  const long long second = make_project("Plafon B", "architecture");
  auto* window = open_window<ArchitectureMainWindow>(WindowStart::for_routing);
  window->load_project(first);
  window->element_tabs->setCurrentIndex(2);  // "Ceiling"
  auto* form = dynamic_cast<CeilingForm*>(window->get_form("ceiling"));
  ASSERT_NE(form, nullptr);

  // Three edges lead from the origin to (0,5) in metres, and closing adds the missing 5 m side.
  // The 1 m by 2 m void takes 2 m2 from 20, which gives the 18 m2 expected in the stored item.
  dialogs.push(ScriptedAnswer::dialog([](QDialog& dialog) {
    auto& workspace = dynamic_cast<CeilingSketchDialog&>(dialog);
    add_edge(workspace, "right", 4000);
    add_edge(workspace, "up", 5000);
    add_edge(workspace, "left", 4000);
    workspace.close_boundary_btn->click();
    workspace.void_width->setValue(1000);
    workspace.void_length->setValue(2000);
    workspace.add_void_btn->click();
    workspace.save_btn->click();
    maybe_grab(&workspace, "ceiling_sketch_from_form");
    return int(QDialog::Rejected);  // closed after "Simpan ke Form"
  }));
  form->ceilSketchOpenBtn->click();
  // Checked first, so that a failure inside the dialog script is reported as such and not as a
  // wrong summary.
  ASSERT_TRUE(dialogs.script_errors().empty());
  EXPECT_EQ(form->ceilSketchSummaryLabel->text(), "Boundary: 4 edge | Void: 1 | Closed: Ya");
  ASSERT_EQ(form->btn_add->text(), "TAMBAH CEILING KE PROYEK");

  form->btn_add->click();
  std::vector<ItemRecord> items = get_database().get_items(first);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].element_type, "ceiling");
  EXPECT_EQ(items[0].data["ceilMark"], "CL-01");
  EXPECT_EQ(items[0].data["ceilFloor"], "Lantai 1");
  EXPECT_EQ(items[0].data["ceilSketchNetAreaM2"], 18.0);
  EXPECT_EQ(items[0].data["ceilSketchVoids"].size(), 1u);
  EXPECT_EQ(form->_sketch_segments.size(), 4u);  // the re-applied template keeps the sketch
  // Adding the same data again must not create a second item; the status bar says that nothing
  // changed.
  form->btn_add->click();
  EXPECT_EQ(get_database().get_items(first).size(), 1u);
  EXPECT_TRUE(window->statusBar()->currentMessage().startsWith("Tidak ada perubahan"))
      << window->statusBar()->currentMessage().toStdString();

  QSignalSpy requested(form, &CeilingForm::edit_saved_sketch_requested);
  form->ceilSketchEditBtn->click();
  EXPECT_EQ(requested.count(), 1);

  // The draft survives a project switch; the toolbar writes the page.
  form->ceilFloor->setText("Lantai 2");
  window->load_project(second);
  ::kalvoro::test::settle();
  window->load_project(first);
  ::kalvoro::test::settle();
  // The pointer is fetched again after the switch, so the test does not depend on the same form
  // object surviving it.
  form = dynamic_cast<CeilingForm*>(window->get_form("ceiling"));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->ceilFloor->text(), "Lantai 2");
  EXPECT_EQ(form->_sketch_segments.size(), 4u);
  // The edit was requested before the switch, but the form comes back from its draft, outside edit
  // mode.
  EXPECT_FALSE(form->get_data().contains("_edit_item_id"));

  const QString path = QString::fromStdString((::kalvoro::test::make_temp_dir("ceiling_toolbar") / "CL-01.pdf").string());
  dialogs.push(ScriptedAnswer::path(path));
  window->export_sketch_pdf();
  // This path already ends in .pdf, so the file must appear under exactly this name, with no
  // second extension.
  ASSERT_TRUE(QFileInfo::exists(path));
  EXPECT_EQ(::kalvoro::test::pdfinfo_field(::kalvoro::test::pdfinfo(path.toStdString()), "Pages"), "1");
  const std::string text = ::kalvoro::test::pdftotext(path.toStdString());
  EXPECT_NE(text.find("CL-01 | Engineered"), std::string::npos) << text;
}

}  // namespace
}  // namespace kalvoro::ui

// The project setup dialog and the open-project dialog, driven without ever blocking: the
// tests fill the widgets and press the buttons, and boxes are answered by a script.
#include <SQLiteCpp/Statement.h>

#include <cstdlib>
#include <ctime>
#include <optional>

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "ui/kit/button_looks.h"
#include "ui/kit/qt_printers.h"
#include "ui/shell/test_project_support.h"

namespace kalvoro::ui {
namespace {

using test::ProjectWindowTest;

// Writes a picture of a dialog when KALVORO_SCREENSHOT_DIR names a folder, for a look by eye.
void save_picture(QWidget& widget, const QString& name) {
  // With the variable unset or empty the function returns before touching the widget, so a normal
  // run writes no file and the widget stays shown or hidden as it was.
  const QString folder = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  widget.show();
  // Lets the pending layout and paint events run, so that the picture shows the finished dialog.
  QApplication::processEvents();
  widget.grab().save(QDir(folder).filePath(name));
  // The widget ends up hidden, but only when a picture was taken. Later grabs still work, since
  // grab() also renders hidden widgets; checks on visibility have to come before the call.
  widget.hide();
}

// ---- Project setup dialog -----------------------------------------------------------------

TEST(ProjectSetupDialogTest, DefaultsAreTheNewProjectTexts) {
  ScriptedDialogResponder dialogs;
  ProjectSetupDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), "Setup Proyek Baru - Kalvoro");
  EXPECT_EQ(dialog.heading_label->text(), "SETUP PROYEK BARU");
  EXPECT_EQ(dialog.ok_btn->text(), "LANJUTKAN");
  EXPECT_EQ(dialog.cancel_btn->text(), "BATAL");
  EXPECT_EQ(dialog.date_input->date(), QDate::currentDate());
  EXPECT_EQ(dialog.scope_input->count(), 2);
  // The text is for display, while the item data holds the lower-case value that get_data()
  // returns as the scope.
  EXPECT_EQ(dialog.scope_input->itemText(0), "Structure");
  EXPECT_EQ(dialog.scope_input->itemData(1).toString(), "architecture");
  EXPECT_TRUE(dialog.scope_input->isEnabled());
  EXPECT_EQ(dialog.size(), QSize(536, 670));
  // Only the start is compared, so a new version number does not break the test.
  EXPECT_TRUE(dialog.footer_label->text().startsWith("KALVORO versi "));
  EXPECT_EQ(dialog.name_input->placeholderText(), "Contoh: Gedung Perkantoran XYZ");
  save_picture(dialog, "project_setup_dialog.png");
}

TEST(ProjectSetupDialogTest, ConfirmTextIsShownInCapitals) {
  struct Case {
    QString confirm;
    QString title;
    QString button;
    QString heading;
  };
  // The heading is the window title in capitals without its " - Kalvoro" ending: "Save Project As
  // - Kalvoro" gives "SAVE PROJECT AS". A title without that ending is used whole. The button
  // shows the confirm text in capitals, or "LANJUTKAN" when that is empty.
  const Case cases[] = {
      {"Save As", "Save Project As - Kalvoro", "SAVE AS", "SAVE PROJECT AS"},
      {"Simpan Project", "Save Project - Kalvoro", "SIMPAN PROJECT", "SAVE PROJECT"},
      {"", "Proyek", "LANJUTKAN", "PROYEK"},
  };
  for (const Case& c : cases) {
    // The empty Json leaves the fields at their defaults, and the final false locks the scope box.
    ProjectSetupDialog dialog(nullptr, Json(), c.title, c.confirm, false);
    EXPECT_EQ(dialog.ok_btn->text(), c.button) << c.confirm.toStdString();
    EXPECT_EQ(dialog.heading_label->text(), c.heading);
    EXPECT_FALSE(dialog.scope_input->isEnabled());
  }
}

TEST(ProjectSetupDialogTest, AppliesAndGivesBackProjectData) {
  // Each case looks at both directions: what the widgets show once the data is applied, and what
  // get_data() makes of those widgets.
  struct Case {
    const char* label;
    Json data;
    QString name;
    QString location_field;
    QDate date;
    QString scope;
    Json expected;
  };
  // Read once, so that the field and the returned text are compared with the same day in every
  // case that falls back to today.
  const QDate today = QDate::currentDate();
  const QString today_text = today.toString("yyyy-MM-dd");
  // In project data "-" stands for no location. The field shows it as empty, and an empty field is
  // returned as "-", so the cases that leave the location out end with "-" as well.
  const Case cases[] = {
      {"full data, blanks trimmed on the way back",
       Json{{"name", "  Gedung A "}, {"location", " Bandung "}, {"date", "2025-02-03"}, {"scope", "architecture"}},
       "  Gedung A ", " Bandung ", QDate(2025, 2, 3), "architecture",
       Json{{"name", "Gedung A"}, {"location", "Bandung"}, {"date", "2025-02-03"}, {"scope", "architecture"}}},
      {"location '-' shows empty and comes back as '-'",
       Json{{"name", "Gudang"}, {"location", "-"}, {"date", "2024-12-31"}, {"scope", "structure"}}, "Gudang", "",
       QDate(2024, 12, 31), "structure",
       Json{{"name", "Gudang"}, {"location", "-"}, {"date", "2024-12-31"}, {"scope", "structure"}}},
      {"a date that is not yyyy-MM-dd keeps today", Json{{"name", "X"}, {"date", "31/12/2024"}}, "X", "", today,
       "structure", Json{{"name", "X"}, {"location", "-"}, {"date", today_text.toStdString()}, {"scope", "structure"}}},
      {"scope in capitals with blanks", Json{{"name", "Y"}, {"scope", " ARCHITECTURE "}}, "Y", "", today,
       "architecture",
       Json{{"name", "Y"}, {"location", "-"}, {"date", today_text.toStdString()}, {"scope", "architecture"}}},
      {"an unknown scope leaves the first entry", Json{{"name", "Z"}, {"scope", "mep"}}, "Z", "", today, "structure",
       Json{{"name", "Z"}, {"location", "-"}, {"date", today_text.toStdString()}, {"scope", "structure"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ProjectSetupDialog dialog(nullptr, c.data);
    EXPECT_EQ(dialog.name_input->text(), c.name);
    EXPECT_EQ(dialog.location_input->text(), c.location_field);
    EXPECT_EQ(dialog.date_input->date(), c.date);
    EXPECT_EQ(dialog.scope_input->currentData().toString(), c.scope);
    // Compares the whole object, so a missing or an additional key fails as well as a wrong value.
    EXPECT_EQ(dialog.get_data(), c.expected);
  }
}

TEST(ProjectSetupDialogTest, EmptyOrMissingDataChangesNothing) {
  // Starts with filled fields, because only then would an unwanted reset to blank be noticed.
  ProjectSetupDialog dialog(nullptr, Json{{"name", "Awal"}, {"location", "Solo"}});
  // Null, an empty object and an empty array all count as no data. set_data() has to leave the
  // fields alone rather than fall back to its defaults.
  for (const Json& nothing : {Json(), Json::object(), Json::array()}) {
    dialog.set_data(nothing);
    EXPECT_EQ(dialog.name_input->text(), "Awal");
    EXPECT_EQ(dialog.location_input->text(), "Solo");
  }
}

TEST(ProjectSetupDialogTest, ArchitectureProjectKeepsItsScopeWhenScopeIsFixed) {
  ProjectRecord record;
  record.name = "Rumah";
  record.location = "-";
  record.date = "2026-03-04";
  record.scope = "architecture";
  // Goes through to_json() so that the keys a stored record writes are tested against the keys the
  // dialog reads.
  ProjectSetupDialog dialog(nullptr, record.to_json(), "Save Project - Kalvoro", "Simpan Project", false);
  EXPECT_EQ(dialog.scope_input->currentText(), "Architecture");
  EXPECT_FALSE(dialog.scope_input->isEnabled());
  EXPECT_EQ(dialog.location_input->text(), "");
  // A disabled box still has to report its value; otherwise saving an architecture project would
  // change its scope.
  EXPECT_EQ(dialog.get_data()["scope"], "architecture");
  EXPECT_EQ(dialog.get_data()["location"], "-");
}

TEST(ProjectSetupDialogTest, EmptyNameIsRefusedAndTheDialogStaysOpen) {
  ScriptedDialogResponder dialogs;
  ProjectSetupDialog dialog;
  dialog.show();
  // hasFocus() can only be true inside the active window, and a test run may not activate the
  // dialog by itself.
  QApplication::setActiveWindow(&dialog);
  // Blanks only: the name has to be trimmed before it is checked, or this would pass as filled in.
  dialog.name_input->setText("   ");
  // Puts the focus elsewhere first, so that finding it in the name field later proves that the
  // refusal moved it there.
  dialog.location_input->setFocus();
  dialog.ok_btn->click();
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].kind, DialogKind::Warning);
  EXPECT_EQ(dialogs.records()[0].title, "Validasi Error");
  EXPECT_EQ(dialogs.records()[0].text, "Nama proyek wajib diisi!");
  EXPECT_TRUE(dialog.isVisible());
  // Rejected is also the value of a dialog that has not finished yet, so it is the visibility
  // check above that shows the dialog is still open.
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_TRUE(dialog.name_input->hasFocus());

  dialog.name_input->setText("Gedung B");
  // The same dialog accepts once a name is there, so a refusal leaves nothing behind that blocks a
  // second try.
  dialog.ok_btn->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(dialog.isVisible());
}

TEST(ProjectSetupDialogTest, CancelRejects) {
  ProjectSetupDialog dialog;
  dialog.show();
  dialog.name_input->setText("Tidak jadi");
  dialog.cancel_btn->click();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  // The result reads Rejected even before the click, so this is the check that proves the button
  // closed the dialog.
  EXPECT_FALSE(dialog.isVisible());
}

TEST(ProjectSetupDialogTest, CalendarPopUpFollowsTheDateField) {
  ProjectSetupDialog dialog(nullptr, Json{{"name", "K"}, {"date", "2025-07-14"}});
  dialog.show();
  ASSERT_FALSE(dialog.date_calendar->isVisible());
  // The button toggles: this click opens the calendar, the next one closes it, and the third opens
  // it again for choosing a day.
  dialog.date_picker_btn->click();
  EXPECT_TRUE(dialog.date_calendar->isVisible());
  EXPECT_EQ(dialog.date_calendar->selectedDate(), QDate(2025, 7, 14));
  // Below the date row, in screen coordinates.
  EXPECT_GT(dialog.date_calendar->pos().y(), dialog.date_input->mapToGlobal(QPoint(0, 0)).y());
  dialog.date_picker_btn->click();
  EXPECT_FALSE(dialog.date_calendar->isVisible());

  dialog.date_picker_btn->click();
  // Emits the calendar's own signal in place of a mouse click on a day, so the test does not
  // depend on where that day is drawn.
  emit dialog.date_calendar->clicked(QDate(2025, 8, 1));
  EXPECT_EQ(dialog.date_input->date(), QDate(2025, 8, 1));
  EXPECT_FALSE(dialog.date_calendar->isVisible());
  EXPECT_EQ(dialog.get_data()["date"], "2025-08-01");
}

// The month and year of both calendars stand in dark text on the pale navigation bar: the
// painted bar has dark pixels where those buttons are.
TEST(ProjectSetupDialogTest, CalendarMonthAndYearAreDarkOnThePaleBar) {
  ProjectSetupDialog dialog(nullptr, Json{{"name", "K"}, {"date", "2025-07-14"}});
  dialog.show();
  dialog.date_picker_btn->click();
  QApplication::processEvents();
  // Counts the pixels in the area with a lightness under 110 on the scale of 0 to 255. QRect's
  // right() and bottom() are the last pixels inside, hence the "<=" in both loops; valid() skips
  // whatever lies beyond the image.
  const auto dark_pixels = [](const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        if (image.valid(x, y) && QColor(image.pixel(x, y)).lightness() < 110) ++count;
      }
    }
    return count;
  };
  // The dialog has two separate calendars, its own pop-up and the one inside the date field, and
  // each needs the dark text.
  for (QCalendarWidget* calendar : {dialog.date_calendar, dialog.date_input->calendarWidget()}) {
    // These object names come from inside Qt. The ASSERT stops the test if they are not found,
    // instead of letting it use a null pointer.
    auto* bar = calendar->findChild<QWidget*>("qt_calendar_navigationbar");
    ASSERT_NE(bar, nullptr);
    // The date field's calendar has not been opened here, so it needs a sensible size before its
    // buttons have a usable position.
    calendar->resize(calendar->sizeHint());
    // The bar is painted as a whole because the buttons' geometry is relative to it, so their
    // rectangles can be used directly as areas of this image.
    const QImage painted = bar->grab().toImage();
    for (const char* name : {"qt_calendar_monthbutton", "qt_calendar_yearbutton"}) {
      auto* button = bar->findChild<QWidget*>(name);
      ASSERT_NE(button, nullptr) << name;
      EXPECT_GT(dark_pixels(painted, button->geometry()), 10) << name;
    }
  }
  save_picture(*dialog.date_calendar, "project_setup_calendar.png");
  // save_picture() hides the calendar only when it takes a picture, so it is closed here for the
  // normal run.
  dialog.date_calendar->hide();
}

// ---- Open-project dialog ------------------------------------------------------------------

class OpenProjectDialogTest : public ProjectWindowTest {
 protected:
  // Finds the first row with that name in column 0. Callers pass the result straight to item(),
  // which returns null for -1, so the name has to be in the list.
  static int row_of(OpenProjectDialog& dialog, const QString& name) {
    for (int row = 0; row < dialog.project_table->rowCount(); ++row) {
      if (dialog.project_table->item(row, 0)->text() == name) return row;
    }
    return -1;
  }
  // Gives the names from top to bottom, so comparing the result also checks the order of the rows.
  static QStringList names(OpenProjectDialog& dialog) {
    QStringList out;
    for (int row = 0; row < dialog.project_table->rowCount(); ++row) out << dialog.project_table->item(row, 0)->text();
    return out;
  }
};

TEST_F(OpenProjectDialogTest, EmptyStoreShowsNothingToChoose) {
  OpenProjectDialogOptions options;
  // The delete button is only created when this is set; without it delete_btn stays null.
  options.allow_delete = true;
  OpenProjectDialog dialog(get_database(), nullptr, options);
  EXPECT_EQ(dialog.windowTitle(), "Open Project - Kalvoro");
  EXPECT_EQ(dialog.project_table->rowCount(), 0);
  EXPECT_FALSE(dialog.open_btn->isEnabled());
  ASSERT_NE(dialog.delete_btn, nullptr);
  EXPECT_FALSE(dialog.delete_btn->isEnabled());
  // Called directly, because click() does nothing on a disabled button and the handler has to cope
  // with a missing selection by itself.
  dialog.on_open_clicked();
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(dialog.selected_project_id.has_value());
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Open Project");
  EXPECT_EQ(dialogs.records()[0].text, "Pilih project terlebih dahulu.");
}

TEST_F(OpenProjectDialogTest, ListsActiveProjectsWithTheirColumns) {
  const long long first = make_project("Gedung A");
  const long long second = make_project("Rumah B", "architecture");
  get_database().add_item(first, "beam", Json{{"beamMark", "B-01"}});
  get_database().add_item(first, "beam", Json{{"beamMark", "B-02"}});
  // Comes after the items were added to "Gedung A", since adding an item renews a project's update
  // time too. This way "Rumah B" is the last one touched and is expected on top.
  get_database().update_project(second, ProjectChanges{.location = std::string("Solo")});
  const long long archived = make_project("Lama");
  get_database().archive_project(archived);

  OpenProjectDialog dialog(get_database());
  QStringList headers;
  for (int column = 0; column < dialog.project_table->columnCount(); ++column) {
    headers << dialog.project_table->horizontalHeaderItem(column)->text();
  }
  EXPECT_EQ(headers, QStringList({"Nama Proyek", "Scope", "Lokasi", "Tanggal", "Items", "Update"}));
  EXPECT_EQ(dialog.delete_btn, nullptr);
  EXPECT_FALSE(dialog.project_table->verticalHeader()->isVisible());
  EXPECT_EQ(dialog.project_table->editTriggers(), QAbstractItemView::NoEditTriggers);
  ASSERT_EQ(dialog.project_table->rowCount(), 2);
  // The store's order: most recently updated first.
  EXPECT_EQ(names(dialog), QStringList({"Rumah B", "Gedung A"}));
  // The first row is chosen from the start, which is why the open button is enabled without a
  // click.
  EXPECT_EQ(dialog.project_table->currentRow(), 0);
  EXPECT_TRUE(dialog.open_btn->isEnabled());

  // Rows are looked up by name so that the column checks below do not depend on the sort order.
  const int a = row_of(dialog, "Gedung A");
  const int b = row_of(dialog, "Rumah B");
  EXPECT_EQ(dialog.project_table->item(a, 1)->text(), "Structure");
  EXPECT_EQ(dialog.project_table->item(b, 1)->text(), "Architecture");
  EXPECT_EQ(dialog.project_table->item(b, 2)->text(), "Solo");
  EXPECT_EQ(dialog.project_table->item(a, 3)->text(), "2026-01-05");
  EXPECT_EQ(dialog.project_table->item(a, 4)->text(), "2");
  EXPECT_EQ(dialog.project_table->item(b, 4)->text(), "0");
  // The id is stored in all six cells of the row, so it can be read from whichever column was
  // clicked.
  for (int column = 0; column < 6; ++column) {
    EXPECT_EQ(dialog.project_table->item(a, column)->data(Qt::UserRole).toLongLong(), first);
  }

  // A double click chooses the row.
  const QRect cell = dialog.project_table->visualItemRect(dialog.project_table->item(a, 0));
  dialog.show();
  // "Rumah B" is the current row until now, so getting the id of "Gedung A" below proves that the
  // clicks moved the selection.
  QTest::mouseClick(dialog.project_table->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(dialog.project_table->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.selected_project_id, first);
  save_picture(dialog, "open_project_dialog.png");
}

// The colour a button is painted in, a little inside its left edge (clear of its text).
QColor painted_fill(QPushButton& button) {
  const QImage image = button.grab().toImage();
  return image.pixelColor(10, image.height() / 2);
}

TEST_F(OpenProjectDialogTest, DeleteIsPaintedRedBesideTheBlueButtons) {
  make_project("Gedung A");
  OpenProjectDialogOptions options;
  options.allow_delete = true;
  OpenProjectDialog dialog(get_database(), nullptr, options);
  ASSERT_NE(dialog.delete_btn, nullptr);
  EXPECT_EQ(dialog.delete_btn->objectName(), DANGER_BUTTON_NAME);
  dialog.show();
  QApplication::processEvents();
  const QColor red = painted_fill(*dialog.delete_btn);
  const QColor blue = painted_fill(*dialog.open_btn);
  // Compares colour channels with a margin instead of exact values, so a slightly different shade
  // of red or blue still passes.
  EXPECT_GT(red.red(), red.blue() + 60) << red.name().toStdString();
  EXPECT_GT(blue.blue(), blue.red() + 40) << blue.name().toStdString();
  save_picture(dialog, "open_project_dialog_delete.png");

  // Without a selection both are disabled, and look it: paler and greyer than enabled.
  dialog.project_table->clearSelection();
  // clearSelection() leaves the current cell in place, so that is dropped too; only then is no
  // project chosen.
  dialog.project_table->setCurrentCell(-1, -1);
  ASSERT_FALSE(dialog.open_btn->isEnabled());
  const QColor dimmed = painted_fill(*dialog.open_btn);
  // Measured against the same button while enabled, so the test asks for a visible difference and
  // not for one particular grey.
  EXPECT_LT(dimmed.hsvSaturation(), blue.hsvSaturation());
  EXPECT_GT(dimmed.lightness(), blue.lightness());
  save_picture(dialog, "open_project_dialog_disabled.png");
}

TEST_F(OpenProjectDialogTest, UpdateTimesShowInLocalTime) {
  const long long id = make_project("Waktu WIB");
  {
    // Writes to the table directly, because changes made through the store stamp the present time.
    // The inner block closes this connection before the dialog reads the list.
    SQLite::Database connection = get_database()._connection();
    // A late hour on purpose: 20:30 plus seven hours is 03:30 on the following day, so the date
    // has to change along with the time.
    SQLite::Statement statement(connection, "UPDATE projects SET updated_at = '2026-01-05 20:30:00' WHERE id = ?");
    statement.bind(1, static_cast<int64_t>(id));
    statement.exec();
  }
  const char* old_tz = std::getenv("TZ");
  // Copied into a string, because the pointer from getenv() may no longer be valid once setenv()
  // has changed the variable.
  const std::optional<std::string> previous = old_tz ? std::optional<std::string>(old_tz) : std::nullopt;
  ::setenv("TZ", "Asia/Jakarta", 1);
  ::tzset();
  // Built and read while the Jakarta zone is in force. The text is kept in "shown", so the old
  // zone can be put back before the comparison.
  OpenProjectDialog dialog(get_database());
  const QString shown = dialog.project_table->item(row_of(dialog, "Waktu WIB"), 5)->text();
  // A variable that was absent is removed again and not set to empty, since an empty TZ means UTC
  // and not the system's zone.
  if (previous) ::setenv("TZ", previous->c_str(), 1); else ::unsetenv("TZ");
  ::tzset();
  EXPECT_EQ(shown, "2026-01-06 03:30:00");  // UTC+7
}

TEST_F(OpenProjectDialogTest, ArchivedListOffersRestoreWithoutDelete) {
  make_project("Aktif");
  const long long archived = make_project("Diarsipkan");
  get_database().archive_project(archived);
  OpenProjectDialogOptions options;
  options.show_archived = true;
  options.title_text = "Restore Archived Project";
  options.action_text = "Restore";
  options.allow_delete = true;  // never honoured for the archive
  OpenProjectDialog dialog(get_database(), nullptr, options);
  EXPECT_EQ(dialog.windowTitle(), "Restore Archived Project - Kalvoro");
  EXPECT_EQ(dialog.delete_btn, nullptr);
  EXPECT_EQ(dialog.open_btn->text(), "Restore");
  EXPECT_EQ(names(dialog), QStringList({"Diarsipkan"}));
  // No row was clicked: as in the active list, the first one is already selected when the dialog
  // opens.
  EXPECT_EQ(dialog.get_selected_project_id(), archived);
}

TEST_F(OpenProjectDialogTest, PermanentDeleteKeepsTheDialogOpenAndSelectsTheNextRow) {
  struct Case {
    const char* label;
    int projects;
    int delete_row;
    int expected_row;  // -1: empty list
  };
  // The new row is the deleted one, capped at the last row left. Of three projects, deleting row 2
  // leaves rows 0 and 1, so row 1 is chosen; deleting row 0 keeps row 0. Deleting the only project
  // gives -1.
  const Case cases[] = {
      {"last of three selects the new last row", 3, 2, 1},
      {"first of three selects the row now first", 3, 0, 0},
      {"the only project leaves an empty list", 1, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // All cases share one store. Without this the two projects left over from the first case would
    // be listed with the three of the second, and the row counts would be wrong.
    for (const ProjectRecord& project : all_projects()) get_database().delete_project(project.id);
    // Every project gets its item before the list is read: adding one later bumps that
    // project's update time and, across a clock second, reorders the list.
    for (int i = 0; i < c.projects; ++i) {
      get_database().add_item(make_project("P" + std::to_string(i)), "slab", Json::object());
    }
    OpenProjectDialogOptions options;
    options.allow_delete = true;
    OpenProjectDialog dialog(get_database(), nullptr, options);
    dialog.project_table->selectRow(c.delete_row);
    // Name and id are read before the deletion, as the row is gone afterwards. Which project
    // stands in the row depends on the update times, so the name is not assumed.
    const QString name = dialog.project_table->item(c.delete_row, 0)->text();
    const long long id = *dialog.get_selected_project_id();
    dialogs.clear();
    dialogs.push(ScriptedAnswer::press(QMessageBox::Yes));
    dialog.on_delete_clicked();

    // The confirmation and the message of success. Only the first gets a scripted answer, the Yes.
    ASSERT_EQ(dialogs.records().size(), 2u);
    EXPECT_EQ(dialogs.records()[0].kind, DialogKind::Warning);
    EXPECT_EQ(dialogs.records()[0].title, "Delete Project");
    EXPECT_EQ(dialogs.records()[0].text,
              "Hapus project '" + name +
                  "'?\n\nSemua data project di database akan dihapus permanen.\nTotal item: 1\n\n"
                  "File Excel eksternal tidak akan dihapus.");
    EXPECT_EQ(dialogs.records()[1].text, "Project '" + name + "' berhasil dihapus.");
    EXPECT_FALSE(get_database().get_project(id, true).has_value());
    // The project had one item, as its confirmation said, so a count of 0 shows that the items are
    // deleted along with it.
    EXPECT_EQ(get_database().get_item_count(id), 0);
    EXPECT_EQ(dialog.project_table->rowCount(), c.projects - 1);
    EXPECT_EQ(dialog.project_table->currentRow(), c.expected_row);
    EXPECT_EQ(dialog.open_btn->isEnabled(), c.expected_row >= 0);
    EXPECT_EQ(dialog.delete_btn->isEnabled(), c.expected_row >= 0);
    // Highlighting the next row does not choose it: the id stays empty and the dialog unaccepted
    // until the user opens a project.
    EXPECT_FALSE(dialog.selected_project_id.has_value());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
  }
}

TEST_F(OpenProjectDialogTest, DeleteIsRefusedForTheOpenProjectAndStopsWithoutYes) {
  const long long open_id = make_project("Sedang Dibuka");
  const long long other = make_project("Lain");
  OpenProjectDialogOptions options;
  options.allow_delete = true;
  // Tells the dialog which project the window has open; that one is listed like the others but may
  // not be deleted.
  options.current_project_id = open_id;
  OpenProjectDialog dialog(get_database(), nullptr, options);

  dialog.project_table->selectRow(row_of(dialog, "Sedang Dibuka"));
  dialog.on_delete_clicked();
  ASSERT_EQ(dialogs.records().size(), 1u);  // refused before any confirmation
  EXPECT_EQ(dialogs.records()[0].kind, DialogKind::Information);
  EXPECT_EQ(dialogs.records()[0].text,
            "Project yang sedang aktif dibuka tidak bisa dihapus dari daftar ini. Buka project lain terlebih dahulu.");
  EXPECT_TRUE(get_database().get_project(open_id).has_value());

  dialogs.clear();
  dialog.project_table->selectRow(row_of(dialog, "Lain"));
  dialogs.push(ScriptedAnswer::press(QMessageBox::No));
  dialog.on_delete_clicked();
  // Only the question was shown. A second record would be the message of success, so the No ended
  // the command.
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_TRUE(get_database().get_project(other).has_value());
  EXPECT_EQ(dialog.project_table->rowCount(), 2);
}

TEST_F(OpenProjectDialogTest, SelectionListTableFollowsItsOptions) {
  for (const bool alternating : {true, false}) {
    // The table is created without a parent, so the unique_ptr has to own it and free it after
    // each round.
    std::unique_ptr<QTableWidget> table(_create_selection_list_table({"A", "B"}, nullptr, alternating));
    EXPECT_EQ(table->columnCount(), 2);
    EXPECT_EQ(table->alternatingRowColors(), alternating);
    EXPECT_EQ(table->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(table->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_FALSE(table->verticalHeader()->isVisible());
  }
}

}  // namespace
}  // namespace kalvoro::ui

/*
 * Lets the user enter or change a project's name, location, start date and scope, exchanged with
 * the caller as one JSON object. The constructor builds the widgets and then fills them from the
 * initial data. Confirming first checks the name, and the caller reads the outcome back with
 * get_data. The widgets are the only copy of the values, and nothing is written to a store here.
 * Both calendars, the date field's own popup and the one under the button, end in date_input, the
 * one place the date is read from.
 */
#include "ui/shell/project_setup_dialog.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "core/common/convert.h"
#include "core/common/text.h"
#include "ui/kit/branding.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/shell/workspace_helpers.h"

namespace kalvoro::ui {

namespace {

// The card is 438 px wide with 24 px margins on both sides, which leaves 390 px, so a 386 px row
// fits with 4 px to spare. Change the card width, its margins and this value together.
constexpr int kRowWidth = 386;
// Twice the 15 px corner radius the style sheet gives the inputs, so their ends are half circles;
// a new height needs a new radius.
constexpr int kFieldHeight = 30;

// The # selectors match the object names set in build_ui and field_label. A name changed on one
// side alone raises no error; the widget just loses its look.
const char* const kDialogStyle = R"(
QDialog#ProjectSetupDialog {
  background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #06162f, stop:0.55 #0d2346, stop:1 #183861);
}
QDialog#ProjectSetupDialog QLabel { color: #f0f5ff; background: transparent; }
QFrame#SetupCard {
  background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 rgba(21, 42, 77, 228), stop:1 rgba(33, 56, 93, 238));
  border: 1px solid rgba(198, 170, 94, 110);
  border-radius: 24px;
}
QDialog#ProjectSetupDialog QLabel#SetupHeading { color: #f1d06d; font-size: 14px; font-weight: 800; letter-spacing: 0.8px; }
QDialog#ProjectSetupDialog QLabel#SetupFieldLabel { color: #f0d57d; font-size: 11px; font-weight: 700; letter-spacing: 0.3px; padding-left: 2px; }
QDialog#ProjectSetupDialog QLabel#SetupFooter { color: #c7d3e8; font-size: 11px; }
QDialog#ProjectSetupDialog QLabel#SetupScopeHint { color: #d8e1f2; font-size: 11px; padding: 4px 2px 0 2px; line-height: 1.3; }
QLineEdit, QDateEdit, QComboBox {
  padding: 6px 12px; border: 1px solid #cad4e3; border-radius: 15px; background: #fdfefe;
  font-size: 11px; font-weight: 600; color: #142847;
}
QLineEdit:focus, QDateEdit:focus, QComboBox:focus { border: 1px solid #3f6ca7; background: #ffffff; }
QDateEdit { padding-right: 34px; }
QDateEdit::drop-down, QComboBox::drop-down { width: 28px; border: none; }
QComboBox#SetupScopeInput { font-weight: bold; }
QComboBox QAbstractItemView::item { min-height: 24px; font-weight: bold; border: 1px solid #c2cedf; }
QPushButton#SetupCalendarButton {
  background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #203b63, stop:1 #2f568c);
  color: white; border: 1px solid #5678a8; border-radius: 15px; font-size: 10px; font-weight: bold;
}
QPushButton#SetupCalendarButton:hover { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #274771, stop:1 #3a659f); }
QPushButton#SetupCalendarButton:pressed { background: #24476f; }
QPushButton#SetupCancelButton {
  background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #fdfefe, stop:1 #e7edf7);
  color: #223c62; border: 1px solid #b8c7dc; border-radius: 11px; font-size: 10px; font-weight: bold;
}
QPushButton#SetupCancelButton:hover {
  background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #ffffff, stop:1 #eef3fb); border: 1px solid #97adc9;
}
QPushButton#SetupCancelButton:pressed { background: #dfe8f5; }
QPushButton#SetupConfirmButton {
  background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #e0bd4d, stop:0.5 #d5ae34, stop:1 #bf8f1e);
  color: #0f223f; border: 1px solid #a77d12; border-radius: 11px; font-size: 10px; font-weight: 800;
}
QPushButton#SetupConfirmButton:hover {
  background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #e8c861, stop:0.5 #ddb845, stop:1 #c99827);
  border: 1px solid #b78c1e;
}
QPushButton#SetupConfirmButton:pressed { background: #c99722; }
)";

// The navigation bar is pale, so its month and year buttons (and the year field that
// replaces the year button while editing) need dark text; the toolkit gives them white.
const char* const kCalendarStyle = R"(
QCalendarWidget { background: #f8fbff; border: 1px solid #9eb3d1; border-radius: 14px; }
QCalendarWidget QWidget#qt_calendar_navigationbar {
  background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #edf2f9, stop:1 #dfe8f5);
  border-bottom: 1px solid #ccd7e7;
}
QCalendarWidget QToolButton {
  color: #183152; background: transparent; border: none; border-radius: 8px;
  padding: 3px 8px; font-size: 12px; font-weight: 700;
}
QCalendarWidget QToolButton:hover { background: #d3deee; }
QCalendarWidget QToolButton:pressed { background: #c3d2e8; }
QCalendarWidget QToolButton::menu-indicator { image: none; width: 0px; }
QCalendarWidget QSpinBox {
  color: #183152; background: white; border: 1px solid #9eb3d1; border-radius: 6px;
  padding: 1px 4px; font-size: 12px; font-weight: 700;
  selection-background-color: #2f5ea8; selection-color: white;
}
QCalendarWidget QMenu { background: white; color: #183152; border: 1px solid #9eb3d1; }
QCalendarWidget QMenu::item:selected { background: #2f5ea8; color: white; }
QCalendarWidget QAbstractItemView {
  color: #183152; background: white; selection-background-color: #2f5ea8; selection-color: white;
}
QCalendarWidget QAbstractItemView:disabled { color: #9aa8bd; }
)";

QLabel* field_label(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // Every field label shares this name on purpose: here it serves as a style sheet class, not as a
  // unique key for finding a widget.
  label->setObjectName("SetupFieldLabel");
  return label;
}

// A centred 386 px row: the field label, 5 px, then the field content.
QWidget* field_row(const QString& label_text, QWidget* content, QWidget* parent) {
  auto* row = new QWidget(parent);
  row->setFixedWidth(kRowWidth);
  auto* layout = new QVBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(5);
  layout->addWidget(field_label(label_text, row));
  // Callers create the content without a parent; from here on the row owns it and deletes it with
  // itself.
  content->setParent(row);
  layout->addWidget(content);
  return row;
}

}  // namespace

ProjectSetupDialog::ProjectSetupDialog(QWidget* parent, const Json& initial_data, const QString& title,
                                       const QString& confirm_text, bool allow_scope_edit)
    : QDialog(parent) {
  // The order matters: set_data writes straight into the widgets that build_ui creates. With empty
  // initial data the defaults set there stay: today's date and the structure scope.
  build_ui(title, confirm_text, allow_scope_edit);
  set_data(initial_data);
}

void ProjectSetupDialog::build_ui(const QString& title, const QString& confirm_text, bool allow_scope_edit) {
  setObjectName("ProjectSetupDialog");
  setWindowTitle(title);
  setWindowIcon(create_brand_icon());
  // Nothing grows with its content at this fixed size, so an extra row or a longer hint has to fit
  // into the height left over by the stretch above the buttons.
  setFixedSize(536, 670);
  setStyleSheet(kDialogStyle);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(28, 16, 28, 24);
  outer->setSpacing(6);

  QLabel* logo = create_full_logo_label(296, 198, this, BrandBackground::dark);
  outer->addWidget(logo, 0, Qt::AlignHCenter);

  QString heading = title;
  // The window title keeps the suffix, the heading drops it. The match is case-sensitive, so it
  // has to happen before the heading is put in capitals.
  heading.replace(" - Kalvoro", "");
  heading_label = new QLabel(heading.toUpper(), this);
  heading_label->setObjectName("SetupHeading");
  heading_label->setAlignment(Qt::AlignCenter);
  outer->addWidget(heading_label);

  auto* card = new QFrame(this);
  card->setObjectName("SetupCard");
  card->setFixedWidth(438);
  auto* card_layout = new QVBoxLayout(card);
  card_layout->setContentsMargins(24, 20, 24, 20);
  card_layout->setSpacing(12);

  name_input = new QLineEdit;
  name_input->setPlaceholderText("Contoh: Gedung Perkantoran XYZ");
  name_input->setFixedHeight(kFieldHeight);
  card_layout->addWidget(field_row("Nama Proyek", name_input, card), 0, Qt::AlignHCenter);

  location_input = new QLineEdit;
  location_input->setPlaceholderText("Contoh: Jakarta Selatan");
  location_input->setFixedHeight(kFieldHeight);
  card_layout->addWidget(field_row("Lokasi Proyek", location_input, card), 0, Qt::AlignHCenter);

  // Kept as a member because toggle_date_calendar places the popup calendar under this row.
  date_row_ = new QWidget;
  auto* date_layout = new QHBoxLayout(date_row_);
  date_layout->setContentsMargins(0, 0, 0, 0);
  date_layout->setSpacing(8);
  date_input = new QDateEdit(QDate::currentDate(), date_row_);
  date_input->setDisplayFormat("yyyy-MM-dd");
  // Must come before the next line: Qt returns a null calendarWidget() while the calendar popup is
  // off.
  date_input->setCalendarPopup(true);
  date_input->calendarWidget()->setStyleSheet(kCalendarStyle);
  // Field, gap and button take 292 + 8 + 82 = 382 px of the 386 px row; the stretch absorbs the
  // rest.
  date_input->setFixedSize(292, kFieldHeight);
  date_picker_btn = new QPushButton("Kalender", date_row_);
  date_picker_btn->setObjectName("SetupCalendarButton");
  date_picker_btn->setFixedSize(82, 30);
  date_layout->addWidget(date_input);
  date_layout->addWidget(date_picker_btn);
  date_layout->addStretch(1);
  card_layout->addWidget(field_row("Tanggal Mulai", date_row_, card), 0, Qt::AlignHCenter);

  auto* scope_box = new QWidget;
  auto* scope_layout = new QVBoxLayout(scope_box);
  scope_layout->setContentsMargins(0, 0, 0, 0);
  scope_layout->setSpacing(5);
  scope_input = new QComboBox(scope_box);
  scope_input->setObjectName("SetupScopeInput");
  // The second argument is the value that set_data searches for and get_data returns, so the
  // visible text can change without affecting saved data. The first item added becomes the current
  // one, which makes structure the default.
  scope_input->addItem("Structure", "structure");
  scope_input->addItem("Architecture", "architecture");
  scope_input->setFixedHeight(kFieldHeight);
  // Disabling blocks only the user: set_data can still select a scope, and get_data still reports
  // it.
  scope_input->setEnabled(allow_scope_edit);
  scope_hint = new QLabel(
      "Structure untuk beam, column, wall, slab, footing, dan retwall. Architecture untuk masonry wall, "
      "finish, ceiling, paint, dan opening.",
      scope_box);
  scope_hint->setObjectName("SetupScopeHint");
  scope_hint->setWordWrap(true);
  scope_hint->setAlignment(Qt::AlignCenter);
  scope_hint->setMinimumHeight(64);
  scope_layout->addWidget(scope_input);
  scope_layout->addWidget(scope_hint);
  card_layout->addWidget(field_row("Scope Bidang Pekerjaan", scope_box, card), 0, Qt::AlignHCenter);

  outer->addWidget(card, 0, Qt::AlignHCenter);
  outer->addStretch(1);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  buttons->addStretch(1);
  cancel_btn = new QPushButton("BATAL", this);
  cancel_btn->setObjectName("SetupCancelButton");
  // A blank text falls back to the standard caption, any other is capitalised: "  " gives
  // LANJUTKAN, "simpan" gives SIMPAN.
  const QString confirm = confirm_text.trimmed().isEmpty() ? QString("LANJUTKAN") : confirm_text.toUpper();
  ok_btn = new QPushButton(confirm, this);
  ok_btn->setObjectName("SetupConfirmButton");
  // Enter in a text field presses this button, so it passes through the same name check as a
  // click.
  ok_btn->setDefault(true);
  for (QPushButton* button : {cancel_btn, ok_btn}) {
    button->setFixedSize(95, 31);
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  outer->addLayout(buttons);

  footer_label = new QLabel("KALVORO versi " + runtime_app_version(), this);
  footer_label->setObjectName("SetupFooter");
  footer_label->setAlignment(Qt::AlignCenter);
  outer->addWidget(footer_label);

  // A separate window so it can drop below the date row without resizing the dialog.
  date_calendar = new QCalendarWidget(this);
  date_calendar->setObjectName("SetupCalendar");
  // The popup flag turns the child into a top-level window that closes on a click outside it,
  // while the dialog remains its parent and deletes it.
  date_calendar->setWindowFlags(Qt::Popup);
  date_calendar->setGridVisible(true);
  date_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  date_calendar->setStyleSheet(kCalendarStyle);
  date_calendar->hide();

  connect(cancel_btn, &QPushButton::clicked, this, &QDialog::reject);
  connect(ok_btn, &QPushButton::clicked, this, [this] { on_ok(); });
  connect(date_picker_btn, &QPushButton::clicked, this, [this] { toggle_date_calendar(); });
  // Qt emits clicked for a mouse click on a selectable day, so paging through months leaves the
  // date field unchanged.
  connect(date_calendar, &QCalendarWidget::clicked, this, [this](QDate day) {
    date_input->setDate(day);
    date_calendar->hide();
  });
}

void ProjectSetupDialog::set_data(const Json& data) {
  // Without this guard an empty object would go on to overwrite the name and location fields.
  if (!data.is_object() || data.empty()) return;
  name_input->setText(to_qstring(value_text(data, "name")));
  const QString location = to_qstring(value_text(data, "location"));
  // Reverses get_data, which writes "-" for a blank location, so the placeholder never shows up as
  // text to edit.
  location_input->setText(location == "-" ? QString() : location);
  // Text that is not a real date in this format, such as 2024-02-30, parses as invalid, and the
  // field keeps the date it had.
  const QDate date = QDate::fromString(to_qstring(value_text(data, "date")).trimmed(), "yyyy-MM-dd");
  if (date.isValid()) date_input->setDate(date);
  // findData compares exactly, so the text is normalised first: " Architecture " finds
  // "architecture".
  QString scope = to_qstring(value_text(data, "scope")).trimmed().toLower();
  if (scope.isEmpty()) scope = "structure";
  const int index = scope_input->findData(scope);
  // An unknown scope gives -1. Passing that on would clear the combo box, so the current choice is
  // kept instead.
  if (index >= 0) scope_input->setCurrentIndex(index);
}

// Reads the widgets as they stand and checks nothing; a non-empty name is assured only after on_ok
// has accepted the dialog.
Json ProjectSetupDialog::get_data() const {
  const QString location = location_input->text().trimmed();
  QString scope = scope_input->currentData().toString();
  // A combo box with no current item yields an empty string; set_data applies the same default.
  if (scope.isEmpty()) scope = "structure";
  Json data = Json::object();
  data["name"] = to_utf8(name_input->text().trimmed());
  data["location"] = location.isEmpty() ? std::string("-") : to_utf8(location);
  // The same format set_data parses, so a saved date loads back unchanged.
  data["date"] = to_utf8(date_input->date().toString("yyyy-MM-dd"));
  data["scope"] = to_utf8(scope);
  return data;
}

void ProjectSetupDialog::on_ok() {
  // Trimmed as in get_data, so a name of spaces alone is refused rather than saved as empty. The
  // location needs no check because a blank one is stored as "-".
  if (name_input->text().trimmed().isEmpty()) {
    themed_warning(this, "Validasi Error", "Nama proyek wajib diisi!");
    name_input->setFocus(Qt::OtherFocusReason);
    return;
  }
  accept();
}

void ProjectSetupDialog::toggle_date_calendar() {
  if (date_calendar->isVisible()) {
    date_calendar->hide();
    return;
  }
  // Taken from the field at each opening, so a date typed there or picked in its own popup is the
  // one shown.
  date_calendar->setSelectedDate(date_input->date());
  // A top-level window is placed in screen coordinates, hence the mapping. The point is the row's
  // bottom left corner plus a 6 px gap: for a 30 px high row, local y is 36.
  date_calendar->move(date_row_->mapToGlobal(QPoint(0, date_row_->height() + 6)));
  date_calendar->show();
  date_calendar->raise();
  date_calendar->setFocus(Qt::PopupFocusReason);
}

void ProjectSetupDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Show events come again whenever the dialog is reshown; centring only on the first leaves it
  // where the user has moved it.
  if (centred_once_) return;
  centred_once_ = true;
  centre_on_screen();
}

void ProjectSetupDialog::centre_on_screen() {
  QScreen* screen = nullptr;
  // The parent may be a nested widget, so its window decides the screen; the dialog then opens on
  // the same monitor as its owner.
  if (QWidget* owner = parentWidget()) screen = owner->window()->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  adjustSize();
  const QRect area = screen->availableGeometry();
  // The frame includes the title bar, and move() also positions the frame, so the two agree.
  QRect frame = frameGeometry();
  // In an area 600 px high starting at 0, a 700 px frame gets its top at -50 here, which the clamp
  // below raises to 0.
  frame.moveCenter(area.center());
  // A dialog larger than the area keeps its top-left corner (and title bar) reachable.
  move(std::max(area.left(), frame.left()), std::max(area.top(), frame.top()));
}

}  // namespace kalvoro::ui

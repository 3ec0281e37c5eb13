/*
 * Supports a room planner's dialogs with styled buttons and group boxes, conversions between cell
 * text and values, a save prompt for the exported workbook, and two dialog classes. The larger one
 * edits finish templates in a table: each template becomes a row of strings on opening, the user
 * edits the cells, and the rows are parsed back into templates when OK is pressed. The Column enum
 * ties these stages together, since building, labelling, copying and parsing a row rely on its
 * order. Invalid input surfaces as an exception from the parsing step, which keeps the dialog open
 * until the table parses.
 */
#include "ui/architecture/room_plan_helpers.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

#include "core/common/convert.h"
#include "core/common/errors.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "ui/architecture/room_plan_form.h"
#include "ui/kit/themed_dialogs.h"

namespace kalvoro::ui::room_plan {
namespace {

using roomplan::RoomFinishTemplate;

// Positions in the template table. The lists in kNewRow, row_texts() and HEADERS are matched to
// these values by position alone, so inserting or moving a column means changing all three in
// step. kColumnCount stays last so that it equals the number of real columns, 17 here.
enum Column {
  kCode,
  kName,
  kCategory,
  kMaterial,
  kSize,
  kWaste,
  kPurchaseUnit,
  kCoverage,
  kAdhesive,
  kAdhesiveUnit,
  kAdhesiveRate,
  kGrout,
  kGroutUnit,
  kGroutRate,
  kSkirting,
  kSkirtingMaterial,
  kSkirtingUnit,
  kColumnCount
};

// Cells of a fresh row in Column order. Code and name start blank, so templates() skips the row
// until both are filled in.
const QStringList kNewRow{"", "", "tile", "", "", "0", "box", "1", "", "", "0", "", "", "0", "0", "", ""};

QString real_text(double value) { return to_qstring(shortest_real(value)); }

// Must yield its strings in Column order, because append_row() places them by index. Skirting is
// written as "1" or "0", which _parse_boolish() reads back.
QStringList row_texts(const RoomFinishTemplate& row) {
  return {to_qstring(row.template_code),
          to_qstring(row.template_name),
          to_qstring(row.finish_category),
          to_qstring(row.material_name),
          to_qstring(row.size_label),
          real_text(row.waste_percent),
          to_qstring(row.purchase_unit),
          real_text(row.purchase_coverage),
          to_qstring(row.adhesive_material),
          to_qstring(row.adhesive_unit),
          real_text(row.adhesive_rate_per_m2),
          to_qstring(row.grout_material),
          to_qstring(row.grout_unit),
          real_text(row.grout_rate_per_m2),
          row.has_skirting ? "1" : "0",
          to_qstring(row.skirting_material),
          to_qstring(row.skirting_unit)};
}

}  // namespace

// The button is returned without a parent; the layout it is added to hands it to the widget that
// owns that layout.
QPushButton* _tool_button(const QString& text, bool primary) {
  auto* button = new QPushButton(text);
  button->setCursor(Qt::PointingHandCursor);
  button->setFixedHeight(24);
  _style_tool_button(button, primary);
  return button;
}

// The five-argument arg() call fills %1 to %5 in one pass and leaves %6 for the padding in the
// second call. Disabled colours are fixed, so primary and ordinary buttons look alike when
// disabled.
void _style_tool_button(QPushButton* button, bool primary, int side_padding) {
  const QString sheet = QString(
                            "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 10px;"
                            " font-size: 11px; font-weight: 700; padding: 2px %6px; }"
                            "QPushButton:hover { background: %4; }"
                            "QPushButton:pressed { background: %5; }"
                            "QPushButton:disabled { background: #f2f4f8; color: #a3afc0; border-color: #dfe4ec; }")
                            .arg(primary ? "#31588b" : "#edf2fa", primary ? "#ffffff" : "#203a63",
                                 primary ? "#28456f" : "#c9d3e4", primary ? "#3b679f" : "#dfe8f5",
                                 primary ? "#284a79" : "#d6e1f0")
                            .arg(side_padding);
  // Setting a style sheet makes Qt restyle the widget even if the text is identical, so repeated
  // calls with the same look stop here.
  if (button->styleSheet() != sheet) button->setStyleSheet(sheet);
}

// Also styles the labels, line edits and combo boxes placed inside the box. The box has no parent
// yet, so the caller must put it in a layout or give it one.
QGroupBox* _group_title(const QString& text) {
  auto* box = new QGroupBox(text);
  box->setStyleSheet(
      "QGroupBox { color: #203a63; font-size: 12px; font-weight: 700; border: 1px solid #d5ddec;"
      " border-radius: 14px; margin-top: 10px; background: #ffffff; }"
      "QGroupBox::title { subcontrol-origin: margin; left: 14px; padding: 0 6px; }"
      "QGroupBox QLabel { color: #335173; font-size: 11px; font-weight: 600; }"
      "QGroupBox QLineEdit, QGroupBox QComboBox { min-height: 24px; max-height: 24px; border: 1px solid #cfd7e6;"
      " border-radius: 10px; padding: 0 10px; background: #fbfdff; color: #203a63; font-size: 11px;"
      " font-weight: 600; }");
  return box;
}

// Accepts a decimal comma by turning it into a point before parsing: "2,75" is parsed as "2.75".
std::optional<double> _float_or_none(const QString& text) {
  return parse_number(to_utf8(QString(text).replace(',', '.')));
}

// Guesses the unit from the size of the number: up to and including the threshold it is taken as
// metres, above it as millimetres. With a threshold of 20, "3.5" gives 3.5 and "3500" gives 3.5 as
// well, while "20" stays 20 m. Negative input becomes 0, and unparsable text gives nullopt, so
// callers can tell it from a real zero.
std::optional<double> _length_text_to_m(const QString& text, double threshold) {
  std::optional<double> value = _float_or_none(text);
  if (!value) return std::nullopt;
  if (*value < 0.0) return 0.0;
  return *value <= threshold ? *value : *value / 1000.0;
}

QString _format_mm(double length_m) {
  // Casting NaN or infinity to an integer is undefined, so non-finite lengths show as "0 mm".
  // Rounding comes before the cast because the cast alone would truncate: 1.2346 m becomes "1235
  // mm".
  const double millimetres = std::isfinite(length_m) ? std::nearbyint(length_m * 1000.0) : 0.0;
  return QString::number(static_cast<long long>(millimetres)) + " mm";
}

// A null table, a position outside it and a cell without an item all read as an empty string, so
// callers need no checks of their own.
QString _cell_text(const QTableWidget* table, int row, int column) {
  const QTableWidgetItem* item = table ? table->item(row, column) : nullptr;
  return item ? item->text().trimmed() : QString();
}

// Ignores case and surrounding spaces, so " Yes " is true. Anything outside the list is false,
// including an empty cell or "2".
bool _parse_boolish(const QString& text) {
  static const QStringList kTrue{"1", "y", "on", "yes", "true"};
  return kTrue.contains(text.trimmed().toLower());
}

// Every type other than "partition", an empty one included, is shown as "SW".
QString _segment_display_name(const QString& segment_type) {
  return segment_type.trimmed().toLower() == "partition" ? "Partition" : "SW";
}

// Trimmed and lower-cased so that callers can compare against plain lower-case literals.
std::string _item_element_type(const Json& item) { return ascii_lower(trim(value_text(item, "element_type"))); }

// Joins plan code and floor name, with a fallback for whichever is blank. Plan "A/1" and floor
// "Level 2" give "A_1_Level_2"; two blanks give "smart_room_plan_floor". The extension is left to
// the caller.
QString _suggested_workbook_name(const roomplan::RoomPlanDraft& draft) {
  const QString plan = to_qstring(draft.plan_code).trimmed();
  const QString floor = to_qstring(draft.floor_name).trimmed();
  QString name = (plan.isEmpty() ? QString("smart_room_plan") : plan) + "_" + (floor.isEmpty() ? QString("floor") : floor);
  for (QChar& character : name) {
    // Replaces whitespace, control characters and the characters Windows forbids in file names.
    // The slashes matter most, since they would otherwise turn part of the name into a folder.
    if (character.isSpace() || QStringLiteral("/\\:*?\"<>|").contains(character) || character.unicode() < 0x20) {
      character = '_';
    }
  }
  return name;
}

QString _prompt_room_plan_workbook_path(QWidget* parent, const roomplan::RoomPlanDraft& draft) {
  // filePath() only joins strings, so the Documents folder is neither checked nor created here.
  const QString proposed = QDir(QDir::home().filePath("Documents")).filePath(_suggested_workbook_name(draft) + ".xlsx");
  return themed_get_save_file_name(parent, QString("Export Excel - ") + SmartRoomFloorPlannerForm::TITLE, proposed,
                                   "Excel Files (*.xlsx)")
      .first;
}

// ---- Finish Template Manager -------------------------------------------------------------

const QStringList FinishTemplateManagerDialog::HEADERS{
    "Code",     "Name",     "Category", "Material",   "Size",       "Waste %",    "Purchase Unit",  "Coverage",  "Adhesive",
    "Adh Unit", "Adh Rate", "Grout",    "Grout Unit", "Grout Rate", "Skirting",   "Skirt Material", "Skirt Unit"};

FinishTemplateManagerDialog::FinishTemplateManagerDialog(const std::vector<RoomFinishTemplate>& templates,
                                                         QWidget* parent)
    : QDialog(parent) {
  setWindowTitle("Finish Template Manager");
  setMinimumSize(1080, 420);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(10);

  table_ = new QTableWidget(0, kColumnCount, this);
  table_->setHorizontalHeaderLabels(HEADERS);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::AllEditTriggers);
  table_->setStyleSheet(
      "QTableWidget { border: 1px solid #d7dfeb; border-radius: 12px; background: #fbfdff; color: #203a63;"
      " font-size: 11px; }"
      "QHeaderView::section { background: #edf2fa; color: #203a63; font-weight: 700; border: none;"
      " border-bottom: 1px solid #d7dfeb; padding: 5px; }");
  layout->addWidget(table_, 1);

  auto* actions = new QHBoxLayout;
  actions->setSpacing(6);
  QPushButton* add = _tool_button("Add Row");
  QPushButton* duplicate = _tool_button("Duplicate");
  QPushButton* remove = _tool_button("Remove");
  actions->addWidget(add);
  actions->addWidget(duplicate);
  actions->addWidget(remove);
  actions->addStretch(1);
  layout->addLayout(actions);
  connect(add, &QPushButton::clicked, this, &FinishTemplateManagerDialog::add_row);
  connect(duplicate, &QPushButton::clicked, this, &FinishTemplateManagerDialog::duplicate_row);
  connect(remove, &QPushButton::clicked, this, &FinishTemplateManagerDialog::remove_row);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &FinishTemplateManagerDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &FinishTemplateManagerDialog::reject);
  layout->addWidget(buttons);

  // Rows go in before the columns are sized, so that the widths take account of the cell texts as
  // well as the headers.
  for (const RoomFinishTemplate& row : templates) append_row(row_texts(row));
  // Whole headers and cell texts on one line; the table scrolls sideways.
  table_->resizeColumnsToContents();
}

// Fills every column even when texts is too short, so each new row has an editable item in every
// cell. The table takes ownership of the items.
void FinishTemplateManagerDialog::append_row(const QStringList& texts) {
  const int row = table_->rowCount();
  table_->insertRow(row);
  for (int column = 0; column < kColumnCount; ++column) {
    table_->setItem(row, column, new QTableWidgetItem(column < texts.size() ? texts[column] : QString()));
  }
}

void FinishTemplateManagerDialog::add_row() { append_row(kNewRow); }

void FinishTemplateManagerDialog::duplicate_row() {
  const int row = table_->currentRow();
  // The current cell can outlive the selection, so both are checked. With nothing selected, the
  // button falls back to adding a default row.
  if (row < 0 || table_->selectionModel()->selectedRows().isEmpty()) {
    add_row();
    return;
  }
  QStringList texts;
  for (int column = 0; column < kColumnCount; ++column) texts << _cell_text(table_, row, column);
  // The copy goes to the end and keeps the code of its source. If code and name are both filled
  // in, templates() rejects the pair as duplicates until one code is changed.
  append_row(texts);
}

void FinishTemplateManagerDialog::remove_row() {
  const int row = table_->currentRow();
  if (row < 0 || table_->selectionModel()->selectedRows().isEmpty()) return;
  table_->removeRow(row);
}

// Parses the table from top to bottom and throws InvalidInputError at the first duplicate code or
// unreadable number, so the caller gets either the complete list or nothing.
std::vector<RoomFinishTemplate> FinishTemplateManagerDialog::templates() const {
  std::vector<RoomFinishTemplate> result;
  std::vector<QString> codes;
  for (int row = 0; row < table_->rowCount(); ++row) {
    const QString code = _cell_text(table_, row, kCode);
    const QString name = _cell_text(table_, row, kName);
    // A row lacking a code or a name is dropped without a message, before its other cells are
    // looked at, so a bad number in it raises no error.
    if (code.isEmpty() || name.isEmpty()) continue;
    // Codes are compared after trimming but with case kept, so "T1" and "t1" count as different.
    if (std::find(codes.begin(), codes.end(), code) != codes.end()) {
      throw InvalidInputError("Finish template code duplikat: " + to_utf8(code));
    }
    codes.push_back(code);
    const auto text = [&](int column) { return to_utf8(_cell_text(table_, row, column)); };
    // An empty cell counts as 0. Other text must parse, or the error names the column header, the
    // template code and the offending text.
    const auto number = [&](int column) {
      const QString cell = _cell_text(table_, row, column);
      if (cell.isEmpty()) return 0.0;
      const std::optional<double> value = parse_number(to_utf8(cell));
      if (!value) {
        throw InvalidInputError("Nilai " + to_utf8(HEADERS[column]) + " pada template " + to_utf8(code) +
                                " bukan angka: " + to_utf8(cell));
      }
      return *value;
    };
    RoomFinishTemplate entry;
    entry.template_code = to_utf8(code);
    entry.template_name = to_utf8(name);
    entry.finish_category = text(kCategory);
    entry.material_name = text(kMaterial);
    entry.size_label = text(kSize);
    entry.waste_percent = number(kWaste);
    entry.purchase_unit = text(kPurchaseUnit);
    entry.purchase_coverage = number(kCoverage);
    entry.adhesive_material = text(kAdhesive);
    entry.adhesive_unit = text(kAdhesiveUnit);
    entry.adhesive_rate_per_m2 = number(kAdhesiveRate);
    entry.grout_material = text(kGrout);
    entry.grout_unit = text(kGroutUnit);
    entry.grout_rate_per_m2 = number(kGroutRate);
    entry.has_skirting = _parse_boolish(_cell_text(table_, row, kSkirting));
    entry.skirting_material = text(kSkirtingMaterial);
    entry.skirting_unit = text(kSkirtingUnit);
    result.push_back(std::move(entry));
  }
  return result;
}

// Runs templates() purely as validation and discards the result. On an error the message is shown
// and the base accept() is not reached, so the dialog stays open with the edits intact.
void FinishTemplateManagerDialog::accept() {
  try {
    templates();
  } catch (const std::exception& error) {
    themed_warning(this, "Finish Template Manager", QString::fromUtf8(error.what()));
    return;
  }
  QDialog::accept();
}

// Returns nullopt on cancel, which differs from an empty vector: that means the user confirmed a
// table with no usable rows. The table is parsed a second time here, after accept() has already
// checked it.
std::optional<std::vector<RoomFinishTemplate>> edit_finish_templates(QWidget* parent,
                                                                     const std::vector<RoomFinishTemplate>& templates) {
  FinishTemplateManagerDialog dialog(templates, parent);
  if (exec_dialog(dialog) != QDialog::Accepted) return std::nullopt;
  return dialog.templates();
}

// ---- Planner panel dialog ------------------------------------------------------------------

PlannerPanelDialog::PlannerPanelDialog(const QString& title, QGroupBox* group, QWidget* parent) : QDialog(parent) {
  setWindowTitle(title);
  setModal(false);
  const QString key = title.trimmed();
  // The title doubles as the key for the starting size, so renaming one of these panels also loses
  // its size. Other titles keep Qt's default.
  if (key == "Plan Setup") resize(360, 270);
  else if (key == "Finish") resize(380, 250);
  else if (key == "Warnings") resize(640, 380);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(8);
  if (group) {
    // Maximum keeps the group from growing past its preferred height, and the stretch added below
    // takes up the spare space. Adding the group to the layout makes this dialog its parent, so it
    // is destroyed with the dialog unless moved elsewhere first.
    group->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    layout->addWidget(group, 0, Qt::AlignTop);
  }
  layout->addStretch(1);
}

}  // namespace kalvoro::ui::room_plan

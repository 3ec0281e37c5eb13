// The Family Template Manager: lists every stored template, applies one to the active
// form through the window's callback, or deletes it.
#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "core/common/convert.h"
#include "core/common/debug_log.h"
#include "core/common/text.h"
#include "ui/kit/button_looks.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/shell/family_template_manager.h"

namespace kalvoro::ui {

namespace {

constexpr const char* TITLE = "Family Template Manager";

// The HintLabel rule matches by object name, so both the hint at the top and the active form line
// below the table take it; a label without that name keeps the default look.
constexpr const char* DIALOG_STYLE = R"(
QDialog { background: #eef3fb; }
QLabel#HintLabel { color: #27456b; font-size: 11px; font-weight: 600; }
QTableWidget {
  background: #ffffff; border: 1px solid #bcc9dc; border-radius: 10px;
  gridline-color: #d8e0ec; selection-background-color: #2f5ea8; selection-color: #ffffff;
}
QPushButton {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #355884, stop:1 #27456d);
  color: #ffffff; font-weight: bold; border: 1px solid #244263; border-radius: 10px;
  padding: 7px 14px; min-width: 120px;
}
QPushButton:hover {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #426998, stop:1 #30527e);
}
)";

// One table line gathered before any cell exists, so that sorting works on plain values.
// element_type is the store key, while label is only what the user reads.
struct TemplateRow {
  QString element_type;
  QString label;
  QString family_mark;
  QString preview;
  QString updated_at;
};

// The item has no owner until setItem hands it to the table, which then deletes it; a caller that
// does not place it must delete it itself.
QTableWidgetItem* centred_item(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setTextAlignment(Qt::AlignCenter);
  return item;
}

}  // namespace

FamilyTemplateManagerDialog::FamilyTemplateManagerDialog(Database* store, ActiveFormProvider provider,
                                                         FamilyApplyCallback apply_callback, QWidget* parent)
    : QDialog(parent), store_(store), provider_(std::move(provider)), apply_callback_(std::move(apply_callback)) {
  setWindowTitle(TITLE);
  setModal(true);
  resize(860, 560);
  // Both rule sets go into one call because a second setStyleSheet would replace the first.
  setStyleSheet(DIALOG_STYLE + disabled_button_rules());

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 14);
  layout->setSpacing(10);

  auto* hint = new QLabel(
      "Template family disimpan otomatis dari item yang sudah di-Input+. Pilih family untuk melihat, apply ke "
      "form aktif, atau hapus template yang tidak dipakai.",
      this);
  hint->setObjectName("HintLabel");
  hint->setWordWrap(true);
  layout->addWidget(hint);

  table_ = new QTableWidget(0, 4, this);
  table_->setHorizontalHeaderLabels({"Element", "Family Code", "Preview", "Updated"});
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Read-only cells matter beyond looks: selected_template takes the family mark back from the
  // cell's text.
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->setVisible(false);
  // The first three columns take 150 + 160 + 330 = 640 px. Of the 860 px width, 828 remain inside
  // the two 16 px margins, so "Updated" gets roughly 188, less the frame and any scroll bar.
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setColumnWidth(0, 150);
  table_->setColumnWidth(1, 160);
  table_->setColumnWidth(2, 330);
  layout->addWidget(table_, 1);

  active_form_label_ = new QLabel("Form aktif: -", this);
  active_form_label_->setObjectName("HintLabel");
  layout->addWidget(active_form_label_);

  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(8);
  buttons->addStretch(1);
  // Takes a pointer to a member function without arguments and returns the button, so that the
  // caller can restyle it, as the delete button needs.
  auto add_button = [&](const QString& text, auto slot) {
    auto* button = new QPushButton(text, this);
    // Push buttons in a QDialog are auto-default, so Enter could otherwise press one of them, the
    // delete button included.
    button->setAutoDefault(false);
    // Nothing may escape into the event loop: a store failure becomes a warning.
    connect(button, &QPushButton::clicked, this, [this, slot] {
      try {
        (this->*slot)();
      } catch (const std::exception& error) {
        debug_log(std::string("[UI ERROR] Family template manager: ") + error.what());
        themed_warning(this, TITLE, "Gagal memproses template family:\n" + to_qstring(error.what()));
      }
    });
    buttons->addWidget(button);
    return button;
  };
  add_button("Refresh", &FamilyTemplateManagerDialog::reload);
  add_button("Apply ke Form Aktif", &FamilyTemplateManagerDialog::apply_selected);
  apply_danger_button_look(*add_button("Hapus Template", &FamilyTemplateManagerDialog::delete_selected));
  auto* close_button = new QPushButton("Tutup", this);
  close_button->setAutoDefault(false);
  // Closing gives the same Accepted result as a successful apply, so the caller cannot tell the
  // two apart from the result code.
  connect(close_button, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(close_button);
  buttons->addStretch(1);
  layout->addLayout(buttons);

  // This call does not pass through a button's handler, so it needs its own catch: an exception
  // leaving the constructor would mean no dialog at all. A failure here is only logged.
  try {
    reload();
  } catch (const std::exception& error) {
    debug_log(std::string("[UI ERROR] Family template manager reload: ") + error.what());
  }
}

void FamilyTemplateManagerDialog::reload() {
  // The store is read before the table is cleared, so a read that throws leaves the rows on show
  // as they were.
  const Json all = get_all_family_templates(store_);
  table_->clearContents();
  table_->setRowCount(0);

  QString active_label = "-";
  if (provider_) {
    // Asked anew on every reload, so Refresh also updates the active form line. No provider, no
    // element type or a type without a label all leave "-".
    const ActiveFamilyForm active = provider_();
    if (active.element_type) {
      const QString label = family_element_label(*active.element_type);
      if (!label.isEmpty()) active_label = label;
    }
  }
  active_form_label_->setText("Form aktif: " + active_label);

  std::vector<TemplateRow> rows;
  for (const auto& [type, families] : all.items()) {
    for (const auto& [mark, template_payload] : families.items()) {
      TemplateRow row;
      row.element_type = to_qstring(type);
      const QString label = family_element_label(row.element_type);
      // A stored type that the element table does not know is still listed, under its raw type, so
      // it can be selected and deleted.
      row.label = label.isEmpty() ? row.element_type : label;
      row.family_mark = to_qstring(mark);
      row.preview = _template_preview(row.element_type, template_payload);
      const QString updated = to_qstring(value_text(template_payload, FAMILY_UPDATED_AT_FIELD)).trimmed();
      row.updated_at = updated.isEmpty() ? QStringLiteral("-") : updated;
      rows.push_back(std::move(row));
    }
  }
  // Character-code order, so "RetWall" comes before "Round Column" and "B-10" before "B-2".
  std::stable_sort(rows.begin(), rows.end(), [](const TemplateRow& a, const TemplateRow& b) {
    if (a.label != b.label) return a.label < b.label;
    return a.family_mark < b.family_mark;
  });

  // The rows must exist before the cells are set, since setItem ignores a row outside the table.
  table_->setRowCount(static_cast<int>(rows.size()));
  for (int index = 0; index < static_cast<int>(rows.size()); ++index) {
    const TemplateRow& row = rows[index];
    QTableWidgetItem* element = centred_item(row.label);
    // The label cannot serve as a store key, so the raw type travels with the cell for
    // selected_template to read.
    element->setData(Qt::UserRole, row.element_type);
    table_->setItem(index, 0, element);
    table_->setItem(index, 1, centred_item(row.family_mark));
    table_->setItem(index, 2, centred_item(row.preview));
    table_->setItem(index, 3, centred_item(row.updated_at));
  }
  // Gives Apply and Delete a target at once; it also means that the selection returns to the top
  // row after a deletion.
  if (!rows.empty()) table_->selectRow(0);
}

std::pair<QString, QString> FamilyTemplateManagerDialog::selected_template() const {
  const QList<QTableWidgetItem*> selected = table_->selectedItems();
  if (selected.isEmpty()) return {};
  // Whole-row, single selection puts all selected items in one row, so the first one is enough to
  // find it.
  const int row = selected.front()->row();
  const QTableWidgetItem* element = table_->item(row, 0);
  const QTableWidgetItem* mark = table_->item(row, 1);
  if (!element || !mark) return {};
  return {element->data(Qt::UserRole).toString().trimmed(), mark->text().trimmed()};
}

void FamilyTemplateManagerDialog::apply_selected() {
  const auto [type, family] = selected_template();
  if (type.isEmpty() || family.isEmpty()) {
    themed_information(this, TITLE, "Pilih template family terlebih dahulu.");
    return;
  }
  // Stays false without a callback, which then ends in the same warning as a callback that
  // declines.
  bool applied = false;
  if (apply_callback_) {
    try {
      applied = apply_callback_(type, family);
    } catch (const std::exception& error) {
      // A form that refuses the restore is reported; the dialog stays open.
      debug_log(std::string("[UI ERROR] Apply family template: ") + error.what());
      themed_warning(this, TITLE, "Template tidak bisa diterapkan:\n" + to_qstring(error.what()));
      // Leaves here so that the general warning below does not follow the specific one.
      return;
    }
  }
  if (applied) {
    themed_information(this, TITLE, QString("Template %1 diterapkan ke form aktif.").arg(family));
    // Only a successful apply closes the dialog; after a refusal the user can pick another
    // template.
    accept();
  } else {
    themed_warning(this, TITLE,
                   "Template tidak bisa diterapkan. Pastikan form aktif sesuai dengan elemen template yang dipilih.");
  }
}

void FamilyTemplateManagerDialog::delete_selected() {
  const auto [type, family] = selected_template();
  if (type.isEmpty() || family.isEmpty()) {
    themed_information(this, TITLE, "Pilih template family yang ingin dihapus.");
    return;
  }
  const QString label = family_element_label(type).isEmpty() ? type : family_element_label(type);
  // "No" is the default button, so Enter alone deletes nothing. The two-argument arg fills both
  // places in one pass, so a mark that itself contains "%2" is shown unchanged.
  const auto answer = themed_question(this, "Hapus Template",
                                      QString("Hapus template family %1 untuk %2?").arg(family, label),
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
  if (answer != QMessageBox::Yes) return;
  // When nothing was deleted the table stays as it is. An exception from the deletion or the
  // reload reaches the button's handler, which logs it and warns the user.
  if (delete_family_template(store_, type, family)) reload();
}

}  // namespace kalvoro::ui

/*
 * Builds the sketch section and the strip of output values for an architecture form, and asks
 * before a sketch is reset. The owning form supplies the group boxes through create_group_box and
 * gets back raw pointers, through which it changes texts and visibility later. The other widgets
 * start without a parent and get one from Qt through their layout or page, so each must be placed
 * in one.
 */
#include "ui/architecture/architecture_section_helpers.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ui/architecture/architecture_ui_helpers.h"
#include "ui/forms/base_form.h"
#include "ui/kit/themed_dialogs.h"

namespace kalvoro::ui {

using namespace architecture_ui;
namespace {

constexpr int kButtonMinimumHeight = 30;
constexpr int kRowSpacing = 8;

// The trailing stretch takes the spare width, so the buttons stay together at the left.
QHBoxLayout* button_row(std::initializer_list<QPushButton*> buttons) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kRowSpacing);
  for (QPushButton* button : buttons) row->addWidget(button);
  row->addStretch(1);
  return row;
}

// A QStackedWidget takes widgets and not layouts, so a row needs this carrier.
QWidget* page_of(QHBoxLayout* row) {
  auto* page = new QWidget;
  page->setLayout(row);
  return page;
}

QLabel* one_line_label(const QString& text, const char* style) {
  auto* label = new QLabel(text);
  label->setWordWrap(false);
  label->setStyleSheet(style);
  return label;
}

}  // namespace

// Any action_mode other than "stacked" is built as the split one. Both modes place all five
// buttons; they differ in where edit sits and in how commit and cancel are kept out of sight.
SketchWorkspaceSection create_architecture_sketch_workspace_section(BaseForm* owner, std::optional<int> fixed_height,
                                                                    std::optional<int> maximum_height,
                                                                    const QString& action_mode,
                                                                    const QMargins& margins, int spacing,
                                                                    int action_stack_height) {
  SketchWorkspaceSection section;
  section.group = owner->create_group_box("Sketch Workspace");
  section.group->setProperty(BaseForm::SECTION_SPAN_PROPERTY, 1);
  section.group->setMinimumWidth(0);
  section.group->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  if (fixed_height) section.group->setFixedHeight(*fixed_height);
  // setFixedHeight has set both bounds, so a maximum given as well replaces only the upper one.
  if (maximum_height) section.group->setMaximumHeight(*maximum_height);

  section.layout = new QVBoxLayout(section.group);
  section.layout->setContentsMargins(margins);
  section.layout->setSpacing(spacing);

  section.open_button = _inline_action_button("Buka Sketch Workspace");
  section.clear_button = _inline_action_button("Reset Sketch");
  section.edit_button = _inline_action_button("Edit Sketch Tersimpan");
  section.commit_button = _inline_action_button("Update Ke Proyek");
  section.cancel_button = _inline_action_button("Batal Edit");
  for (QPushButton* button : {section.open_button, section.clear_button, section.edit_button, section.commit_button,
                              section.cancel_button}) {
    button->setMinimumHeight(kButtonMinimumHeight);
  }

  const bool stacked = action_mode == "stacked";
  section.layout->addLayout(stacked ? button_row({section.open_button, section.clear_button})
                                    : button_row({section.open_button, section.clear_button, section.edit_button}));
  if (stacked) {
    section.action_stack = new QStackedWidget;
    // Equal bounds keep the stack's height the same whichever page shows.
    section.action_stack->setMinimumHeight(action_stack_height);
    section.action_stack->setMaximumHeight(action_stack_height);
    // Pages are numbered in the order added and the first becomes current, so edit shows at the
    // start.
    section.action_stack->addWidget(page_of(button_row({section.edit_button})));
    section.action_stack->addWidget(page_of(button_row({section.commit_button, section.cancel_button})));
    section.layout->addWidget(section.action_stack);
  } else {
    // A layout has no visibility of its own, so the two buttons are hidden singly and must be
    // shown singly.
    section.commit_button->setVisible(false);
    section.cancel_button->setVisible(false);
    section.edit_action_row = button_row({section.commit_button, section.cancel_button});
    section.layout->addLayout(section.edit_action_row);
  }

  section.summary_label = one_line_label("Sketch kosong.", _SKETCH_SUMMARY_STYLE);
  section.edit_status_label = one_line_label(QString(), _SKETCH_EDIT_STATUS_STYLE);
  section.edit_status_label->setVisible(false);
  section.layout->addWidget(section.summary_label);
  section.layout->addWidget(section.edit_status_label);
  return section;
}

// Value i stands under header i: three headers fill row 0, three dashes row 1, and the vector
// holds those three value labels. No headers give an empty grid and an empty vector.
std::pair<QGroupBox*, std::vector<QLabel*>> create_architecture_output_geometry_group(BaseForm* owner,
                                                                                     const QStringList& headers,
                                                                                     const QString& title,
                                                                                     const QString& accent,
                                                                                     int section_span_columns) {
  QGroupBox* group = owner->create_group_box(title, accent);
  group->setProperty(BaseForm::SECTION_SPAN_PROPERTY, section_span_columns);
  auto* grid = new QGridLayout(group);
  grid->setHorizontalSpacing(0);
  grid->setVerticalSpacing(0);
  std::vector<QLabel*> values;
  for (int i = 0; i < headers.size(); ++i) {
    auto* header = new QLabel(headers[i]);
    header->setAlignment(Qt::AlignCenter);
    header->setStyleSheet(_OUTPUT_HEADER_STYLE);
    grid->addWidget(header, 0, i);
    auto* value = new QLabel("-");
    value->setAlignment(Qt::AlignCenter);
    value->setStyleSheet(_OUTPUT_VALUE_STYLE);
    grid->addWidget(value, 1, i);
    values.push_back(value);
  }
  return {group, values};
}

// Any answer but Yes returns false, so the caller must clear the sketch only on true.
bool _confirm_sketch_reset(QWidget* parent, bool sketch_empty, const QString& button_text, const QString& what) {
  if (sketch_empty) return true;
  return themed_question(parent, button_text,
                         "Hapus " + what + " dari form ini?\n\nReset tidak bisa dibatalkan dengan Undo.") ==
         QMessageBox::Yes;
}

}  // namespace kalvoro::ui

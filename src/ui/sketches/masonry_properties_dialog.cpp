/*
 * Builds the whole dialog in its constructor, from a title and a list of text pairs, as a header,
 * a grid of labels and a button row. The texts are copied into labels once, so later changes to
 * the caller's data do not show. Rows keep the order of the list, and an empty list leaves an
 * empty group.
 */
#include "ui/sketches/masonry_properties_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace kalvoro::ui {
namespace {

constexpr qsizetype kLongValueLength = 48;

}  // namespace

MasonryPropertiesDialog::MasonryPropertiesDialog(const QString& title,
                                                 const std::vector<std::pair<QString, QString>>& rows,
                                                 QWidget* parent)
    : QDialog(parent) {
  const QString header = title.toUpper();
  setWindowTitle(header);
  setMinimumWidth(430);
  setStyleSheet(
      "QDialog { background: #f4f8fd; }"
      " QGroupBox { border: 1px solid #d4dceb; border-radius: 14px; margin-top: 10px; padding-top: 10px;"
      " background: #ffffff; color: #203d67; font-weight: 600; }"
      " QGroupBox::title { subcontrol-origin: margin; left: 12px; padding: 0 6px; background: #f4f8fd; }"
      " QLabel#valueLabel { color: #20344e; font-weight: 600; }");

  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(10);
  // Keeps the dialog from being shrunk below what its labels need.
  layout->setSizeConstraint(QLayout::SetMinimumSize);
  // The label reads rich text, so the title is escaped or a "<" in it would start markup. Capitals
  // come first, since they would turn "&amp;" into "&AMP;".
  header_label = new QLabel(QStringLiteral("<span style=\"font-size:14px; font-weight:700; color:#31588b;\">%1</span>")
                                .arg(header.toHtmlEscaped()));
  header_label->setTextFormat(Qt::RichText);
  layout->addWidget(header_label);

  summary_group = new QGroupBox("Ringkasan Segmen");
  auto* grid = new QGridLayout(summary_group);
  grid->setHorizontalSpacing(14);
  grid->setVerticalSpacing(8);
  int row = 0;
  for (const auto& [caption, value] : rows) {
    auto* caption_label = new QLabel(caption);
    caption_label->setStyleSheet("font-size: 12px; color: #4a6282;");
    // A long value (an audit of several members) shows each of its parts on a line of its
    // own: wrapped labels in a grid would lay their second line over the next row.
    const QStringList parts = value.split(" | ");
    // A 60-character value with two " | " separators becomes three lines; one of 40 characters, or
    // one without a separator, stays as it is.
    auto* value_label = new QLabel(value.size() > kLongValueLength && parts.size() > 1 ? parts.join('\n') : value);
    // The shared name ties the label to the dialog's valueLabel rule for colour and weight.
    value_label->setObjectName("valueLabel");
    value_label->setStyleSheet("font-size: 12px;");
    // Top alignment keeps the caption level with the first line of a value of several lines.
    grid->addWidget(caption_label, row, 0, Qt::AlignTop);
    grid->addWidget(value_label, row, 1);
    ++row;
  }
  grid->setColumnStretch(1, 1);
  layout->addWidget(summary_group);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  // The Close button has the reject role, so its click arrives as rejected.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

}  // namespace kalvoro::ui

/*
 * Turns stored type, scope and payload values into the texts the workspace shows or compares, and
 * hands files to the desktop. The text functions keep no state and answer odd input with a
 * fallback, while open_external_file reports failure by throwing OperationError.
 * confirm_reference_opening only answers whether to open; it opens nothing itself, so acting on
 * the answer is left to its caller.
 */
#include "ui/shell/workspace_helpers.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include "core/common/convert.h"
#include "core/common/errors.h"
#include "core/common/text.h"
#include "core/engine/element_registry.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/shell/external_links.h"

namespace kalvoro::ui {

QString element_display_name(const QString& element_type) {
  // A type without a display name of its own (floor_finish, unknown types) shows as given.
  const QString trimmed = element_type.trimmed();
  if (trimmed.isEmpty()) return "-";
  // The lookup key is lower-cased but the fallback is not: "RoundColumn" is looked up as
  // "roundcolumn", while an unknown " Foo " comes back as "Foo".
  const engine::ElementType* type = engine::find_element_type(to_utf8(trimmed.toLower()));
  return type && !type->display_name.empty() ? to_qstring(type->display_name) : trimmed;
}

QString scope_display_name(const QString& scope) {
  return scope.trimmed().toLower() == "architecture" ? "Architecture" : "Structure";
}

QString normalize_workspace_scope(const QString& scope) {
  return scope.trimmed().toLower() == "architecture" ? "architecture" : "structure";
}

QString payload_identity_text(const Json* value) {
  if (value == nullptr || value->is_null()) return {};
  if (value->is_boolean()) return value->get<bool>() ? "True" : QString();
  // Compared as a double, so 0, 0.0 and -0.0 all count as empty.
  if (value->is_number()) return value->get<double>() == 0.0 ? QString() : to_qstring(to_text(*value)).trimmed();
  if (value->is_string()) return to_qstring(value->get_ref<const std::string&>()).trimmed();
  // An empty array or object gives an empty text too, not its brackets.
  if (value->empty()) return {};
  // The replace handler puts a replacement character for invalid UTF-8, where the default handler
  // would make dump throw.
  return to_qstring(value->dump(-1, ' ', false, Json::error_handler_t::replace)).trimmed();
}


QString runtime_app_version() {
  if (!QCoreApplication::instance()) return "0.0.0";
  const QString version = QCoreApplication::applicationVersion().trimmed();
  return version.isEmpty() ? "0.0.0" : version;
}

void open_external_file(const QString& path) {
  const QFileInfo info(path);
  if (path.trimmed().isEmpty() || !info.exists()) {
    throw OperationError("File tidak ditemukan:\n" + to_utf8(path));
  }
  // A relative path would hang on the working directory of the process that receives it, so both
  // ways of opening below get the absolute one.
  const QString absolute = info.absoluteFilePath();
  QString last_error = "Aplikasi default tidak dapat dijalankan.";
#ifdef Q_OS_WIN
  if (info.suffix().toLower() == "dwg") {
    // The file manager opens the drawing in its registered application; the path is its
    // only argument.
    if (QProcess::startDetached("explorer.exe", {QDir::toNativeSeparators(absolute)})) return;
    // Reached only when explorer.exe could not be started; a successful start says nothing about
    // whether the drawing then opened.
    if (open_desktop_url(QUrl::fromLocalFile(absolute))) return;
    throw OperationError("Gagal membuka file DWG dengan AutoCAD/default app:\n" + to_utf8(absolute) + "\n\n" +
                         to_utf8(last_error));
  }
#endif
  if (open_desktop_url(QUrl::fromLocalFile(absolute))) return;
  throw OperationError("Gagal membuka file eksternal dengan aplikasi default:\n" + to_utf8(absolute) + "\n\n" +
                       to_utf8(last_error));
}

bool confirm_reference_opening(QWidget* parent, const QString& title, const QString& path) {
  const QFileInfo given(path);
  // canonicalFilePath follows symbolic links and is empty for a path that does not exist; the
  // absolute path then stands in, so the question can still name a file. A link plan.pdf that
  // leads to tool.exe is judged by "exe".
  const QString canonical = given.canonicalFilePath();
  const QString real = canonical.isEmpty() ? given.absoluteFilePath() : canonical;
  const QFileInfo target(real);
  static const QStringList kDrawingTypes = {"pdf", "dwg", "jpg", "jpeg", "png"};
  if (target.isFile() && kDrawingTypes.contains(target.suffix().toLower())) return true;
  const QString text = "File referensi ini bukan file gambar (PDF, DWG, JPG, JPEG, PNG):\n" + real +
                       "\n\nTetap buka file ini?";
  return themed_question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
         QMessageBox::Yes;
}

void set_command_enabled(QAction* action, QAbstractButton* button, bool enabled) {
  if (action) action->setEnabled(enabled);
  if (button) button->setEnabled(enabled);
}

void set_command_tooltip(QAction* action, QWidget* button, const QString& tooltip) {
  if (action) action->setToolTip(tooltip);
  if (button) button->setToolTip(tooltip);
}

QString status_label_style(const QString& colour) {
  return QString("font-size: 11px; font-weight: 700; color: %1;").arg(colour);
}

}  // namespace kalvoro::ui

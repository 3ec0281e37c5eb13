#include "ui/shell/workspace_helpers.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <map>

#include "core/common/errors.h"
#include "core/common/text.h"
#include "ui/shell/external_links.h"

namespace kalvoro::ui {

QString element_display_name(const QString& element_type) {
  static const std::map<QString, QString> names = {
      {"beam", "Beam"},
      {"column", "Column"},
      {"roundcolumn", "Kolom Bulat"},
      {"slab", "Slab"},
      {"wall", "Wall"},
      {"stairs", "Stair"},
      {"retwall", "RetWall"},
      {"footing", "Footing"},
      {"tiebeam", "Tie Beam / Sloof"},
      {"masonry_wall", "Masonry Wall & Wall Finish"},
      {"ceiling", "Ceiling"},
      {"paint", "Paint"},
      {"opening", "Opening"},
  };
  const QString trimmed = element_type.trimmed();
  if (trimmed.isEmpty()) return "-";
  const auto found = names.find(trimmed.toLower());
  return found == names.end() ? trimmed : found->second;
}

QString scope_display_name(const QString& scope) {
  return scope.trimmed().toLower() == "architecture" ? "Architecture" : "Structure";
}

QString normalize_workspace_scope(const QString& scope) {
  return scope.trimmed().toLower() == "architecture" ? "architecture" : "structure";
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
  const QString absolute = info.absoluteFilePath();
  QString last_error = "Aplikasi default tidak dapat dijalankan.";
#ifdef Q_OS_WIN
  if (info.suffix().toLower() == "dwg") {
    // The file manager opens the drawing in its registered application; the path is its
    // only argument.
    if (QProcess::startDetached("explorer.exe", {QDir::toNativeSeparators(absolute)})) return;
    if (open_desktop_url(QUrl::fromLocalFile(absolute))) return;
    throw OperationError("Gagal membuka file DWG dengan AutoCAD/default app:\n" + to_utf8(absolute) + "\n\n" +
                         to_utf8(last_error));
  }
#endif
  if (open_desktop_url(QUrl::fromLocalFile(absolute))) return;
  throw OperationError("Gagal membuka file eksternal dengan aplikasi default:\n" + to_utf8(absolute) + "\n\n" +
                       to_utf8(last_error));
}

}  // namespace kalvoro::ui

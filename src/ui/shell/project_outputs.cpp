/*
 * Turns the session's project and results into a PDF, a workbook or a share text by handing them
 * to the functions in writers_. Each output reads the session and calls factors() at that moment,
 * so nothing is cached between calls. The workbook methods also record the written path in the
 * session. raw_items joins the results with their stored rows to give share_text the raw data it
 * passes on.
 */
#include "ui/shell/project_outputs.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <map>

#include "core/common/convert.h"
#include "core/common/errors.h"
#include "core/common/text.h"
#include "core/reports/pdf_report.h"
#include "core/reports/report_files.h"
#include "core/reports/share_text.h"
#include "core/reports/structure_workbook.h"
#include "ui/shell/project_session.h"

namespace kalvoro::ui {

namespace fs = std::filesystem;

namespace {

// Both directions go through UTF-16, so names outside ASCII survive whatever narrow encoding the
// system uses.
fs::path fs_path(const QString& path) { return fs::path(path.toStdU16String()); }
QString q_path(const fs::path& path) { return QString::fromStdU16String(path.u16string()); }

// Makes type keys comparable: " Column " and "column" give the same key.
std::string lowered_key(const std::string& key) { return ascii_lower(trim(key)); }

QString now_text() { return QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss"); }

}  // namespace

ProjectOutputs::Writers ProjectOutputs::structure_writers() {
  return {
      .pdf = [](const fs::path& path, const Json& project, const Results& items,
                const OutputFactors& f) { return reports::export_project_pdf(path, project, items, f.loss, f.reuse); },
      .new_workbook = [](const fs::path& path, const Json& project, const Results& items,
                         const OutputFactors& f) {
        return reports::export_project_excel(path, project, items, f.loss, f.reuse);
      },
      .update_workbook = [](const fs::path& path, const Json& project, const Results& items,
                            const OutputFactors& f) {
        return reports::update_project_excel(path, project, items, f.loss, f.reuse);
      },
      .share_text = [](const Json& project, const Results& items, const OutputFactors& f, const Json& raw) {
        return reports::build_project_whatsapp_message(project, items, f.loss, f.reuse, raw);
      },
  };
}

// The session is held by reference and must outlive this object. An empty `factors` function is
// allowed and yields default factors.
ProjectOutputs::ProjectOutputs(ProjectSession& session, std::function<OutputFactors()> factors, Writers writers)
    : session_(session), factors_(std::move(factors)), writers_(std::move(writers)) {}

QString ProjectOutputs::output_name() const {
  const auto& project = session_.project();
  const QString name = project ? to_qstring(project->name) : QString("Project");
  QString safe;
  // Each character that is not kept becomes one "_", without merging runs: "Gudang (Blok A)" turns
  // into "Gudang__Blok_A_", and trimming the ends leaves "Gudang__Blok_A". Letters outside ASCII
  // count as letters and stay.
  for (const QChar c : name) safe += (c.isLetterOrNumber() || c == '-' || c == '_') ? c : QChar('_');
  while (safe.startsWith('_')) safe.remove(0, 1);
  while (safe.endsWith('_')) safe.chop(1);
  safe = safe.left(60);
  return safe.isEmpty() ? QString("Project") : safe;
}

QString ProjectOutputs::default_output_path(const QString& suffix, const QString& kind) const {
  return QDir(QDir(QDir::homePath()).filePath("Documents"))
      .filePath(QString("%1_%2_%3%4").arg(output_name(), kind, QDate::currentDate().toString("yyyyMMdd"), suffix));
}

namespace {

// Throws when no project is open. The writers take the project as an argument, so this happens
// before any of them runs and no file is begun.
const ProjectRecord& project_of(const ProjectSession& session) {
  if (!session.project()) throw InvalidInputError("Belum ada proyek aktif.");
  return *session.project();
}

}  // namespace

QString ProjectOutputs::write_pdf(const QString& path) const {
  return q_path(writers_.pdf(fs_path(path), project_of(session_).to_json(), session_.items(), factors()));
}

QString ProjectOutputs::write_new_workbook(const QString& path) {
  const QString saved =
      q_path(writers_.new_workbook(fs_path(path), project_of(session_).to_json(), session_.items(), factors()));
  // Links the path the writer returned, not the one asked for. A writer that throws never gets
  // here, so the earlier link stays.
  session_.store_linked_workbook(saved, now_text());
  return saved;
}

QString ProjectOutputs::update_workbook(const QString& path) {
  const QString saved =
      q_path(writers_.update_workbook(fs_path(path), project_of(session_).to_json(), session_.items(), factors()));
  // Stored again even when this workbook was already the linked one, because the time of writing
  // changes.
  session_.store_linked_workbook(saved, now_text());
  return saved;
}

std::string ProjectOutputs::share_text(const Json& raw_items) const {
  return writers_.share_text(project_of(session_).to_json(), session_.items(), factors(), raw_items);
}

std::optional<QString> ProjectOutputs::backup_before_relink(const QString& linked_path) {
  if (linked_path.trimmed().isEmpty() || !QFileInfo::exists(linked_path)) return std::nullopt;
  return q_path(reports::create_relink_backup(fs_path(linked_path), "relink"));
}

Json ProjectOutputs::raw_items() const {
  Json raw_items = Json::array();
  // Without a project, results or a store there is nothing to join, and the caller gets an empty
  // array rather than an error.
  if (!session_.project_id() || session_.items().empty() || !session_.store()) return raw_items;
  std::map<long long, ItemRecord> stored_by_id;
  // All rows are read once and indexed by id, so the loop below needs no query per result.
  for (ItemRecord& item : session_.store()->get_items(*session_.project_id())) {
    if (item.id > 0) stored_by_id.emplace(item.id, std::move(item));
  }
  // The results lead: one row comes out per result, in their order. A stored item without a result
  // is left out, and a result without a stored item keeps a null id and created_at.
  for (const auto& result : session_.items()) {
    const ItemRecord* stored = nullptr;
    if (result.source_item_id && *result.source_item_id > 0) {
      if (auto found = stored_by_id.find(*result.source_item_id); found != stored_by_id.end()) stored = &found->second;
    }
    Json raw = {{"id", nullptr}, {"element_type", ""}, {"data", Json::object()}, {"created_at", nullptr}};
    // The stored type wins unless it is blank; then the result's own key is used.
    std::string type = stored && !trim(stored->element_type).empty() ? stored->element_type : result.element_key;
    if (stored) {
      raw["id"] = stored->id;
      raw["data"] = stored->data.is_object() ? stored->data : Json::object();
      raw["created_at"] = stored->created_at;
    }
    // A column, also a live round one, reaches the share text as computed.
    const std::string key = lowered_key(result.element_key);
    // Computed values replace stored ones of the same name and the rest stay: stored {"b": 30,
    // "h": 40} with computed {"h": 50, "n": 8} gives {"b": 30, "h": 50, "n": 8}. A round column
    // that is not a live draft keeps its stored data alone.
    if (key == "column" || (key == "roundcolumn" && result.from_live_draft)) {
      if (result.source_data.is_object()) {
        for (const auto& [name, value] : result.source_data.items()) raw["data"][name] = value;
      }
      // Also overrides the stored type, so the type matches the computed data laid over the row.
      type = key;
    }
    raw["element_type"] = lowered_key(type);
    raw_items.push_back(std::move(raw));
  }
  return raw_items;
}

}  // namespace kalvoro::ui

#include "core/xlsx/workbook.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "core/common/errors.h"
#include "core/common/text.h"
#include "core/xlsx/package_paths.h"
#include "core/xlsx/workbook_state.h"
#include "core/xlsx/xml_util.h"
#include "core/xlsx/zip_package.h"

namespace kalvoro::xlsx {

namespace fs = std::filesystem;
using detail::attribute_named;
using detail::child_named;
using detail::local_name;

namespace {

constexpr const char* kRelBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kRelWorksheet = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
constexpr const char* kRelStrings = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
constexpr const char* kRelStyles = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
constexpr const char* kRelOffice = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
constexpr const char* kTypeWorksheet = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
constexpr const char* kTypeStrings = "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";
constexpr const char* kTypeStyles = "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";
constexpr const char* kTypeWorkbook = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
constexpr const char* kMainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// Relationship types compare by their last word, so strict-format files are read too.
bool rel_type_is(const pugi::xml_node& rel, std::string_view kind) {
  std::string_view type = rel.attribute("Type").value();
  auto slash = type.rfind('/');
  return slash != std::string_view::npos && type.substr(slash + 1) == kind;
}

[[noreturn]] void not_a_workbook(const std::string& detail) {
  throw WorkbookFormatError("File bukan workbook Excel (.xlsx) yang valid: " + detail);
}

[[noreturn]] void too_large(const std::string& detail) {
  throw WorkbookFormatError("Workbook terlalu besar untuk dibuka: " + detail + ".");
}

std::string case_key(std::string_view name) { return to_utf8(to_qstring(name).toCaseFolded()); }

size_t utf16_length(std::string_view name) { return static_cast<size_t>(to_qstring(name).size()); }

}  // namespace

std::optional<std::string> sheet_name_problem(std::string_view name) {
  if (trim_view(name).empty()) return "nama sheet tidak boleh kosong";
  if (!is_valid_utf8(name)) return "nama sheet bukan UTF-8 yang valid";
  if (utf16_length(name) > 31) return "nama sheet paling banyak 31 karakter";
  if (name.find_first_of(":\\/?*[]") != std::string_view::npos) {
    return "nama sheet tidak boleh memuat karakter : \\ / ? * [ ]";
  }
  if (name.front() == '\'' || name.back() == '\'') return "nama sheet tidak boleh diawali atau diakhiri tanda petik";
  if (iequals_ascii(name, "History")) return "nama sheet 'History' dicadangkan";
  return std::nullopt;
}

struct Workbook::Impl {
  WorkbookState state;
  detail::ZipPackage package;
  std::string workbook_part = "xl/workbook.xml";
  pugi::xml_document workbook_doc;
  pugi::xml_document rels_doc;
  pugi::xml_document types_doc;
  std::string styles_part;
  std::string strings_part;
  bool styles_in_file = false;
  size_t file_string_count = 0;

  struct DefinedName {
    std::string name;
    Worksheet* local = nullptr;  // the sheet a sheet-level name belongs to
    bool local_lost = false;     // its sheet was removed: the name goes with it
    std::string text;
    std::vector<std::pair<std::string, std::string>> attributes;  // others as written (hidden, comment, ...)
  };
  std::vector<DefinedName> names;
  Worksheet* active = nullptr;
  bool active_changed = false;
  bool sheets_removed = false;

  std::string prefix() const { return detail::prefix_of(workbook_doc.document_element()); }
  std::string rels_part() const { return detail::rels_part_of(workbook_part); }

  pugi::xml_node find_rel(std::string_view id) {
    for (pugi::xml_node rel : rels_doc.document_element().children()) {
      if (std::string_view(rel.attribute("Id").value()) == id) return rel;
    }
    return {};
  }

  std::string new_rel_id() {
    std::set<std::string> taken;
    for (pugi::xml_node rel : rels_doc.document_element().children()) taken.insert(rel.attribute("Id").value());
    for (int n = 1;; ++n) {
      std::string id = "rId" + std::to_string(n);
      if (!taken.count(id)) return id;
    }
  }

  std::string add_rel(const char* type, const std::string& part) {
    std::string id = new_rel_id();
    pugi::xml_node rel = rels_doc.document_element().append_child("Relationship");
    rel.append_attribute("Id") = id.c_str();
    rel.append_attribute("Type") = type;
    rel.append_attribute("Target") = detail::relative_target(workbook_part, part).c_str();
    return id;
  }

  void set_override(const std::string& part, const char* type) {
    std::string name = "/" + part;
    pugi::xml_node root = types_doc.document_element();
    for (pugi::xml_node node : root.children()) {
      if (local_name(node) == "Override" && name == node.attribute("PartName").value()) {
        node.attribute("ContentType").set_value(type);
        return;
      }
    }
    pugi::xml_node node = root.append_child((detail::prefix_of(root) + "Override").c_str());
    node.append_attribute("PartName") = name.c_str();
    node.append_attribute("ContentType") = type;
  }

  void remove_override(const std::string& part) {
    std::string name = "/" + part;
    pugi::xml_node root = types_doc.document_element();
    for (pugi::xml_node node = root.first_child(); node;) {
      pugi::xml_node next = node.next_sibling();
      if (local_name(node) == "Override" && name == node.attribute("PartName").value()) root.remove_child(node);
      node = next;
    }
  }

  // Removes a part and, through its relationships, every part that nothing else uses.
  void remove_part_tree(const std::string& part) {
    std::string rels = detail::rels_part_of(part);
    std::vector<std::string> targets;
    if (const std::string* bytes = package.find(rels)) {
      pugi::xml_document doc;
      try {
        detail::parse_part(doc, *bytes, rels);
        for (pugi::xml_node rel : doc.document_element().children()) {
          if (std::string_view(rel.attribute("TargetMode").value()) == "External") continue;
          targets.push_back(detail::resolve_part(part, rel.attribute("Target").value()));
        }
      } catch (const WorkbookFormatError&) {
      }
    }
    package.remove(part);
    package.remove(rels);
    remove_override(part);
    for (const auto& target : targets) {
      if (package.has(target) && !is_referenced(target)) remove_part_tree(target);
    }
  }

  bool is_referenced(const std::string& part) {
    for (const auto& name : package.names()) {
      if (!ends_with(name, ".rels")) continue;
      std::string source;
      if (name == "_rels/.rels") {
        source = "";
      } else {
        // "a/b/_rels/c.xml.rels" belongs to "a/b/c.xml".
        auto rels_folder = name.rfind("_rels/");
        source = name.substr(0, rels_folder) + name.substr(rels_folder + 6, name.size() - rels_folder - 6 - 5);
      }
      if (name == rels_part()) continue;  // the workbook's relationships live in rels_doc
      pugi::xml_document doc;
      try {
        detail::parse_part(doc, package.get(name), name);
      } catch (const WorkbookFormatError&) {
        continue;
      }
      for (pugi::xml_node rel : doc.document_element().children()) {
        if (std::string_view(rel.attribute("TargetMode").value()) == "External") continue;
        if (detail::resolve_part(source, rel.attribute("Target").value()) == part) return true;
      }
    }
    for (pugi::xml_node rel : rels_doc.document_element().children()) {
      if (detail::resolve_part(workbook_part, rel.attribute("Target").value()) == part) return true;
    }
    return false;
  }

  size_t index_of(const Worksheet* sheet) const {
    for (size_t i = 0; i < state.sheets.size(); ++i) {
      if (state.sheets[i].get() == sheet) return i;
    }
    return 0;
  }

  void check_new_name(std::string_view name, const Worksheet* except) const {
    if (auto problem = sheet_name_problem(name)) {
      throw InvalidInputError("Nama sheet tidak valid: '" + std::string(name) + "' (" + *problem + ").");
    }
    std::string key = case_key(name);
    for (const auto& sheet : state.sheets) {
      if (sheet.get() != except && case_key(sheet->name()) == key) {
        throw InvalidInputError("Nama sheet sudah dipakai: '" + std::string(name) + "'.");
      }
    }
  }

  void load(std::string bytes, OpenMode mode);
  void load_strings(const std::string& part);
  void load_theme(const std::string& part);
  std::string write_strings(std::unordered_map<std::string, uint32_t>& plain,
                            std::unordered_map<int32_t, uint32_t>& rich, std::vector<std::string>& items,
                            bool compact);
  std::string save_bytes();
};

void Workbook::Impl::load(std::string bytes, OpenMode mode) {
  state.read_only = mode == OpenMode::read_only;
  detail::PackageLimits package_limits;
  package_limits.max_entry_bytes = read_limits().max_part_bytes;
  package_limits.max_total_bytes = read_limits().max_inflated_bytes;
  package = detail::ZipPackage::read(std::move(bytes), package_limits);
  if (!package.has("[Content_Types].xml")) not_a_workbook("daftar jenis isi tidak ada");
  detail::parse_part(types_doc, package.get("[Content_Types].xml"), "[Content_Types].xml");

  if (!package.has("_rels/.rels")) not_a_workbook("relasi paket tidak ada");
  pugi::xml_document root_rels;
  detail::parse_part(root_rels, package.get("_rels/.rels"), "_rels/.rels");
  workbook_part.clear();
  for (pugi::xml_node rel : root_rels.document_element().children()) {
    if (rel_type_is(rel, "officeDocument")) workbook_part = detail::resolve_part("", rel.attribute("Target").value());
  }
  if (workbook_part.empty() || !package.has(workbook_part)) not_a_workbook("bagian workbook tidak ada");
  detail::parse_part(workbook_doc, package.get(workbook_part), workbook_part);
  if (local_name(workbook_doc.document_element()) != "workbook") not_a_workbook("bagian utama bukan workbook");

  if (const std::string* rels = package.find(rels_part())) {
    detail::parse_part(rels_doc, *rels, rels_part());
  } else {
    rels_doc.load_string("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>");
  }

  std::string theme_part;
  for (pugi::xml_node rel : rels_doc.document_element().children()) {
    if (std::string_view(rel.attribute("TargetMode").value()) == "External") continue;
    std::string part = detail::resolve_part(workbook_part, rel.attribute("Target").value());
    if (rel_type_is(rel, "sharedStrings") && package.has(part)) strings_part = part;
    else if (rel_type_is(rel, "styles") && package.has(part)) styles_part = part;
    else if (rel_type_is(rel, "theme") && package.has(part)) theme_part = part;
  }
  if (!strings_part.empty()) load_strings(strings_part);
  if (!styles_part.empty()) {
    state.styles = detail::StyleTable::parse(package.get(styles_part));
    styles_in_file = true;
  }
  if (!theme_part.empty()) load_theme(theme_part);

  pugi::xml_node root = workbook_doc.document_element();
  pugi::xml_node sheets = child_named(root, "sheets");
  if (!sheets) not_a_workbook("daftar sheet tidak ada");
  // Every sheet is checked before any is copied: two sheets on one part would each be
  // written back to it, the last one winning over the other's cells, and each would hold
  // its own copy of the part.
  struct Listed {
    pugi::xml_node node;
    std::string name;
    std::string id;
    std::string part;
  };
  std::vector<Listed> listed;
  std::unordered_map<std::string, std::string> sheet_of_part;
  for (pugi::xml_node node : sheets.children()) {
    if (local_name(node) != "sheet") continue;
    Listed entry{node, node.attribute("name").value(), attribute_named(node, "id").value(), {}};
    pugi::xml_node rel = find_rel(entry.id);
    if (!rel) not_a_workbook("relasi sheet '" + entry.name + "' tidak ada");
    entry.part = detail::resolve_part(workbook_part, rel.attribute("Target").value());
    if (!package.has(entry.part)) not_a_workbook("isi sheet '" + entry.name + "' tidak ada");
    auto [owner, added] = sheet_of_part.emplace(entry.part, entry.name);
    if (!added) not_a_workbook("sheet '" + owner->second + "' dan '" + entry.name + "' memakai isi yang sama");
    listed.push_back(std::move(entry));
  }
  size_t rows = 0;
  size_t cells = 0;
  for (Listed& entry : listed) {
    pugi::xml_node node = entry.node;
    const std::string& name = entry.name;
    const std::string& id = entry.id;
    const std::string& part = entry.part;
    auto sheet = state.make_sheet(name);
    sheet->part_ = part;
    sheet->rel_id_ = id;
    sheet->sheet_id_ = detail::attribute_int(node, "sheetId", 0);
    std::string visibility = node.attribute("state").value();
    if (visibility == "hidden" || visibility == "veryHidden") sheet->state_ = visibility;
    sheet->original_ = package.get(part);
    const ReadLimits& limits = read_limits();
    rows += detail::count_start_tags(sheet->original_, "row", limits.max_rows);
    cells += detail::count_start_tags(sheet->original_, "c", limits.max_cells);
    if (rows > limits.max_rows) too_large("lebih dari " + std::to_string(limits.max_rows) + " baris");
    if (cells > limits.max_cells) too_large("lebih dari " + std::to_string(limits.max_cells) + " sel");
    state.sheets.push_back(std::move(sheet));
  }
  if (state.sheets.empty()) not_a_workbook("workbook tanpa sheet");

  if (pugi::xml_node defined = child_named(root, "definedNames")) {
    for (pugi::xml_node node : defined.children()) {
      if (local_name(node) != "definedName") continue;
      DefinedName name;
      name.name = node.attribute("name").value();
      name.text = node.child_value();
      int local = detail::attribute_int(node, "localSheetId", -1);
      if (node.attribute("localSheetId")) {
        if (local < 0 || static_cast<size_t>(local) >= state.sheets.size()) continue;  // points at no sheet
        name.local = state.sheets[static_cast<size_t>(local)].get();
      }
      for (pugi::xml_attribute attr = node.first_attribute(); attr; attr = attr.next_attribute()) {
        std::string_view key = attr.name();
        if (key == "name" || key == "localSheetId") continue;
        name.attributes.emplace_back(std::string(key), attr.value());
      }
      if (name.name == "_xlnm.Print_Area" && name.local && name.attributes.empty()) {
        name.local->print_area_text_ = name.text;
        continue;
      }
      if (name.name == "_xlnm.Print_Titles" && name.local && name.attributes.empty()) {
        name.local->print_titles_text_ = name.text;
        continue;
      }
      names.push_back(std::move(name));
    }
  }

  size_t active_index = 0;
  if (pugi::xml_node views = child_named(root, "bookViews")) {
    if (pugi::xml_node view = child_named(views, "workbookView")) {
      active_index = static_cast<size_t>(std::max(0, detail::attribute_int(view, "activeTab", 0)));
    }
  }
  active = state.sheets[std::min(active_index, state.sheets.size() - 1)].get();
}

void Workbook::Impl::load_strings(const std::string& part) {
  const std::string& bytes = package.get(part);
  const size_t most = read_limits().max_shared_strings;
  if (detail::count_start_tags(bytes, "si", most) > most) {
    too_large("lebih dari " + std::to_string(most) + " teks bersama");
  }
  pugi::xml_document doc;
  detail::parse_part(doc, bytes, part);
  for (pugi::xml_node si : doc.document_element().children()) {
    if (local_name(si) != "si") continue;
    WorkbookState::SharedString item;
    item.text = detail::rich_plain_text(si);
    bool rich = false;
    for (pugi::xml_node child : si.children()) {
      std::string_view name = local_name(child);
      if (name == "r" || name == "rPh" || name == "phoneticPr") rich = true;
    }
    if (rich) item.rich_xml = detail::node_text(si);
    state.strings.push_back(std::move(item));
  }
  file_string_count = state.strings.size();
}

void Workbook::Impl::load_theme(const std::string& part) {
  pugi::xml_document doc;
  try {
    detail::parse_part(doc, package.get(part), part);
  } catch (const WorkbookFormatError&) {
    return;  // a broken theme only costs the resolution of theme colours
  }
  pugi::xml_node elements = child_named(doc.document_element(), "themeElements");
  pugi::xml_node scheme = child_named(elements, "clrScheme");
  std::vector<std::string> colors;
  for (pugi::xml_node entry : scheme.children()) {
    if (entry.type() != pugi::node_element) continue;
    std::string rgb;
    if (pugi::xml_node srgb = child_named(entry, "srgbClr")) rgb = srgb.attribute("val").value();
    else if (pugi::xml_node sys = child_named(entry, "sysClr")) rgb = sys.attribute("lastClr").value();
    colors.push_back(ascii_upper(rgb));
  }
  state.styles.set_theme_colors(std::move(colors));
}

std::string Workbook::Impl::write_strings(std::unordered_map<std::string, uint32_t>& plain,
                                          std::unordered_map<int32_t, uint32_t>& rich,
                                          std::vector<std::string>& items, bool compact) {
  (void)plain;
  (void)rich;
  (void)compact;
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\"";
  out += kMainNamespace;
  out += "\" count=\"" + std::to_string(items.size()) + "\" uniqueCount=\"" + std::to_string(items.size()) + "\">";
  for (const auto& item : items) out += item;
  return out + "</sst>";
}

std::string Workbook::Impl::save_bytes() {
  if (state.read_only) throw OperationError("Workbook dibuka hanya untuk dibaca dan tidak bisa disimpan.");

  // Shared strings. While a sheet is written back unchanged it still points at the
  // file's own string numbers, so those stay in place and new strings follow them;
  // once every sheet is rewritten the table is built afresh from the cells.
  bool compact = std::all_of(state.sheets.begin(), state.sheets.end(),
                             [](const auto& sheet) { return sheet->modified_; });
  std::vector<std::string> items;
  std::unordered_map<std::string, uint32_t> plain;
  std::unordered_map<int32_t, uint32_t> rich;
  auto plain_item = [](const std::string& text) {
    std::string xml = "<si><t";
    if (!text.empty() && (text.front() == ' ' || text.back() == ' ' || text.front() == '\n' || text.back() == '\n' ||
                          text.front() == '\t' || text.back() == '\t')) {
      xml += " xml:space=\"preserve\"";
    }
    xml += ">";
    detail::append_cell_text(xml, text);
    return xml + "</t></si>";
  };
  if (!compact) {
    for (size_t i = 0; i < state.strings.size(); ++i) {
      const auto& item = state.strings[i];
      if (item.rich_xml.empty()) {
        items.push_back(plain_item(item.text));
        plain.emplace(item.text, static_cast<uint32_t>(i));
      } else {
        items.push_back(item.rich_xml);
        rich.emplace(static_cast<int32_t>(i), static_cast<uint32_t>(i));
      }
    }
  }
  auto string_index = [&](const Worksheet::Cell& cell) -> uint32_t {
    const std::string& text = std::get<std::string>(cell.value);
    if (cell.rich >= 0 && static_cast<size_t>(cell.rich) < state.strings.size() &&
        state.strings[static_cast<size_t>(cell.rich)].text == text) {
      auto it = rich.find(cell.rich);
      if (it != rich.end()) return it->second;
      uint32_t index = static_cast<uint32_t>(items.size());
      items.push_back(state.strings[static_cast<size_t>(cell.rich)].rich_xml);
      rich.emplace(cell.rich, index);
      return index;
    }
    auto it = plain.find(text);
    if (it != plain.end()) return it->second;
    uint32_t index = static_cast<uint32_t>(items.size());
    items.push_back(plain_item(text));
    plain.emplace(text, index);
    return index;
  };

  // Active sheet: the tab shown first, and the one selected within its own view.
  if (active_changed) {
    for (const auto& sheet : state.sheets) {
      if (!sheet->is_worksheet()) continue;
      pugi::xml_node view = sheet->first_sheet_view(false);
      bool selected = view && detail::attribute_bool(view, "tabSelected", false);
      bool wanted = sheet.get() == active;
      if (selected == wanted) continue;
      sheet->modified_ = true;
      view = sheet->first_sheet_view(true);
      view.remove_attribute("tabSelected");
      if (wanted) view.append_attribute("tabSelected") = "1";
    }
    compact = compact && std::all_of(state.sheets.begin(), state.sheets.end(),
                                     [](const auto& sheet) { return sheet->modified_; });
  }

  for (const auto& sheet : state.sheets) {
    if (sheet->modified_) package.put(sheet->part_, sheet->write(string_index));
  }

  if (!items.empty() || !strings_part.empty()) {
    if (strings_part.empty()) {
      strings_part = "xl/sharedStrings.xml";
      add_rel(kRelStrings, strings_part);
    }
    set_override(strings_part, kTypeStrings);
    package.put(strings_part, write_strings(plain, rich, items, compact));
  }

  if (!styles_in_file || state.styles.changed() || styles_part.empty()) {
    if (styles_part.empty()) {
      styles_part = "xl/styles.xml";
      add_rel(kRelStyles, styles_part);
    }
    set_override(styles_part, kTypeStyles);
    package.put(styles_part, state.styles.write());
    styles_in_file = true;
  }

  pugi::xml_node root = workbook_doc.document_element();
  std::string p = prefix();

  // A calculation order that no longer matches the cells is dropped; the spreadsheet
  // program then computes everything once when it opens the file.
  if (state.calc_chain_stale || sheets_removed) {
    for (pugi::xml_node rel = rels_doc.document_element().first_child(); rel;) {
      pugi::xml_node next = rel.next_sibling();
      if (rel_type_is(rel, "calcChain")) {
        std::string part = detail::resolve_part(workbook_part, rel.attribute("Target").value());
        package.remove(part);
        remove_override(part);
        rels_doc.document_element().remove_child(rel);
        pugi::xml_node calc = child_named(root, "calcPr");
        if (!calc) {
          pugi::xml_node before = child_named(root, "oleSize");
          if (!before) before = child_named(root, "customWorkbookViews");
          if (!before) before = child_named(root, "pivotCaches");
          if (!before) before = child_named(root, "smartTagPr");
          if (!before) before = child_named(root, "extLst");
          calc = before ? root.insert_child_before((p + "calcPr").c_str(), before)
                        : root.append_child((p + "calcPr").c_str());
        }
        if (!calc.attribute("fullCalcOnLoad")) calc.append_attribute("fullCalcOnLoad");
        calc.attribute("fullCalcOnLoad").set_value("1");
      }
      rel = next;
    }
  }

  // The sheet list.
  pugi::xml_node sheets = child_named(root, "sheets");
  while (sheets.first_child()) sheets.remove_child(sheets.first_child());
  std::string rel_attr = "r:id";
  for (pugi::xml_attribute attr = root.first_attribute(); attr; attr = attr.next_attribute()) {
    std::string_view name = attr.name();
    if (name.substr(0, 6) == "xmlns:" && std::string_view(attr.value()) == kRelBase) {
      rel_attr = std::string(name.substr(6)) + ":id";
    }
  }
  bool has_rel_namespace = false;
  for (pugi::xml_attribute attr = root.first_attribute(); attr; attr = attr.next_attribute()) {
    if (std::string_view(attr.value()) == kRelBase && std::string_view(attr.name()).substr(0, 6) == "xmlns:") {
      has_rel_namespace = true;
    }
  }
  if (!has_rel_namespace) root.append_attribute("xmlns:r") = kRelBase;
  for (const auto& sheet : state.sheets) {
    pugi::xml_node node = sheets.append_child((p + "sheet").c_str());
    node.append_attribute("name") = sheet->name_.c_str();
    node.append_attribute("sheetId") = sheet->sheet_id_;
    if (sheet->state_ != "visible") node.append_attribute("state") = sheet->state_.c_str();
    node.append_attribute(rel_attr.c_str()) = sheet->rel_id_.c_str();
  }

  // Defined names: sheet-level names carry the current position of their sheet.
  pugi::xml_node defined = child_named(root, "definedNames");
  if (defined) root.remove_child(defined);
  struct Entry {
    std::string name;
    const Worksheet* local;
    const std::vector<std::pair<std::string, std::string>>* attributes;
    std::string text;
  };
  std::vector<Entry> entries;
  for (const auto& name : names) {
    if (!name.local_lost) entries.push_back({name.name, name.local, &name.attributes, name.text});
  }
  for (const auto& sheet : state.sheets) {
    if (sheet->print_area_text_) entries.push_back({"_xlnm.Print_Area", sheet.get(), nullptr, *sheet->print_area_text_});
    if (sheet->print_titles_text_) {
      entries.push_back({"_xlnm.Print_Titles", sheet.get(), nullptr, *sheet->print_titles_text_});
    }
  }
  if (!entries.empty()) {
    // Defined names follow the sheets, the function groups and the external references.
    pugi::xml_node anchor = sheets;
    if (pugi::xml_node groups = child_named(root, "functionGroups")) anchor = groups;
    if (pugi::xml_node external = child_named(root, "externalReferences")) anchor = external;
    pugi::xml_node list = root.insert_child_after((p + "definedNames").c_str(), anchor);
    for (const auto& entry : entries) {
      pugi::xml_node node = list.append_child((p + "definedName").c_str());
      node.append_attribute("name") = entry.name.c_str();
      if (entry.local) node.append_attribute("localSheetId") = static_cast<unsigned>(index_of(entry.local));
      if (entry.attributes) {
        for (const auto& [key, value] : *entry.attributes) node.append_attribute(key.c_str()) = value.c_str();
      }
      node.text().set(entry.text.c_str());
    }
  }

  // The tab shown when the file opens.
  pugi::xml_node views = child_named(root, "bookViews");
  if (!views) {
    pugi::xml_node before = child_named(root, "sheets");
    views = root.insert_child_before((p + "bookViews").c_str(), before);
  }
  pugi::xml_node view = child_named(views, "workbookView");
  if (!view) view = views.append_child((p + "workbookView").c_str());
  size_t active_index = index_of(active);
  view.remove_attribute("activeTab");
  if (active_index != 0) view.append_attribute("activeTab") = static_cast<unsigned>(active_index);
  if (detail::attribute_int(view, "firstSheet", 0) >= static_cast<int>(state.sheets.size())) {
    view.remove_attribute("firstSheet");
  }

  package.put(workbook_part, detail::document_text(workbook_doc));
  package.put(rels_part(), detail::document_text(rels_doc));
  package.put("[Content_Types].xml", detail::document_text(types_doc));
  return package.write();
}

// --- Workbook ---

Workbook::Workbook(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Workbook::Workbook(const std::string& first_sheet_name) : impl_(std::make_unique<Impl>()) {
  Impl& d = *impl_;
  d.types_doc.load_string(
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
  d.set_override(d.workbook_part, kTypeWorkbook);
  d.package.put("[Content_Types].xml", "");
  d.package.put("_rels/.rels",
                "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" Type=\"" +
                    std::string(kRelOffice) + "\" Target=\"xl/workbook.xml\"/></Relationships>");
  d.workbook_doc.load_string(
      "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
      "<bookViews><workbookView/></bookViews><sheets/><calcPr calcId=\"0\"/></workbook>");
  d.rels_doc.load_string("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>");
  add_sheet(first_sheet_name);
  d.active = d.state.sheets.front().get();
}

Workbook::~Workbook() = default;
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;

Workbook Workbook::open(const fs::path& path, OpenMode mode) {
  auto impl = std::make_unique<Impl>();
  impl->load(read_file_bytes(path, read_limits().max_file_bytes), mode);
  return Workbook(std::move(impl));
}

Workbook Workbook::from_bytes(std::string_view bytes, OpenMode mode) {
  auto impl = std::make_unique<Impl>();
  impl->load(std::string(bytes), mode);
  return Workbook(std::move(impl));
}

void Workbook::save(const fs::path& path) {
  std::string bytes = to_bytes();
  fs::path folder = path.parent_path();
  if (!folder.empty()) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
      if (is_lock_error(ec.value())) throw FileLockedError(path, ec.message());
      throw FileAccessError("Gagal membuat folder: " + folder.string() + " (" + ec.message() + ")");
    }
  }
  write_file_atomically(path, bytes);
}

std::string Workbook::to_bytes() { return impl_->save_bytes(); }

bool Workbook::read_only() const { return impl_->state.read_only; }

std::vector<std::string> Workbook::sheet_names() const {
  std::vector<std::string> names;
  for (const auto& sheet : impl_->state.sheets) names.push_back(sheet->name());
  return names;
}

size_t Workbook::sheet_count() const { return impl_->state.sheets.size(); }

bool Workbook::has_sheet(std::string_view name) const { return find_sheet(name) != nullptr; }

Worksheet* Workbook::find_sheet(std::string_view name) {
  for (const auto& sheet : impl_->state.sheets) {
    if (sheet->name() == name) return sheet.get();
  }
  return nullptr;
}

const Worksheet* Workbook::find_sheet(std::string_view name) const {
  return const_cast<Workbook*>(this)->find_sheet(name);
}

Worksheet& Workbook::sheet(std::string_view name) {
  Worksheet* sheet = find_sheet(name);
  if (!sheet) throw NotFoundError("Sheet tidak ditemukan: " + std::string(name));
  return *sheet;
}

const Worksheet& Workbook::sheet(std::string_view name) const { return const_cast<Workbook*>(this)->sheet(name); }

Worksheet& Workbook::sheet_at(size_t index) {
  if (index >= impl_->state.sheets.size()) {
    throw NotFoundError("Sheet ke-" + std::to_string(index + 1) + " tidak ada.");
  }
  return *impl_->state.sheets[index];
}

const Worksheet& Workbook::sheet_at(size_t index) const { return const_cast<Workbook*>(this)->sheet_at(index); }

std::optional<size_t> Workbook::sheet_index(std::string_view name) const {
  for (size_t i = 0; i < impl_->state.sheets.size(); ++i) {
    if (impl_->state.sheets[i]->name() == name) return i;
  }
  return std::nullopt;
}

Worksheet& Workbook::add_sheet(const std::string& name, std::optional<size_t> position) {
  Impl& d = *impl_;
  d.check_new_name(name, nullptr);
  auto sheet = d.state.make_sheet(name);
  int part_number = 1;
  while (d.package.has("xl/worksheets/sheet" + std::to_string(part_number) + ".xml")) ++part_number;
  for (const auto& other : d.state.sheets) {
    if (other->part_ == "xl/worksheets/sheet" + std::to_string(part_number) + ".xml") ++part_number;
  }
  sheet->part_ = "xl/worksheets/sheet" + std::to_string(part_number) + ".xml";
  int sheet_id = 1;
  for (const auto& other : d.state.sheets) sheet_id = std::max(sheet_id, other->sheet_id_ + 1);
  sheet->sheet_id_ = sheet_id;
  sheet->rel_id_ = d.add_rel(kRelWorksheet, sheet->part_);
  d.set_override(sheet->part_, kTypeWorksheet);
  sheet->load();
  sheet->modified_ = true;
  // Reserve the part so that the next new sheet takes another number.
  d.package.put(sheet->part_, "");
  size_t index = std::min(position.value_or(d.state.sheets.size()), d.state.sheets.size());
  Worksheet* raw = sheet.get();
  d.state.sheets.insert(d.state.sheets.begin() + static_cast<std::ptrdiff_t>(index), std::move(sheet));
  return *raw;
}

void Workbook::remove_sheet(std::string_view name) {
  Impl& d = *impl_;
  auto index = sheet_index(name);
  if (!index) throw NotFoundError("Sheet tidak ditemukan: " + std::string(name));
  if (d.state.sheets.size() == 1) {
    throw InvalidInputError("Sheet terakhir tidak bisa dihapus: " + std::string(name));
  }
  Worksheet* sheet = d.state.sheets[*index].get();
  for (auto& defined : d.names) {
    if (defined.local == sheet) defined.local_lost = true;
  }
  pugi::xml_node rel = d.find_rel(sheet->rel_id_);
  if (rel) d.rels_doc.document_element().remove_child(rel);
  std::string part = sheet->part_;
  d.remove_part_tree(part);
  if (d.active == sheet) {
    size_t next = *index + 1 < d.state.sheets.size() ? *index + 1 : *index - 1;
    d.active = d.state.sheets[next].get();
    d.active_changed = true;
  }
  for (auto& defined : d.names) {
    if (defined.local == sheet) defined.local = nullptr;
  }
  d.state.sheets.erase(d.state.sheets.begin() + static_cast<std::ptrdiff_t>(*index));
  d.sheets_removed = true;
}

void Workbook::rename_sheet(std::string_view name, const std::string& new_name) {
  Impl& d = *impl_;
  Worksheet& target = sheet(name);
  if (target.name() == new_name) return;
  d.check_new_name(new_name, &target);
  std::string old_name = target.name();
  auto print_area = target.print_area();
  target.name_ = new_name;
  if (target.print_area_text_) {
    if (print_area && target.print_area_text_->find(',') == std::string::npos) {
      target.set_print_area(print_area);
    } else {
      target.print_area_text_ = detail::rename_sheet_reference(*target.print_area_text_, old_name, new_name);
    }
  }
  for (auto& defined : d.names) defined.text = detail::rename_sheet_reference(defined.text, old_name, new_name);
  for (auto& sheet_ptr : d.state.sheets) {
    if (sheet_ptr.get() != &target && sheet_ptr->print_area_text_) {
      sheet_ptr->print_area_text_ = detail::rename_sheet_reference(*sheet_ptr->print_area_text_, old_name, new_name);
    }
    if (sheet_ptr->print_titles_text_) {
      sheet_ptr->print_titles_text_ = detail::rename_sheet_reference(*sheet_ptr->print_titles_text_, old_name, new_name);
    }
  }
}

void Workbook::move_sheet(std::string_view name, size_t position) {
  Impl& d = *impl_;
  auto index = sheet_index(name);
  if (!index) throw NotFoundError("Sheet tidak ditemukan: " + std::string(name));
  auto sheet = std::move(d.state.sheets[*index]);
  d.state.sheets.erase(d.state.sheets.begin() + static_cast<std::ptrdiff_t>(*index));
  position = std::min(position, d.state.sheets.size());
  d.state.sheets.insert(d.state.sheets.begin() + static_cast<std::ptrdiff_t>(position), std::move(sheet));
}

size_t Workbook::active_sheet_index() const { return impl_->index_of(impl_->active); }

Worksheet& Workbook::active_sheet() { return *impl_->active; }

void Workbook::set_active_sheet(std::string_view name) {
  Worksheet& target = sheet(name);
  if (impl_->active == &target) return;
  impl_->active = &target;
  impl_->active_changed = true;
}

StyleId Workbook::style_id(const CellStyle& style) { return impl_->state.styles.intern(style); }

CellStyle Workbook::style(StyleId id) const { return impl_->state.styles.style(id); }

std::optional<std::string> Workbook::resolve_rgb(const Color& color) const {
  return impl_->state.styles.resolve_rgb(color);
}

}  // namespace kalvoro::xlsx

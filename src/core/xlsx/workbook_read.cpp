// Reading a workbook: the package, its workbook part, shared strings, looks and theme, and
// the list of sheets, each refused before it costs memory when the file is not a workbook
// or holds more than the machine can take.
#include <algorithm>

#include "core/xlsx/workbook_impl.h"

namespace kalvoro::xlsx {

using detail::attribute_named;
using detail::child_named;
using detail::local_name;
using namespace workbook_parts;

namespace {

// Never returns, so load can use it as a guard and go on as if the condition held.
[[noreturn]] void not_a_workbook(const std::string& detail) {
  throw WorkbookFormatError("File bukan workbook Excel (.xlsx) yang valid: " + detail);
}

// Throws the same type as not_a_workbook, so callers meet one kind of error for a file that cannot
// be opened; only the message differs.
[[noreturn]] void too_large(const std::string& detail) {
  throw WorkbookFormatError("Workbook terlalu besar untuk dibuka: " + detail + ".");
}

}  // namespace

// Works from the outside in: package, content types, root relationships, workbook part, then what
// that part refers to. Cells are not parsed here; each sheet only learns where its part lies and
// reads it when first used.
void Workbook::Impl::load(std::string bytes, OpenMode mode) {
  state.read_only = mode == OpenMode::read_only;
  // Handed to the package reader so that inflated sizes are bounded, for one part and for all
  // together.
  detail::PackageLimits package_limits;
  package_limits.max_entry_bytes = read_limits().max_part_bytes;
  package_limits.max_total_bytes = read_limits().max_inflated_bytes;
  package = detail::ZipPackage::read(std::move(bytes), package_limits);
  if (!package.has("[Content_Types].xml")) not_a_workbook("daftar jenis isi tidak ada");
  detail::parse_part(types_doc, package.get("[Content_Types].xml"), "[Content_Types].xml");

  if (!package.has("_rels/.rels")) not_a_workbook("relasi paket tidak ada");
  pugi::xml_document root_rels;
  detail::parse_part(root_rels, package.get("_rels/.rels"), "_rels/.rels");
  // Cleared so that the default name cannot pass for a workbook part the file never declares.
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
    // An empty root gives later calls such as add_rel something to append to. A file in this state
    // that lists a sheet is still refused below, as the sheet's relationship cannot be found.
    rels_doc.load_string("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>");
  }

  std::string theme_part;
  for (pugi::xml_node rel : rels_doc.document_element().children()) {
    if (std::string_view(rel.attribute("TargetMode").value()) == "External") continue;
    std::string part = detail::resolve_part(workbook_part, rel.attribute("Target").value());
    // A relationship whose part is missing from the package is passed over, so the workbook opens
    // without that part. When several of one kind exist, the last one counts.
    if (rel_type_is(rel, "sharedStrings") && package.has(part)) strings_part = part;
    else if (rel_type_is(rel, "styles") && package.has(part)) styles_part = part;
    else if (rel_type_is(rel, "theme") && package.has(part)) theme_part = part;
  }
  if (!strings_part.empty()) load_strings(strings_part);
  if (!styles_part.empty()) {
    state.styles = detail::StyleTable::parse(package.get(styles_part));
    styles_in_file = true;
  }
  // Has to come after the styles: the theme colours are stored in the style table, and assigning
  // the parsed table would wipe them.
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
    // The relationship id normally carries a namespace prefix (r:id), hence the look-up by
    // attribute_named; the plain "name" has none.
    Listed entry{node, node.attribute("name").value(), attribute_named(node, "id").value(), {}};
    pugi::xml_node rel = find_rel(entry.id);
    if (!rel) not_a_workbook("relasi sheet '" + entry.name + "' tidak ada");
    entry.part = detail::resolve_part(workbook_part, rel.attribute("Target").value());
    if (!package.has(entry.part)) not_a_workbook("isi sheet '" + entry.name + "' tidak ada");
    // emplace leaves an existing entry alone and returns it, so owner names the sheet that claimed
    // the part first and the message can show both.
    auto [owner, added] = sheet_of_part.emplace(entry.part, entry.name);
    if (!added) not_a_workbook("sheet '" + owner->second + "' dan '" + entry.name + "' memakai isi yang sama");
    listed.push_back(std::move(entry));
  }
  // Both totals run over all sheets. With a limit of 1,000,000 rows, two sheets of 600,000 each
  // pass alone but are refused together at 1,200,000.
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
    // Other values, "visible" and a missing attribute included, leave the state the sheet was made
    // with.
    if (visibility == "hidden" || visibility == "veryHidden") sheet->state_ = visibility;
    sheet->in_package_ = true;
    const std::string& xml = package.get(part);
    const ReadLimits& limits = read_limits();
    // Counts tags in the raw text, since building a tree is the very cost the limits guard
    // against.
    const auto [sheet_rows, sheet_cells] = detail::count_start_tags(xml, "row", limits.max_rows, "c", limits.max_cells);
    rows += sheet_rows;
    cells += sheet_cells;
    // Inflated again when the sheet is first used: until then its text would only cost.
    package.release(part);
    if (rows > limits.max_rows) too_large("lebih dari " + std::to_string(limits.max_rows) + " baris");
    if (cells > limits.max_cells) too_large("lebih dari " + std::to_string(limits.max_cells) + " sel");
    state.sheets.push_back(std::move(sheet));
  }
  // The active sheet is picked below with size() - 1, which would wrap around on an empty list.
  if (state.sheets.empty()) not_a_workbook("workbook tanpa sheet");

  if (pugi::xml_node defined = child_named(root, "definedNames")) {
    for (pugi::xml_node node : defined.children()) {
      if (local_name(node) != "definedName") continue;
      DefinedName name;
      name.name = node.attribute("name").value();
      name.text = node.child_value();
      // A position in the sheet list counted from 0: localSheetId="1" means the second sheet. This
      // is why the names are read after all sheets are in place.
      int local = detail::attribute_int(node, "localSheetId", -1);
      if (node.attribute("localSheetId")) {
        if (local < 0 || static_cast<size_t>(local) >= state.sheets.size()) continue;  // points at no sheet
        name.local = state.sheets[static_cast<size_t>(local)].get();
      }
      // The remaining attributes are kept in the order of the file, so they can be written back
      // without being understood here.
      for (pugi::xml_attribute attr = node.first_attribute(); attr; attr = attr.next_attribute()) {
        std::string_view key = attr.name();
        if (key == "name" || key == "localSheetId") continue;
        name.attributes.emplace_back(std::string(key), attr.value());
      }
      // The sheet keeps only the text of its print area. A name with further attributes stays in
      // the general list, where those attributes have a place.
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
  // A position past the end falls back to the last sheet: activeTab 7 with three sheets gives
  // min(7, 2) = 2. Negative positions were raised to 0 above.
  active = state.sheets[std::min(active_index, state.sheets.size() - 1)].get();
}

void Workbook::Impl::load_strings(const std::string& part) {
  const std::string& bytes = package.get(part);
  const size_t most = read_limits().max_shared_strings;
  // Counted on the raw bytes before the parse, so that an oversized table is refused without
  // building its tree.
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
      // Runs and phonetic hints are lost in the plain text, so any of them makes the whole item
      // worth keeping as XML.
      if (name == "r" || name == "rPh" || name == "phoneticPr") rich = true;
    }
    if (rich) item.rich_xml = detail::node_text(si);
    // Each item gets an entry, empty ones too: cells refer to strings by position, and a skipped
    // item would shift all that follow.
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
  // A theme without a colour scheme leaves scheme null; it has no children, so the colour list
  // ends up empty.
  for (pugi::xml_node entry : scheme.children()) {
    if (entry.type() != pugi::node_element) continue;
    std::string rgb;
    if (pugi::xml_node srgb = child_named(entry, "srgbClr")) rgb = srgb.attribute("val").value();
    else if (pugi::xml_node sys = child_named(entry, "sysClr")) rgb = sys.attribute("lastClr").value();
    // An entry with neither kind of colour is added as an empty text, because theme colours are
    // referred to by their position in the list.
    colors.push_back(ascii_upper(rgb));
  }
  state.styles.set_theme_colors(std::move(colors));
}

}  // namespace kalvoro::xlsx

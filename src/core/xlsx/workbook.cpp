/*
 * Builds, edits and saves a workbook, and checks proposed sheet names. The sheet list in
 * state.sheets is the one source of order, while active and the owner of a sheet-level name are
 * kept as pointers to sheets, so positions are worked out only when they are needed. Edits change
 * the sheets, names, relationships and flags in memory. Saving turns these into package parts:
 * sheets first, since writing them fills the string table, then strings and styles, and last the
 * workbook, relationship and content type parts, which the earlier steps may still change.
 */
#include "core/xlsx/workbook.h"

#include <algorithm>

#include "core/xlsx/workbook_impl.h"

namespace kalvoro::xlsx {

namespace fs = std::filesystem;
using detail::attribute_named;
using detail::child_named;
using detail::local_name;

using namespace workbook_parts;

// Returns the message to show, or nullopt when the name is acceptable. The order counts: the blank
// test comes first so that front() and back() further down have a character to read, and the
// encoding test comes before the length is measured. Clashes with existing sheets are not looked
// at here.
std::optional<std::string> sheet_name_problem(std::string_view name) {
  if (trim_view(name).empty()) return "nama sheet tidak boleh kosong";
  if (!is_valid_utf8(name)) return "nama sheet bukan UTF-8 yang valid";
  // Length is counted in UTF-16 units, not bytes or characters: 31 letters pass, but 16 emoji
  // outside the basic plane take two units each, make 32 and are refused.
  if (utf16_length(name) > 31) return "nama sheet paling banyak 31 karakter";
  if (name.find_first_of(":\\/?*[]") != std::string_view::npos) {
    return "nama sheet tidak boleh memuat karakter : \\ / ? * [ ]";
  }
  if (name.front() == '\'' || name.back() == '\'') return "nama sheet tidak boleh diawali atau diakhiri tanda petik";
  // Compared without regard to ASCII case, so "HISTORY" and "history" are refused too.
  if (iequals_ascii(name, "History")) return "nama sheet 'History' dicadangkan";
  return std::nullopt;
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
  // A cell refers to a string by its place in this list, so the items must go out in the order in
  // which their numbers were given.
  for (const auto& item : items) out += item;
  return out + "</sst>";
}

// Writes the whole package from the current state. It also updates that state: part names,
// relationships and the workbook document stay as set here, so a second save reuses them instead
// of adding the string or styles relationship again.
std::string Workbook::Impl::save_bytes() {
  if (state.read_only) throw OperationError("Workbook dibuka hanya untuk dibaca dan tidak bisa disimpan.");

  // Shared strings. While a sheet is written back unchanged it still points at the
  // file's own string numbers, so those stay in place and new strings follow them;
  // once every sheet is rewritten the table is built afresh from the cells.
  bool compact = std::all_of(state.sheets.begin(), state.sheets.end(),
                             [](const auto& sheet) { return sheet->modified_; });
  // The position in items is the number that cells store. The two maps lead back to it, plain by
  // text and rich by the item's number in state.strings.
  std::vector<std::string> items;
  std::unordered_map<std::string, uint32_t> plain;
  std::unordered_map<int32_t, uint32_t> rich;
  auto plain_item = [](const std::string& text) {
    std::string xml = "<si><t";
    // XML readers may drop white space at the ends of a text unless it is marked, so " a" needs
    // the attribute and "a b" does not. The empty check must come first, as front() and back()
    // need at least one character.
    if (!text.empty() && (text.front() == ' ' || text.back() == ' ' || text.front() == '\n' || text.back() == '\n' ||
                          text.front() == '\t' || text.back() == '\t')) {
      xml += " xml:space=\"preserve\"";
    }
    xml += ">";
    detail::append_cell_text(xml, text);
    return xml + "</t></si>";
  };
  if (!compact) {
    // Exactly one item is pushed for each string of the file, so item i keeps number i. Skipping
    // or merging one would shift the numbers that unchanged sheets still hold.
    for (size_t i = 0; i < state.strings.size(); ++i) {
      const auto& item = state.strings[i];
      if (item.rich_xml.empty()) {
        items.push_back(plain_item(item.text));
        // emplace keeps the first number for a repeated text. If "x" is both 3 and 7 in the file,
        // rewritten cells get 3, while item 7 stays in the list for unchanged sheets that point at
        // it.
        plain.emplace(item.text, static_cast<uint32_t>(i));
      } else {
        items.push_back(item.rich_xml);
        rich.emplace(static_cast<int32_t>(i), static_cast<uint32_t>(i));
      }
    }
  }
  // Gives a cell its string number, adding the string on first use. The item counts only if it is
  // a valid number in state.strings and its text still equals the cell's; a cell whose text was
  // changed falls through to the lookup by text. With file strings A and B kept in place, a new C
  // gets 2 and another A gets 0.
  auto string_index = [&](const std::string& text, int32_t item) -> uint32_t {
    if (item >= 0 && static_cast<size_t>(item) < state.strings.size() &&
        state.strings[static_cast<size_t>(item)].text == text) {
      // When the table is built afresh, rich starts empty: the first cell using item 5 copies that
      // item's XML and records its new number, and later cells with item 5 get the same one.
      auto it = rich.find(item);
      if (it != rich.end()) return it->second;
      uint32_t index = static_cast<uint32_t>(items.size());
      items.push_back(state.strings[static_cast<size_t>(item)].rich_xml);
      rich.emplace(item, index);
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
    // This must run before the sheets are written below, because a changed tab selection reaches
    // the file only through a sheet marked as modified.
    for (const auto& sheet : state.sheets) {
      if (!sheet->is_worksheet()) continue;
      pugi::xml_node view = sheet->first_sheet_view(false);
      bool selected = view && detail::attribute_bool(view, "tabSelected", false);
      bool wanted = sheet.get() == active;
      // Sheets whose flag is already right are left alone, so they can still be written back
      // unchanged. A sheet with no view counts as not selected.
      if (selected == wanted) continue;
      sheet->modified_ = true;
      view = sheet->first_sheet_view(true);
      // Removing the attribute first avoids a duplicate when the flag is set, and is all that is
      // needed when it is cleared, since a missing tabSelected means false.
      view.remove_attribute("tabSelected");
      if (wanted) view.append_attribute("tabSelected") = "1";
    }
    compact = compact && std::all_of(state.sheets.begin(), state.sheets.end(),
                                     [](const auto& sheet) { return sheet->modified_; });
  }

  for (const auto& sheet : state.sheets) {
    // Writing a sheet calls string_index, which appends to items. The string table can therefore
    // be written only after this loop has ended.
    if (sheet->modified_) package.put_deflated(sheet->part_, sheet->write(string_index));
  }

  // A string part that already exists is written even when no strings are left, so the package
  // does not keep the old table.
  if (!items.empty() || !strings_part.empty()) {
    if (strings_part.empty()) {
      strings_part = "xl/sharedStrings.xml";
      add_rel(kRelStrings, strings_part);
    }
    set_override(strings_part, kTypeStrings);
    package.put(strings_part, write_strings(plain, rich, items, compact));
  }

  // Styles that came with the file and gained no new look are not written again; the part already
  // in the package stays as it is.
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
      // The next sibling is taken before the body runs, because remove_child destroys rel and
      // nothing can be read from it afterwards.
      pugi::xml_node next = rel.next_sibling();
      if (rel_type_is(rel, "calcChain")) {
        std::string part = detail::resolve_part(workbook_part, rel.attribute("Target").value());
        package.remove(part);
        remove_override(part);
        rels_doc.document_element().remove_child(rel);
        pugi::xml_node calc = child_named(root, "calcPr");
        // The format fixes the order of the workbook's child elements, so a new calcPr goes in
        // front of the first of these followers found, or at the end when there is none.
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
  // The sheet's relationship attribute must use the prefix that this document binds to the
  // relationships namespace. With xmlns:rel bound to it, the attribute becomes "rel:id".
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
  // With no prefix bound, rel_attr is still "r:id", so binding r here makes that name valid.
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
  // The old list goes before the new one is built. It returns only if there are entries, so
  // removing the last name removes the element as well.
  if (defined) root.remove_child(defined);
  // One defined name to write. A null local means the name belongs to the whole workbook, and
  // attributes is null for the print names made from the sheets. Both point into live data, so
  // names and sheets must not change while the entries are in use.
  struct Entry {
    std::string name;
    const Worksheet* local;
    const std::vector<std::pair<std::string, std::string>>* attributes;
    std::string text;
  };
  std::vector<Entry> entries;
  for (const auto& name : names) {
    // A name whose own sheet was removed is left out. Its local pointer is null by then, so
    // without this test it would come back as a name for the whole workbook.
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
      // The position is looked up at save time: if a sheet has moved from first to third place,
      // its names now get localSheetId 2.
      if (entry.local) node.append_attribute("localSheetId") = static_cast<unsigned>(index_of(entry.local));
      if (entry.attributes) {
        for (const auto& [key, value] : *entry.attributes) node.append_attribute(key.c_str()) = value.c_str();
      }
      node.text().set(entry.text.c_str());
    }
  }

  // The tab shown when the file opens.
  pugi::xml_node views = child_named(root, "bookViews");
  // bookViews has to stand before the sheet list, hence the insertion in front of it.
  if (!views) {
    pugi::xml_node before = child_named(root, "sheets");
    views = root.insert_child_before((p + "bookViews").c_str(), before);
  }
  pugi::xml_node view = child_named(views, "workbookView");
  if (!view) view = views.append_child((p + "workbookView").c_str());
  size_t active_index = index_of(active);
  view.remove_attribute("activeTab");
  // A missing activeTab means 0, so the attribute is written only for a later tab.
  if (active_index != 0) view.append_attribute("activeTab") = static_cast<unsigned>(active_index);
  // firstSheet is a position counted from 0. If it was 3 and only three sheets are left, the last
  // position is 2, so the attribute is dropped and the default of 0 applies.
  if (detail::attribute_int(view, "firstSheet", 0) >= static_cast<int>(state.sheets.size())) {
    view.remove_attribute("firstSheet");
  }

  package.put(workbook_part, detail::document_text(workbook_doc));
  package.put(rels_part(), detail::document_text(rels_doc));
  package.put("[Content_Types].xml", detail::document_text(types_doc));
  // The content types are put last on purpose: set_override and remove_override change them during
  // the steps above.
  return package.write();
}

// --- Workbook ---

Workbook::Workbook(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Starts from minimal documents held in memory. They have to be loaded before add_sheet, which
// adds a relationship and a content type for the sheet.
Workbook::Workbook(const std::string& first_sheet_name) : impl_(std::make_unique<Impl>()) {
  Impl& d = *impl_;
  d.types_doc.load_string(
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
  d.set_override(d.workbook_part, kTypeWorkbook);
  // Only a placeholder: save_bytes replaces it with the text of types_doc.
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
  // add_sheet does not touch the active sheet, so the first one is set by hand here; later code
  // dereferences this pointer without a null check.
  d.active = d.state.sheets.front().get();
}

Workbook::~Workbook() = default;
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;

Workbook Workbook::open(const fs::path& path, OpenMode mode) {
  auto impl = std::make_unique<Impl>();
  // The size limit is handed to the read itself, ahead of any parsing.
  impl->load(read_file_bytes(path, read_limits().max_file_bytes), mode);
  return Workbook(std::move(impl));
}

Workbook Workbook::from_bytes(std::string_view bytes, OpenMode mode) {
  auto impl = std::make_unique<Impl>();
  // The bytes are copied, so the caller's buffer need not outlive the call.
  impl->load(std::string(bytes), mode);
  return Workbook(std::move(impl));
}

void Workbook::save(const fs::path& path) {
  // The package is built in full before the disk is touched. If building it throws, for example on
  // a read-only workbook, no folder is created and an existing file stays as it was.
  std::string bytes = to_bytes();
  fs::path folder = path.parent_path();
  if (!folder.empty()) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
      // A lock gets its own exception type so that callers can tell it from other failures to
      // create the folder.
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

// Names are compared byte for byte, so "data" does not find "Data". The result is null when
// nothing matches; otherwise the workbook still owns the sheet, and the pointer survives moves and
// renames but not removal.
Worksheet* Workbook::find_sheet(std::string_view name) {
  for (const auto& sheet : impl_->state.sheets) {
    if (sheet->name() == name) return sheet.get();
  }
  return nullptr;
}

const Worksheet* Workbook::find_sheet(std::string_view name) const {
  // The const versions here and below share the code of the non-const ones. Casting const away is
  // sound only as long as those functions just read.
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
    // The index counts from 0 but the message counts from 1: index 3 in a workbook of three sheets
    // is reported as sheet 4.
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

// Adds an empty sheet and returns a reference that stays valid until the sheet is removed. The
// name is checked first, so a refused name leaves no relationship or part behind. The active sheet
// does not change.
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
  // One more than the highest id in use, wherever that sheet stands: ids 1, 4 and 2 give 5, so no
  // two sheets in the list share an id.
  for (const auto& other : d.state.sheets) sheet_id = std::max(sheet_id, other->sheet_id_ + 1);
  sheet->sheet_id_ = sheet_id;
  sheet->rel_id_ = d.add_rel(kRelWorksheet, sheet->part_);
  d.set_override(sheet->part_, kTypeWorksheet);
  sheet->load();
  // The part put below is empty, so the sheet must count as modified for its content to be written
  // on save.
  sheet->modified_ = true;
  // Reserve the part so that the next new sheet takes another number.
  d.package.put(sheet->part_, "");
  // Without a position the sheet goes to the end, and so does one past the end: position 99 among
  // two sheets becomes 2.
  size_t index = std::min(position.value_or(d.state.sheets.size()), d.state.sheets.size());
  Worksheet* raw = sheet.get();
  d.state.sheets.insert(d.state.sheets.begin() + static_cast<std::ptrdiff_t>(index), std::move(sheet));
  return *raw;
}

// Removes the sheet with its relationship and parts. At least one sheet must remain. Everything
// that points at the sheet has to be redirected or cleared before the erase, which destroys it.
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
    // The right-hand neighbour becomes active, or the left-hand one if the last sheet goes: of
    // three sheets, removing index 0 picks 1 and removing index 2 picks 1. With at least two
    // sheets, one of them exists.
    size_t next = *index + 1 < d.state.sheets.size() ? *index + 1 : *index - 1;
    d.active = d.state.sheets[next].get();
    d.active_changed = true;
  }
  for (auto& defined : d.names) {
    if (defined.local == sheet) defined.local = nullptr;
  }
  d.state.sheets.erase(d.state.sheets.begin() + static_cast<std::ptrdiff_t>(*index));
  // Makes the next save drop the calculation order, which may still list cells of the removed
  // sheet.
  d.sheets_removed = true;
}

// Gives a sheet a new name and carries it into the defined names and print settings that mention
// the old one. An unchanged name returns early, before the check of new names.
void Workbook::rename_sheet(std::string_view name, const std::string& new_name) {
  Impl& d = *impl_;
  Worksheet& target = sheet(name);
  if (target.name() == new_name) return;
  d.check_new_name(new_name, &target);
  std::string old_name = target.name();
  // Read before name_ changes, while the stored text still names the sheet by its current name.
  auto print_area = target.print_area();
  target.name_ = new_name;
  if (target.print_area_text_) {
    // Text without a comma is rebuilt from the parsed area. A comma can mean several ranges, or be
    // part of the sheet name, so then the name is replaced inside the text and the rest is kept.
    if (print_area && target.print_area_text_->find(',') == std::string::npos) {
      target.set_print_area(print_area);
    } else {
      target.print_area_text_ = detail::rename_sheet_reference(*target.print_area_text_, old_name, new_name);
    }
  }
  for (auto& defined : d.names) defined.text = detail::rename_sheet_reference(defined.text, old_name, new_name);
  for (auto& sheet_ptr : d.state.sheets) {
    // The target's print area was dealt with above and is skipped, but its print titles are not,
    // so the check below covers the target too.
    if (sheet_ptr.get() != &target && sheet_ptr->print_area_text_) {
      sheet_ptr->print_area_text_ = detail::rename_sheet_reference(*sheet_ptr->print_area_text_, old_name, new_name);
    }
    if (sheet_ptr->print_titles_text_) {
      sheet_ptr->print_titles_text_ = detail::rename_sheet_reference(*sheet_ptr->print_titles_text_, old_name, new_name);
    }
  }
}

// The position counts in the list without the moved sheet. Moving A to 1 in A, B, C leaves B, C
// and then gives B, A, C; a position of 9 is cut to 2, the end. The active sheet stays the same
// because it is held by pointer.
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
  // Choosing the sheet that is already active sets no flag, so the next save has no reason to
  // rewrite sheets for their tab selection.
  if (impl_->active == &target) return;
  impl_->active = &target;
  impl_->active_changed = true;
}

// Equal looks share one number, and a new look is added to the table, so this call can change what
// the next save writes.
StyleId Workbook::style_id(const CellStyle& style) { return impl_->state.styles.intern(style); }

// Returns a copy, so changing it affects no cell; to use a changed look, pass it to style_id and
// take the number it gives.
CellStyle Workbook::style(StyleId id) const { return impl_->state.styles.style(id); }

std::optional<std::string> Workbook::resolve_rgb(const Color& color) const {
  return impl_->state.styles.resolve_rgb(color);
}

}  // namespace kalvoro::xlsx

/*
 * Holds the workbook part, its relationships and the content types as XML trees that can be
 * edited, next to the package with the bytes of the parts. load fills these members once from a
 * file; after that the helpers keep the trees and the package in step when parts come and go.
 * add_rel and set_override enter a part in the two trees, and remove_part_tree takes parts out of
 * the package together with their content type entries. Sheets live in state and are referred to
 * by pointer, so their order may change without breaking a defined name or the active sheet.
 */
#pragma once
// The parts of a workbook held in memory while it is edited: the package, the workbook
// part and its relationships, and the sheets. Internal to the workbook layer; the reading
// lives in workbook_read.cpp, the rest in workbook.cpp.
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/common/errors.h"
#include "core/common/text.h"
#include "core/xlsx/package_paths.h"
#include "core/xlsx/workbook.h"
#include "core/xlsx/workbook_state.h"
#include "core/xlsx/xml_util.h"
#include "core/xlsx/zip_package.h"

namespace kalvoro::xlsx {

namespace workbook_parts {
inline constexpr const char* kRelBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* kRelWorksheet = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
inline constexpr const char* kRelStrings = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
inline constexpr const char* kRelStyles = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr const char* kRelOffice = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr const char* kTypeWorksheet = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
inline constexpr const char* kTypeStrings = "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";
inline constexpr const char* kTypeStyles = "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";
inline constexpr const char* kTypeWorkbook = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
inline constexpr const char* kMainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// Relationship types compare by their last word, so strict-format files are read too.
inline bool rel_type_is(const pugi::xml_node& rel, std::string_view kind) {
  std::string_view type = rel.attribute("Type").value();
  auto slash = type.rfind('/');
  // Only the text after the last slash counts, so ".../relationships/worksheet" is of kind
  // "worksheet"; a type without a slash matches nothing.
  return slash != std::string_view::npos && type.substr(slash + 1) == kind;
}


// Folds case over the whole of Unicode through Qt, not just A to Z, so "BETON" and "Beton" give
// the same key. Meant for comparing, not for showing or storing.
inline std::string case_key(std::string_view name) { return to_utf8(to_qstring(name).toCaseFolded()); }

// Counts UTF-16 units, not bytes or characters: "é" counts 1 although it takes two bytes in UTF-8,
// and a character outside the basic plane counts 2.
inline size_t utf16_length(std::string_view name) { return static_cast<size_t>(to_qstring(name).size()); }
}  // namespace workbook_parts

struct Workbook::Impl {
  // The state points at the package beside it, and sheets keep the address of the state. An Impl
  // must therefore stay where it was made; copying is ruled out, and a Workbook moves by handing
  // over its pointer.
  Impl() { state.package = &package; }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  WorkbookState state;
  detail::ZipPackage package;
  // The name for a new workbook; load replaces it with the one the file's root relationships give.
  std::string workbook_part = "xl/workbook.xml";
  pugi::xml_document workbook_doc;
  pugi::xml_document rels_doc;
  pugi::xml_document types_doc;
  std::string styles_part;
  std::string strings_part;
  bool styles_in_file = false;
  // How many entries of state.strings came from the file, set at the end of load_strings.
  size_t file_string_count = 0;

  struct DefinedName {
    std::string name;
    // A pointer where the file has a sheet position, so moving sheets does not hand the name to
    // another sheet. Null means the name holds for the whole workbook.
    Worksheet* local = nullptr;  // the sheet a sheet-level name belongs to
    bool local_lost = false;     // its sheet was removed: the name goes with it
    std::string text;
    std::vector<std::pair<std::string, std::string>> attributes;  // others as written (hidden, comment, ...)
  };
  // Print areas and print titles that load hands to their sheet are not in this list.
  std::vector<DefinedName> names;
  Worksheet* active = nullptr;
  bool active_changed = false;
  bool sheets_removed = false;

  std::string prefix() const { return detail::prefix_of(workbook_doc.document_element()); }
  std::string rels_part() const { return detail::rels_part_of(workbook_part); }

  // Returns a null node, which tests as false, when no relationship has the id.
  pugi::xml_node find_rel(std::string_view id) {
    for (pugi::xml_node rel : rels_doc.document_element().children()) {
      if (std::string_view(rel.attribute("Id").value()) == id) return rel;
    }
    return {};
  }

  // Takes the lowest free number: with rId1 and rId3 in use the next is rId2. The taken ids are
  // collected afresh on each call, so an id freed by a removal can come back.
  std::string new_rel_id() {
    std::set<std::string> taken;
    for (pugi::xml_node rel : rels_doc.document_element().children()) taken.insert(rel.attribute("Id").value());
    for (int n = 1;; ++n) {
      std::string id = "rId" + std::to_string(n);
      if (!taken.count(id)) return id;
    }
  }

  // Enters the relationship only; the part's bytes and its content type have to be added
  // separately. The target is written relative to the workbook part, and the returned id is what
  // other XML uses to refer to the part.
  std::string add_rel(const char* type, const std::string& part) {
    std::string id = new_rel_id();
    pugi::xml_node rel = rels_doc.document_element().append_child("Relationship");
    rel.append_attribute("Id") = id.c_str();
    rel.append_attribute("Type") = type;
    rel.append_attribute("Target") = detail::relative_target(workbook_part, part).c_str();
    return id;
  }

  void set_override(const std::string& part, const char* type) {
    // Content types name parts with a leading slash, the package without one.
    std::string name = "/" + part;
    pugi::xml_node root = types_doc.document_element();
    for (pugi::xml_node node : root.children()) {
      if (detail::local_name(node) == "Override" && name == node.attribute("PartName").value()) {
        // An existing entry is changed in place, so a part does not end up with two types.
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
      // The next sibling is fetched first, because a removed node no longer leads to it.
      pugi::xml_node next = node.next_sibling();
      if (detail::local_name(node) == "Override" && name == node.attribute("PartName").value()) root.remove_child(node);
      node = next;
    }
  }

  // Removes a part and, through its relationships, every part that nothing else uses.
  void remove_part_tree(const std::string& part) {
    // The part given is removed without asking whether it is still used; only its targets are
    // checked. Its relationships have to be read before both go from the package.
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
    // By now the part and its relationships are gone, so its own links no longer count as uses. An
    // image shared with another drawing stays, and parts that refer to each other in a circle end
    // the recursion because has() no longer finds them.
    for (const auto& target : targets) {
      if (package.has(target) && !is_referenced(target)) remove_part_tree(target);
    }
  }

  // Parses the relationship parts in the package one after the other until a link to the part
  // turns up, so each call costs more the more parts there are.
  bool is_referenced(const std::string& part) {
    for (const auto& name : package.names()) {
      if (!ends_with(name, ".rels")) continue;
      std::string source;
      if (name == "_rels/.rels") {
        source = "";
      } else {
        // "a/b/_rels/c.xml.rels" belongs to "a/b/c.xml".
        auto rels_folder = name.rfind("_rels/");
        // The 6 is the length of "_rels/" and the 5 that of ".rels". In the example the folder
        // starts at 4 of 20 characters, which leaves 20 - 4 - 6 - 5 = 5 characters, "c.xml",
        // behind "a/b/".
        source = name.substr(0, rels_folder) + name.substr(rels_folder + 6, name.size() - rels_folder - 6 - 5);
      }
      if (name == rels_part()) continue;  // the workbook's relationships live in rels_doc
      pugi::xml_document doc;
      try {
        detail::parse_part(doc, package.get(name), name);
      } catch (const WorkbookFormatError&) {
        // Relationships that cannot be parsed count as referring to nothing.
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
    // Also the answer for a sheet that is not in the list, so the caller must pass one that is.
    return 0;
  }

  // Looking sheets up is exact, but taken names are compared by case_key: next to "Beton" a new
  // "BETON" is refused. The sheet passed as except is left out, so it can be renamed to another
  // casing of its own name.
  void check_new_name(std::string_view name, const Worksheet* except) const {
    if (auto problem = sheet_name_problem(name)) {
      throw InvalidInputError("Nama sheet tidak valid: '" + std::string(name) + "' (" + *problem + ").");
    }
    std::string key = workbook_parts::case_key(name);
    for (const auto& sheet : state.sheets) {
      if (sheet.get() != except && workbook_parts::case_key(sheet->name()) == key) {
        throw InvalidInputError("Nama sheet sudah dipakai: '" + std::string(name) + "'.");
      }
    }
  }

  // Meant for a freshly made Impl: strings, sheets and names are appended to what is there.
  void load(std::string bytes, OpenMode mode);
  void load_strings(const std::string& part);
  void load_theme(const std::string& part);
  std::string write_strings(std::unordered_map<std::string, uint32_t>& plain,
                            std::unordered_map<int32_t, uint32_t>& rich, std::vector<std::string>& items,
                            bool compact);
  std::string save_bytes();
};

}  // namespace kalvoro::xlsx

/*
 * Supplies the built-in finish templates and layer stacks and converts both kinds of record to and
 * from JSON arrays. Reading is layered: entry_list accepts the array, entry_map accepts an entry,
 * member looks up a key and gives null when it is absent, and the coerce functions turn that value
 * into text, a real, an order or a flag. Lists are built locally and returned at the end, so a
 * throw part-way hands no half-read list to the caller. Writing puts out one key per field,
 * spelled as the readers ask for it.
 */
#include "core/roomplan/room_plan_templates.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "core/common/convert.h"
#include "core/common/errors.h"
#include "core/common/numbers.h"
#include "core/common/text.h"

namespace kalvoro::roomplan {
namespace {

// The stored documents' coercion rules: false values read as empty or zero, number
// fields refuse text that is no number rather than guessing.

bool is_false_value(const Json& value) {
  // Null, false, zero, empty text and empty containers are false values. The text "0" is not,
  // because text is tested for emptiness alone.
  if (value.is_null()) return true;
  if (value.is_boolean()) return !value.get<bool>();
  if (value.is_number()) return value.get<double>() == 0.0;
  if (value.is_string()) return value.get_ref<const std::string&>().empty();
  return value.empty();  // containers
}

// False values go first, so a stored 0 or false gives empty text and not "0". A container with
// content is written out as JSON text.
std::string coerce_text(const Json& value) {
  if (is_false_value(value)) return "";
  if (value.is_string()) return value.get<std::string>();
  if (value.is_primitive()) return to_text(value);
  return value.dump();
}

[[noreturn]] void refuse_number(const char* key, const Json& value) {
  // Text is shown bare, since dump would put it in quotes.
  const std::string shown = value.is_string() ? value.get<std::string>() : value.dump();
  throw InvalidInputError("Nilai angka tidak valid pada '" + std::string(key) + "': " + shown);
}

double coerce_real(const char* key, const Json& value) {
  // An empty array or object is a false value too, but is kept out here so that it reaches the
  // refusal instead of reading as 0.
  if (is_false_value(value) && !value.is_structured()) return 0.0;
  // False has already returned 0.0, so this can only be true.
  if (value.is_boolean()) return 1.0;
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) {
    if (auto number = parse_number(value.get_ref<const std::string&>())) return *number;
  }
  refuse_number(key, value);
}

// Takes integers within the int range, reals cut toward zero, booleans and whole numbers written
// as text. Whatever does not fit is refused with the key's name, never wrapped or clipped.
int coerce_order(const char* key, const Json& value) {
  if (is_false_value(value) && !value.is_structured()) return 0;
  if (value.is_boolean()) return 1;
  if (value.is_number_integer()) {
    // Unsigned values are read as unsigned, because one above the signed 64-bit range would turn
    // negative when read as long long.
    if (value.is_number_unsigned()) {
      const auto whole = value.get<unsigned long long>();
      if (whole <= static_cast<unsigned long long>(std::numeric_limits<int>::max())) return static_cast<int>(whole);
    } else {
      const auto whole = value.get<long long>();
      if (whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max()) {
        return static_cast<int>(whole);
      }
    }
    refuse_number(key, value);
  }
  if (value.is_number_float()) {
    // Cutting comes before the range test: 2.9 gives 2, -2.9 gives -2, and 2147483647.5 still fits
    // as 2147483647. Infinity and NaN are refused, as casting them to int is undefined.
    const double truncated = std::trunc(value.get<double>());
    if (std::isfinite(truncated) && truncated >= std::numeric_limits<int>::min() &&
        truncated <= std::numeric_limits<int>::max()) {
      return static_cast<int>(truncated);
    }
    refuse_number(key, value);
  }
  if (value.is_string()) {
    // from_chars accepts neither leading spaces nor a plus sign, so both are removed first.
    std::string_view text = trim_view(value.get_ref<const std::string&>());
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int whole = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), whole);
    // The end test demands that the whole text was used: "+12" gives 12, while "12.5" and "12 kg"
    // stop early and are refused. A number too large for an int sets the error and is refused as
    // well.
    if (!text.empty() && error == std::errc() && end == text.data() + text.size()) return whole;
  }
  refuse_number(key, value);
}

// Text counts by being non-empty, so a stored "false" reads as true; a real JSON boolean is needed
// for a false flag, or else another false value such as 0.
bool coerce_flag(const Json& value) { return !is_false_value(value); }

// A shared null is returned for an absent key, so callers always get a valid reference, and the
// coerce functions turn it into empty text, 0 or false.
const Json& member(const Json& map, const char* key) {
  static const Json kAbsent;
  const Json* found = find_key(map, key);
  return found ? *found : kAbsent;
}

// An entry of a stored list: a map, or null read as an empty map.
const Json& entry_map(const Json& entry, const char* what) {
  static const Json kEmpty = Json::object();
  if (entry.is_null()) return kEmpty;
  if (entry.is_object()) return entry;
  throw InvalidInputError(std::string("Data ") + what + " tidak valid: setiap entri harus berupa objek.");
}

// Null reads as an empty list, so a document without the key restores to no rows; an object, a
// text or a number throws.
const Json& entry_list(const Json& documents, const char* what) {
  static const Json kEmpty = Json::array();
  if (documents.is_null()) return kEmpty;
  if (documents.is_array()) return documents;
  throw InvalidInputError(std::string("Data ") + what + " tidak valid: harus berupa daftar.");
}

RoomFinishTemplate read_template(const Json& map) {
  RoomFinishTemplate row;
  row.template_code = coerce_text(member(map, "template_code"));
  row.template_name = coerce_text(member(map, "template_name"));
  row.finish_category = coerce_text(member(map, "finish_category"));
  row.material_name = coerce_text(member(map, "material_name"));
  row.size_label = coerce_text(member(map, "size_label"));
  // Number fields pass their key twice: once to find the value and once to name the field in the
  // error message.
  row.waste_percent = coerce_real("waste_percent", member(map, "waste_percent"));
  row.purchase_unit = coerce_text(member(map, "purchase_unit"));
  row.purchase_coverage = coerce_real("purchase_coverage", member(map, "purchase_coverage"));
  row.adhesive_material = coerce_text(member(map, "adhesive_material"));
  row.adhesive_unit = coerce_text(member(map, "adhesive_unit"));
  row.adhesive_rate_per_m2 = coerce_real("adhesive_rate_per_m2", member(map, "adhesive_rate_per_m2"));
  row.grout_material = coerce_text(member(map, "grout_material"));
  row.grout_unit = coerce_text(member(map, "grout_unit"));
  row.grout_rate_per_m2 = coerce_real("grout_rate_per_m2", member(map, "grout_rate_per_m2"));
  row.has_skirting = coerce_flag(member(map, "has_skirting"));
  row.skirting_material = coerce_text(member(map, "skirting_material"));
  row.skirting_unit = coerce_text(member(map, "skirting_unit"));
  return row;
}

// Keys must stay spelled as in read_template. An absent key reads as empty or zero without an
// error, so a mismatch would lose the field silently.
Json template_document(const RoomFinishTemplate& row) {
  Json map = Json::object();
  map["template_code"] = row.template_code;
  map["template_name"] = row.template_name;
  map["finish_category"] = row.finish_category;
  map["material_name"] = row.material_name;
  map["size_label"] = row.size_label;
  map["waste_percent"] = row.waste_percent;
  map["purchase_unit"] = row.purchase_unit;
  map["purchase_coverage"] = row.purchase_coverage;
  map["adhesive_material"] = row.adhesive_material;
  map["adhesive_unit"] = row.adhesive_unit;
  map["adhesive_rate_per_m2"] = row.adhesive_rate_per_m2;
  map["grout_material"] = row.grout_material;
  map["grout_unit"] = row.grout_unit;
  map["grout_rate_per_m2"] = row.grout_rate_per_m2;
  map["has_skirting"] = row.has_skirting;
  map["skirting_material"] = row.skirting_material;
  map["skirting_unit"] = row.skirting_unit;
  return map;
}

RoomLayerItem read_layer(const Json& map) {
  RoomLayerItem item;
  item.layer_order = coerce_order("layer_order", member(map, "layer_order"));
  item.layer_type = coerce_text(member(map, "layer_type"));
  item.material_name = coerce_text(member(map, "material_name"));
  item.qty_per_m2 = coerce_real("qty_per_m2", member(map, "qty_per_m2"));
  item.unit = coerce_text(member(map, "unit"));
  item.purchase_unit = coerce_text(member(map, "purchase_unit"));
  item.purchase_coverage = coerce_real("purchase_coverage", member(map, "purchase_coverage"));
  item.thickness_mm = coerce_real("thickness_mm", member(map, "thickness_mm"));
  return item;
}

// The order goes out as a JSON integer and the three measures as reals; read_layer looks for the
// same keys.
Json layer_document(const RoomLayerItem& item) {
  Json map = Json::object();
  map["layer_order"] = static_cast<long long>(item.layer_order);
  map["layer_type"] = item.layer_type;
  map["material_name"] = item.material_name;
  map["qty_per_m2"] = item.qty_per_m2;
  map["unit"] = item.unit;
  map["purchase_unit"] = item.purchase_unit;
  map["purchase_coverage"] = item.purchase_coverage;
  map["thickness_mm"] = item.thickness_mm;
  return map;
}

// The braces fill RoomFinishTemplate by position, so the values must follow its field order. A
// field added to the struct has to be added here at the same place.
RoomFinishTemplate finish_template(const char* code, const char* name, const char* category, const char* material,
                                   const char* size, double waste, const char* purchase_unit, double coverage,
                                   const char* adhesive, const char* adhesive_unit, double adhesive_rate,
                                   const char* grout, const char* grout_unit, double grout_rate, bool skirting,
                                   const char* skirting_material, const char* skirting_unit) {
  return {code,  name,          category,      material, size,       waste,
          purchase_unit, coverage, adhesive, adhesive_unit, adhesive_rate, grout,
          grout_unit,    grout_rate, skirting, skirting_material, skirting_unit};
}

}  // namespace

// The coverages agree with the sizes: 1.44 m2 equals four tiles of 0.6 x 0.6 m, and 1.28 m2 two of
// 0.8 x 0.8 m. FF-03 and FF-04 mark the lack of grout and skirting with empty text, 0 and false.
std::vector<RoomFinishTemplate> default_room_finish_templates() {
  return {
      finish_template("FF-01", "Homogeneous Tile 60x60", "tile", "Homogeneous Tile", "600x600", 5.0, "box", 1.44,
                      "Adhesive", "bag", 0.2, "Grout", "kg", 0.25, true, "Tile Skirting", "m"),
      finish_template("FF-02", "Granite 80x80", "stone", "Granite", "800x800", 7.0, "box", 1.28, "Adhesive", "bag",
                      0.22, "Grout", "kg", 0.2, true, "Granite Skirting", "m"),
      finish_template("FF-03", "Vinyl Sheet", "vinyl", "Vinyl", "Sheet", 4.0, "roll", 18.0, "Vinyl Adhesive", "pail",
                      0.05, "", "", 0.0, false, "", ""),
      finish_template("FF-04", "Epoxy Floor", "coating", "Epoxy", "Coating", 3.0, "pail", 20.0, "Primer", "pail", 0.05,
                      "", "", 0.0, false, "", ""),
  };
}

std::vector<RoomLayerStack> default_room_layer_stacks() {
  // A 50 mm cement-sand screed of mix 1:4, dry volume 1.33 x 0.05 m3 per m2: cement one
  // fifth at 1440 kg/m3 in 50 kg bags, sand four fifths.
  RoomLayerStack stack{"LS-01", "Auto Screed 50 mm", "Screed 50 mm", {}};
  // 1.33 x 0.05 is 0.0665 m3 dry; one fifth, 0.0133 m3, at 1440 kg/m3 weighs 19.152 kg, and 19.152
  // / 50 gives 0.38304 bags.
  stack.items.push_back({1, "Screed", "Screed Cement", 0.38304, "bag", "bag", 1.0, 50.0});
  // Four fifths of 0.0665 m3 is 0.0532 m3. Both items carry the full 50 mm because they mix into
  // one screed, so adding up their thicknesses would count it twice.
  stack.items.push_back({2, "Screed", "Screed Sand", 0.0532, "m3", "m3", 1.0, 50.0});
  return {stack};
}

// The default is decided by position, so reordering the stacks changes it.
std::string default_room_layer_stack_code(const std::vector<RoomLayerStack>& stacks) {
  if (stacks.empty()) return default_room_layer_stacks().front().stack_code;
  return stacks.front().stack_code;
}

// Returning by value makes the copy, and as the records own their text, edits to it do not reach
// the source.
std::vector<RoomFinishTemplate> clone_room_finish_templates(const std::vector<RoomFinishTemplate>& templates) {
  return templates;
}

std::vector<RoomLayerStack> clone_room_layer_stacks(const std::vector<RoomLayerStack>& stacks) { return stacks; }

Json export_room_finish_templates_dict(const std::vector<RoomFinishTemplate>& templates) {
  Json documents = Json::array();
  for (const RoomFinishTemplate& row : templates) documents.push_back(template_document(row));
  return documents;
}

Json export_room_layer_stacks_dict(const std::vector<RoomLayerStack>& stacks) {
  Json documents = Json::array();
  for (const RoomLayerStack& stack : stacks) {
    Json map = Json::object();
    map["stack_code"] = stack.stack_code;
    map["stack_name"] = stack.stack_name;
    // Written as stored; it is not rebuilt from the items.
    map["preview_layers"] = stack.preview_layers;
    Json items = Json::array();
    for (const RoomLayerItem& item : stack.items) items.push_back(layer_document(item));
    map["items"] = std::move(items);
    documents.push_back(std::move(map));
  }
  return documents;
}

std::vector<RoomFinishTemplate> restore_room_finish_templates_dict(const Json& documents) {
  std::vector<RoomFinishTemplate> templates;
  for (const Json& entry : entry_list(documents, "finish template")) {
    // A null entry still adds a row, with empty text and zeros, so the rows keep the positions
    // they had in the document.
    templates.push_back(read_template(entry_map(entry, "finish template")));
  }
  return templates;
}

std::vector<RoomLayerStack> restore_room_layer_stacks_dict(const Json& documents) {
  std::vector<RoomLayerStack> stacks;
  for (const Json& entry : entry_list(documents, "layer stack")) {
    const Json& map = entry_map(entry, "layer stack");
    RoomLayerStack stack;
    stack.stack_code = coerce_text(member(map, "stack_code"));
    stack.stack_name = coerce_text(member(map, "stack_name"));
    stack.preview_layers = coerce_text(member(map, "preview_layers"));
    // Layers stay in array order; layer_order is read as a value and is not used to sort them.
    for (const Json& item : entry_list(member(map, "items"), "layer")) {
      stack.items.push_back(read_layer(entry_map(item, "layer")));
    }
    stacks.push_back(std::move(stack));
  }
  return stacks;
}

}  // namespace kalvoro::roomplan

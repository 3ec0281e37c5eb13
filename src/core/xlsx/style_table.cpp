/*
 * Reads the styles part of a workbook into numbered pools of fonts, fills, borders and cell
 * formats, adds new looks to them and writes the part out again. An id is a position in its pool,
 * so entries are appended and not reordered. What parse reads keeps its raw text for write, while
 * generated XML without a prefix serves as the key that finds an equal entry. A cell's look goes
 * in through intern, which returns the id of a cell format, and comes back through style. Sections
 * that are not modelled are carried along as text.
 */
#include "core/xlsx/style_table.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>

#include "core/xlsx/file_access.h"
#include "core/xlsx/xml_util.h"

namespace kalvoro::xlsx::detail {

namespace {

// The legacy 64-colour palette that indexed colours refer to unless a file brings its own.
constexpr std::array<const char*, 66> kDefaultPalette{{
    "000000", "FFFFFF", "FF0000", "00FF00", "0000FF", "FFFF00", "FF00FF", "00FFFF", "000000", "FFFFFF", "FF0000",
    "00FF00", "0000FF", "FFFF00", "FF00FF", "00FFFF", "800000", "008000", "000080", "808000", "800080", "008080",
    "C0C0C0", "808080", "9999FF", "993366", "FFFFCC", "CCFFFF", "660066", "FF8080", "0066CC", "CCCCFF", "000080",
    "FF00FF", "FFFF00", "00FFFF", "800080", "800000", "008080", "0000FF", "00CCFF", "CCFFFF", "CCFFCC", "FFFF99",
    "99CCFF", "FF99CC", "CC99FF", "FFCC99", "3366FF", "33CCCC", "99CC00", "FFCC00", "FF9900", "FF6600", "666699",
    "969696", "003366", "339966", "003300", "333300", "993300", "993366", "333399", "333333", "000000", "FFFFFF",
}};

// The leading blank lets callers append attributes straight after an element name or after one
// another.
std::string attr_text(const char* name, std::string_view value) {
  std::string out = " ";
  out += name;
  out += "=\"";
  append_escaped_attribute(out, value);
  out += "\"";
  return out;
}

std::string int_attr(const char* name, int value) { return attr_text(name, std::to_string(value)); }

// The first attribute present decides, in the order auto, rgb, theme, indexed. An rgb value that
// is not valid hex therefore gives no colour, even when a theme attribute stands beside it.
Color parse_color(const pugi::xml_node& node) {
  Color color;
  if (!node) return color;
  if (attribute_bool(node, "auto", false)) {
    color = Color::automatic_color();
  } else if (pugi::xml_attribute rgb = node.attribute("rgb")) {
    color = Color::from_rgb(rgb.value());
  } else if (node.attribute("theme")) {
    color = Color::from_theme(attribute_int(node, "theme", 0));
  } else if (node.attribute("indexed")) {
    color = Color::from_indexed(attribute_int(node, "indexed", 0));
  }
  // An unset colour keeps tint 0, so that it still compares equal to a default Color.
  if (color.is_set()) color.tint = attribute_double(node, "tint", 0.0);
  return color;
}

Font parse_font(const pugi::xml_node& node) {
  Font font;
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    std::string_view name = local_name(child);
    // A flag element without a val attribute means true; only an explicit false value turns it
    // off. The same holds for the flags below.
    if (name == "b") font.bold = attribute_bool(child, "val", true);
    else if (name == "i") font.italic = attribute_bool(child, "val", true);
    else if (name == "strike") font.strike = attribute_bool(child, "val", true);
    else if (name == "outline") font.outline = attribute_bool(child, "val", true);
    else if (name == "shadow") font.shadow = attribute_bool(child, "val", true);
    else if (name == "condense") font.condense = attribute_bool(child, "val", true);
    else if (name == "extend") font.extend = attribute_bool(child, "val", true);
    else if (name == "u") font.underline = child.attribute("val") ? child.attribute("val").value() : "single";
    else if (name == "vertAlign") font.vert_align = child.attribute("val").value();
    else if (name == "sz") font.size = attribute_double(child, "val", 11.0);
    else if (name == "color") font.color = parse_color(child);
    else if (name == "name" || name == "rFont") font.name = child.attribute("val").value();
    else if (name == "family") font.family = attribute_int(child, "val", 0);
    else if (name == "charset") font.charset = attribute_int(child, "val", 0);
    else if (name == "scheme") font.scheme = child.attribute("val").value();
  }
  // An explicit "none" and a missing underline are the same look, so both must end up as the same
  // value and the same key.
  if (font.underline == "none") font.underline.clear();
  return font;
}

Fill parse_fill(const pugi::xml_node& node) {
  Fill fill;
  // A gradient is not taken apart: its text is kept for fill_xml to write back, and the pattern
  // stays "none" so that is_solid is false.
  if (pugi::xml_node gradient = child_named(node, "gradientFill")) {
    fill.pattern = "none";
    fill.gradient_xml = node_text(gradient);
    return fill;
  }
  pugi::xml_node pattern = child_named(node, "patternFill");
  if (!pattern) return fill;
  fill.pattern = pattern.attribute("patternType") ? pattern.attribute("patternType").value() : "none";
  fill.foreground = parse_color(child_named(pattern, "fgColor"));
  fill.background = parse_color(child_named(pattern, "bgColor"));
  return fill;
}

BorderSide parse_side(const pugi::xml_node& node) {
  BorderSide side;
  if (!node) return side;
  side.style = node.attribute("style").value();
  // BorderSide marks "no line" by an empty style, which is what is_set tests.
  if (side.style == "none") side.style.clear();
  side.color = parse_color(child_named(node, "color"));
  return side;
}

Border parse_border(const pugi::xml_node& node) {
  Border border;
  border.left = parse_side(child_named(node, "left"));
  // The sides may be named start and end instead of left and right. The second name is tried only
  // when the first gives no line style.
  if (!border.left.is_set()) border.left = parse_side(child_named(node, "start"));
  border.right = parse_side(child_named(node, "right"));
  if (!border.right.is_set()) border.right = parse_side(child_named(node, "end"));
  border.top = parse_side(child_named(node, "top"));
  border.bottom = parse_side(child_named(node, "bottom"));
  border.diagonal = parse_side(child_named(node, "diagonal"));
  border.vertical = parse_side(child_named(node, "vertical"));
  border.horizontal = parse_side(child_named(node, "horizontal"));
  border.diagonal_up = attribute_bool(node, "diagonalUp", false);
  border.diagonal_down = attribute_bool(node, "diagonalDown", false);
  return border;
}

Alignment parse_alignment(const pugi::xml_node& node) {
  Alignment alignment;
  // A missing element gives the default Alignment, for which alignment_xml writes nothing, so
  // absence survives a round trip.
  if (!node) return alignment;
  alignment.horizontal = node.attribute("horizontal").value();
  alignment.vertical = node.attribute("vertical").value();
  alignment.wrap_text = attribute_bool(node, "wrapText", false);
  alignment.shrink_to_fit = attribute_bool(node, "shrinkToFit", false);
  alignment.justify_last_line = attribute_bool(node, "justifyLastLine", false);
  alignment.indent = attribute_int(node, "indent", 0);
  alignment.relative_indent = attribute_int(node, "relativeIndent", 0);
  alignment.text_rotation = attribute_int(node, "textRotation", 0);
  alignment.reading_order = attribute_int(node, "readingOrder", 0);
  return alignment;
}

Protection parse_protection(const pugi::xml_node& node) {
  Protection protection;
  // Without the element a cell counts as locked and not hidden, the defaults of Protection.
  if (!node) return protection;
  protection.locked = attribute_bool(node, "locked", true);
  protection.hidden = attribute_bool(node, "hidden", false);
  return protection;
}

std::string side_xml(const char* element, const BorderSide& side) {
  std::string out = "<";
  out += element;
  // A side without a style is written as an empty element and its colour is dropped. Two borders
  // that differ only in such a colour therefore share one key and one pool entry.
  if (!side.is_set()) return out + "/>";
  out += attr_text("style", side.style);
  if (!side.color.is_set()) return out + "/>";
  out += ">" + color_xml("color", side.color) + "</" + element + ">";
  return out;
}

// Puts the part's namespace prefix on every element of generated XML.
std::string with_prefix(const std::string& xml, const std::string& prefix) {
  // The prefix goes directly behind "<" or "</", so it must bring its own colon: with "x:" the
  // element font becomes x:font in both its start and end tag. Every "<" in the input is taken for
  // the start of a tag, so attribute values must have theirs escaped.
  if (prefix.empty()) return xml;
  std::string out;
  out.reserve(xml.size() + 32);
  for (size_t i = 0; i < xml.size(); ++i) {
    out.push_back(xml[i]);
    if (xml[i] == '<') {
      if (i + 1 < xml.size() && xml[i + 1] == '/') {
        out.push_back('/');
        ++i;
      }
      out += prefix;
    }
  }
  return out;
}

// Hue, lightness and saturation, each from 0 to 1.
struct Hls {
  double h, l, s;
};

Hls to_hls(double r, double g, double b) {
  double high = std::max({r, g, b});
  double low = std::min({r, g, b});
  double l = (high + low) / 2.0;
  // Greys have no hue, and returning here also avoids dividing by a zero difference below.
  if (high == low) return {0.0, l, 0.0};
  double d = high - low;
  double s = l <= 0.5 ? d / (high + low) : d / (2.0 - high - low);
  double h;
  // The hue is counted in sixths of the circle from the strongest channel: red starts at 0, green
  // at 2, blue at 4. Red 1, green 0, blue 0.5 gives -0.5, then -0.083 after the division by six,
  // and 0.917 once wrapped.
  if (high == r) h = (g - b) / d;
  else if (high == g) h = 2.0 + (b - r) / d;
  else h = 4.0 + (r - g) / d;
  h /= 6.0;
  if (h < 0) h += 1.0;
  return {h, l, s};
}

double hue_part(double m1, double m2, double h) {
  // Callers pass the hue shifted by a third either way, so it may lie up to a third outside 0 to 1
  // and is wrapped once.
  if (h < 0) h += 1.0;
  if (h > 1) h -= 1.0;
  if (h < 1.0 / 6.0) return m1 + (m2 - m1) * h * 6.0;
  if (h < 0.5) return m2;
  if (h < 2.0 / 3.0) return m1 + (m2 - m1) * (2.0 / 3.0 - h) * 6.0;
  return m1;
}

// Shifts only the lightness of a colour, keeping hue and saturation, which is why it goes through
// Hls and back. The text must be RRGGBB without alpha; any other length comes back unchanged.
std::string apply_tint(const std::string& rgb, double tint) {
  if (tint == 0.0 || rgb.size() != 6) return rgb;
  // The characters must be hex digits, since std::stoi throws when it finds no number.
  auto channel = [&](int i) { return std::stoi(rgb.substr(static_cast<size_t>(i) * 2, 2), nullptr, 16) / 255.0; };
  Hls hls = to_hls(channel(0), channel(1), channel(2));
  // A negative tint scales lightness towards black, a positive one moves it towards white. White
  // with -0.25 gets lightness 0.75 and becomes BFBFBF; black with 0.5 gets 0.5 and becomes 808080.
  hls.l = tint < 0 ? hls.l * (1.0 + tint) : hls.l * (1.0 - tint) + tint;
  double r = hls.l, g = hls.l, b = hls.l;
  if (hls.s != 0.0) {
    // m2 is the highest and m1 the lowest channel value at this lightness and saturation; hue_part
    // places each channel between them. Red, green and blue read the hue a third of the circle
    // apart.
    double m2 = hls.l <= 0.5 ? hls.l * (1.0 + hls.s) : hls.l + hls.s - hls.l * hls.s;
    double m1 = 2.0 * hls.l - m2;
    r = hue_part(m1, m2, hls.h + 1.0 / 3.0);
    g = hue_part(m1, m2, hls.h);
    b = hue_part(m1, m2, hls.h - 1.0 / 3.0);
  }
  // Six digits and the closing zero need seven bytes; to_byte clamps to 0..255, so no channel
  // takes more than two digits.
  char buffer[8];
  auto to_byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
  std::snprintf(buffer, sizeof(buffer), "%02X%02X%02X", to_byte(r), to_byte(g), to_byte(b));
  return buffer;
}

// A cheap hash of a look for finding it again: the fields that tell the looks of a sheet
// apart (a look's other fields still decide equality). Strings are short, so an inline
// FNV-1a over their bytes beats the library hash and needs no temporary.
constexpr uint64_t kFnvOffset = 14695981039346656037ULL;
constexpr uint64_t kFnvPrime = 1099511628211ULL;

void mix_bytes(uint64_t& seed, std::string_view bytes) {
  for (char c : bytes) seed = (seed ^ static_cast<unsigned char>(c)) * kFnvPrime;
  // Without this mark the fields "ab", "c" and "a", "bc" would feed the same bytes and collide.
  // The byte 0xFF does not occur in UTF-8 text.
  seed = (seed ^ 0xFFu) * kFnvPrime;  // end of field
}

void mix_value(uint64_t& seed, uint64_t value) { seed = (seed ^ value) * kFnvPrime; }

// A font size as hash input: its bits, with both zeros alike since they compare equal.
// (Scaling it to a whole number would be undefined for a size beyond the integer's range
// and for the absent size.)
uint64_t size_bits(std::optional<double> size) {
  // All bits set is the pattern of a NaN, so an absent size does not share its input with an
  // ordinary number.
  if (!size) return ~uint64_t{0};
  return *size == 0.0 ? 0 : std::bit_cast<uint64_t>(*size);
}

void mix_color(uint64_t& seed, const Color& color) {
  // The kind takes the low byte and the index the bits above it: theme colour 4 gives 2 + 4 * 256
  // = 1026. The step through uint32_t keeps a negative index from spreading its sign over the
  // upper half. The tint is left to the equality test.
  mix_value(seed, static_cast<uint64_t>(color.kind) | static_cast<uint64_t>(static_cast<uint32_t>(color.index)) << 8);
  mix_bytes(seed, color.rgb);
}

// Equal looks must give equal hashes, so a field may be mixed in only in a form that is alike for
// values that compare equal. Leaving a field out merely puts more looks into one bucket, where
// intern compares them in full.
size_t style_hash(const CellStyle& style) {
  uint64_t seed = kFnvOffset;
  mix_bytes(seed, style.number_format);
  const Font& font = style.font;
  if (font.name) mix_bytes(seed, *font.name);
  mix_value(seed, size_bits(font.size));
  mix_value(seed, (font.bold ? 1u : 0u) | (font.italic ? 2u : 0u) | (font.strike ? 4u : 0u));
  mix_color(seed, font.color);
  mix_bytes(seed, style.fill.pattern);
  mix_color(seed, style.fill.foreground);
  mix_bytes(seed, style.border.left.style);
  mix_bytes(seed, style.border.top.style);
  mix_color(seed, style.border.left.color);
  const Alignment& a = style.alignment;
  mix_bytes(seed, a.horizontal);
  mix_bytes(seed, a.vertical);
  mix_value(seed, (a.wrap_text ? 1u : 0u) | static_cast<uint64_t>(static_cast<uint32_t>(a.indent)) << 8);
  return static_cast<size_t>(seed);
}

}  // namespace

std::string color_xml(const char* element, const Color& color) {
  std::string out = "<";
  out += element;
  // A colour of kind none still gives an empty element, so callers that want nothing written test
  // is_set first.
  switch (color.kind) {
    case Color::Kind::none: break;
    case Color::Kind::automatic: out += " auto=\"1\""; break;
    case Color::Kind::rgb: out += attr_text("rgb", color.rgb); break;
    case Color::Kind::theme: out += int_attr("theme", color.index); break;
    case Color::Kind::indexed: out += int_attr("indexed", color.index); break;
  }
  if (color.is_set() && color.tint != 0.0) out += attr_text("tint", xml_number(color.tint));
  return out + "/>";
}

// The result is both the text written to the file and the key by which intern_font finds an equal
// font. The fixed order of the children makes equal fonts give equal text. A field added to Font
// must be written here too, or fonts that differ only in it would be merged.
std::string font_xml(const Font& font) {
  std::string out = "<font>";
  if (font.bold) out += "<b/>";
  if (font.italic) out += "<i/>";
  if (font.strike) out += "<strike/>";
  if (font.condense) out += "<condense/>";
  if (font.extend) out += "<extend/>";
  if (font.outline) out += "<outline/>";
  if (font.shadow) out += "<shadow/>";
  // A single underline is written without val, the form parse_font reads back as "single".
  if (!font.underline.empty()) out += font.underline == "single" ? "<u/>" : "<u" + attr_text("val", font.underline) + "/>";
  if (!font.vert_align.empty()) out += "<vertAlign" + attr_text("val", font.vert_align) + "/>";
  if (font.size) out += "<sz" + attr_text("val", xml_number(*font.size)) + "/>";
  if (font.color.is_set()) out += color_xml("color", font.color);
  if (font.name) out += "<name" + attr_text("val", *font.name) + "/>";
  if (font.family) out += "<family" + int_attr("val", *font.family) + "/>";
  if (font.charset) out += "<charset" + int_attr("val", *font.charset) + "/>";
  if (!font.scheme.empty()) out += "<scheme" + attr_text("val", font.scheme) + "/>";
  return out + "</font>";
}

std::string fill_xml(const Fill& fill) {
  // Gradient text takes precedence; pattern and colours are then neither written nor part of the
  // key.
  if (!fill.gradient_xml.empty()) return "<fill>" + fill.gradient_xml + "</fill>";
  // An empty pattern name and "none" come out alike and so share one pool entry.
  std::string pattern = fill.pattern.empty() ? "none" : fill.pattern;
  std::string out = "<fill><patternFill" + attr_text("patternType", pattern);
  if (!fill.foreground.is_set() && !fill.background.is_set()) return out + "/></fill>";
  out += ">";
  if (fill.foreground.is_set()) out += color_xml("fgColor", fill.foreground);
  if (fill.background.is_set()) out += color_xml("bgColor", fill.background);
  return out + "</patternFill></fill>";
}

std::string border_xml(const Border& border) {
  std::string out = "<border";
  if (border.diagonal_up) out += " diagonalUp=\"1\"";
  if (border.diagonal_down) out += " diagonalDown=\"1\"";
  out += ">";
  // These five sides are written even when unset, as empty elements, while vertical and horizontal
  // appear only when they have a line.
  out += side_xml("left", border.left);
  out += side_xml("right", border.right);
  out += side_xml("top", border.top);
  out += side_xml("bottom", border.bottom);
  out += side_xml("diagonal", border.diagonal);
  if (border.vertical.is_set()) out += side_xml("vertical", border.vertical);
  if (border.horizontal.is_set()) out += side_xml("horizontal", border.horizontal);
  return out + "</border>";
}

std::string alignment_xml(const Alignment& a) {
  // Empty text for the default tells xf_xml to leave out the element and its apply flag, and keeps
  // the key of a plain cell format short.
  if (a == Alignment{}) return {};
  std::string out = "<alignment";
  if (!a.horizontal.empty()) out += attr_text("horizontal", a.horizontal);
  if (!a.vertical.empty()) out += attr_text("vertical", a.vertical);
  if (a.text_rotation != 0) out += int_attr("textRotation", a.text_rotation);
  if (a.wrap_text) out += " wrapText=\"1\"";
  if (a.indent != 0) out += int_attr("indent", a.indent);
  if (a.relative_indent != 0) out += int_attr("relativeIndent", a.relative_indent);
  if (a.justify_last_line) out += " justifyLastLine=\"1\"";
  if (a.shrink_to_fit) out += " shrinkToFit=\"1\"";
  if (a.reading_order != 0) out += int_attr("readingOrder", a.reading_order);
  return out + "/>";
}

std::string protection_xml(const Protection& p) {
  // Only departures from the default are written: an unlocked cell gives locked 0, a locked one no
  // attribute.
  if (p == Protection{}) return {};
  std::string out = "<protection";
  if (!p.locked) out += " locked=\"0\"";
  if (p.hidden) out += " hidden=\"1\"";
  return out + "/>";
}

// Builds the table of a new workbook. The first font, fill, border and cell format interned here
// take id 0, the one style() falls back on for unknown cell formats, so the table must not start
// out empty.
StyleTable::StyleTable() {
  Font font;
  font.name = "Calibri";
  font.size = 11.0;
  font.family = 2;
  intern_font(font);
  // The order matters: the file format reserves fill 0 for none and fill 1 for gray125, so a
  // look's own fill may only come after them.
  Fill none;
  intern_fill(none);
  Fill gray;
  gray.pattern = "gray125";
  intern_fill(gray);
  intern_border(Border{});
  Xf xf;
  xfs_.push_back(xf);
  xf_xml_.push_back(xf_xml(xf));
  xf_index_.emplace(xf_key(xf), 0);
  // cache_ holds one slot for each cell format, filled when style() is first asked for it.
  cache_.resize(1);
  root_open_tag_ = "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  root_close_tag_ = "</styleSheet>";
  // write() emits these sections in the order they are added, with cellXfs placed right after
  // cellStyleXfs.
  kept_.emplace_back("cellStyleXfs",
                     "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>");
  kept_.emplace_back("cellStyles",
                     "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>");
  kept_.emplace_back("dxfs", "<dxfs count=\"0\"/>");
  kept_.emplace_back("tableStyles", "<tableStyles count=\"0\"/>");
}

StyleTable StyleTable::parse(std::string_view xml) {
  pugi::xml_document doc;
  parse_part(doc, xml, "xl/styles.xml");
  pugi::xml_node root = doc.document_element();
  // A part with another root element is refused with an exception rather than read as an empty
  // table.
  if (local_name(root) != "styleSheet") throw WorkbookFormatError("File bukan workbook Excel (.xlsx) yang valid: styles");

  StyleTable table;
  // The constructor's defaults must go first: the file refers to fonts, fills, borders and formats
  // by position, so its own entries have to start at 0.
  table.fonts_ = {};
  table.fills_ = {};
  table.borders_ = {};
  table.xfs_.clear();
  table.xf_xml_.clear();
  table.xf_index_.clear();
  table.kept_.clear();
  table.prefix_ = prefix_of(root);

  // The root tag is rebuilt with all its attributes, because raw text kept from the sections may
  // use namespace prefixes declared there.
  std::string open = "<" + std::string(root.name());
  for (pugi::xml_attribute attr = root.first_attribute(); attr; attr = attr.next_attribute()) {
    open += attr_text(attr.name(), attr.value());
  }
  table.root_open_tag_ = open + ">";
  table.root_close_tag_ = "</" + std::string(root.name()) + ">";

  for (pugi::xml_node section = root.first_child(); section; section = section.next_sibling()) {
    if (section.type() != pugi::node_element) continue;
    std::string_view name = local_name(section);
    if (name == "numFmts") {
      for (pugi::xml_node fmt = section.first_child(); fmt; fmt = fmt.next_sibling()) {
        if (local_name(fmt) != "numFmt") continue;
        int id = attribute_int(fmt, "numFmtId", -1);
        // An entry without a usable number cannot be referred to and is skipped.
        if (id < 0) continue;
        std::string code = fmt.attribute("formatCode").value();
        table.number_formats_.emplace_back(id, code);
        // When a code appears twice, emplace keeps the first id for later lookups. Both entries
        // stay in number_formats_, since cell formats may use either id.
        table.number_format_ids_.emplace(code, id);
        // Keeps the next free number above all those of the file, so a new format cannot take over
        // an existing one.
        table.next_number_format_ = std::max(table.next_number_format_, id + 1);
      }
    } else if (name == "fonts") {
      for (pugi::xml_node node = section.first_child(); node; node = node.next_sibling()) {
        if (local_name(node) != "font") continue;
        Font font = parse_font(node);
        // The key is the regenerated XML, while the file's own text is what gets written back. Two
        // fonts that regenerate alike keep separate positions, and the index points to the first.
        // Fills, borders and cell formats below work the same way.
        table.fonts_.index.emplace(font_xml(font), static_cast<int>(table.fonts_.values.size()));
        table.fonts_.values.push_back(font);
        table.fonts_.xml.push_back(node_text(node));
      }
    } else if (name == "fills") {
      for (pugi::xml_node node = section.first_child(); node; node = node.next_sibling()) {
        if (local_name(node) != "fill") continue;
        Fill fill = parse_fill(node);
        table.fills_.index.emplace(fill_xml(fill), static_cast<int>(table.fills_.values.size()));
        table.fills_.values.push_back(fill);
        table.fills_.xml.push_back(node_text(node));
      }
    } else if (name == "borders") {
      for (pugi::xml_node node = section.first_child(); node; node = node.next_sibling()) {
        if (local_name(node) != "border") continue;
        Border border = parse_border(node);
        table.borders_.index.emplace(border_xml(border), static_cast<int>(table.borders_.values.size()));
        table.borders_.values.push_back(border);
        table.borders_.xml.push_back(node_text(node));
      }
    } else if (name == "cellXfs") {
      for (pugi::xml_node node = section.first_child(); node; node = node.next_sibling()) {
        if (local_name(node) != "xf") continue;
        Xf xf;
        // Missing attributes count as 0. The ids are taken as they stand, since fonts, fills and
        // borders may come later in the part; style() checks their range when a look is resolved.
        xf.number_format = attribute_int(node, "numFmtId", 0);
        xf.font = attribute_int(node, "fontId", 0);
        xf.fill = attribute_int(node, "fillId", 0);
        xf.border = attribute_int(node, "borderId", 0);
        xf.parent = attribute_int(node, "xfId", 0);
        xf.quote_prefix = attribute_bool(node, "quotePrefix", false);
        xf.alignment = parse_alignment(child_named(node, "alignment"));
        xf.protection = parse_protection(child_named(node, "protection"));
        table.xf_index_.emplace(table.xf_key(xf), static_cast<uint32_t>(table.xfs_.size()));
        table.xfs_.push_back(xf);
        table.xf_xml_.push_back(node_text(node));
      }
    } else {
      if (name == "cellStyleXfs") {
        size_t count = 0;
        for (pugi::xml_node node = section.first_child(); node; node = node.next_sibling()) {
          if (local_name(node) == "xf") ++count;
        }
        // intern uses this count to check a look's parent_style. It is at least 1 because write()
        // supplies one cellStyleXfs entry when the file has none.
        table.cell_style_xf_count_ = std::max<size_t>(count, 1);
      } else if (name == "colors") {
        if (pugi::xml_node indexed = child_named(section, "indexedColors")) {
          for (pugi::xml_node rgb = indexed.first_child(); rgb; rgb = rgb.next_sibling()) {
            Color color = Color::from_rgb(rgb.attribute("rgb").value());
            // The alpha pair is dropped, so FF203D67 is stored as 203D67. An unreadable entry
            // becomes black instead of being skipped, as skipping it would shift the index of
            // every colour after it.
            table.custom_palette_.push_back(color.kind == Color::Kind::rgb ? color.rgb.substr(2) : "000000");
          }
        }
      }
      // Also reached by cellStyleXfs and colors: they are read above for a count and a palette,
      // but still written back from their own text.
      table.kept_.emplace_back(std::string(name), node_text(section));
    }
  }
  // A file must have at least the defaults every cell may fall back on.
  if (table.fonts_.values.empty()) table.intern_font(Font{});
  if (table.fills_.values.empty()) {
    table.intern_fill(Fill{});
    Fill gray;
    gray.pattern = "gray125";
    table.intern_fill(gray);
  }
  if (table.borders_.values.empty()) table.intern_border(Border{});
  if (table.xfs_.empty()) {
    Xf xf;
    table.xf_index_.emplace(table.xf_key(xf), 0);
    table.xfs_.push_back(xf);
    table.xf_xml_.push_back(with_prefix(table.xf_xml(xf), table.prefix_));
  }
  // One empty slot for each cell format read, so that ids and cache slots line up.
  table.cache_.resize(table.xfs_.size());
  // The constructor and the defaults above go through the intern methods, which set the flag; a
  // table just read must count as unchanged.
  table.changed_ = false;
  return table;
}

// Returns the position of an equal font, or appends the font and returns the new position. values,
// xml and index must grow together, as the position in one is the id in the others.
int StyleTable::intern_font(const Font& font) {
  std::string key = font_xml(font);
  auto it = fonts_.index.find(key);
  if (it != fonts_.index.end()) return it->second;
  int id = static_cast<int>(fonts_.values.size());
  fonts_.values.push_back(font);
  // The pool text gets the part's prefix but the key does not, so lookups do not depend on the
  // prefix. This has to come before the key is moved into the index.
  fonts_.xml.push_back(with_prefix(key, prefix_));
  fonts_.index.emplace(std::move(key), id);
  changed_ = true;
  return id;
}

// Works as intern_font does, with fill_xml giving the key; a gradient fill is matched by its text
// alone.
int StyleTable::intern_fill(const Fill& fill) {
  std::string key = fill_xml(fill);
  auto it = fills_.index.find(key);
  if (it != fills_.index.end()) return it->second;
  int id = static_cast<int>(fills_.values.size());
  fills_.values.push_back(fill);
  fills_.xml.push_back(with_prefix(key, prefix_));
  fills_.index.emplace(std::move(key), id);
  changed_ = true;
  return id;
}

int StyleTable::intern_border(const Border& border) {
  std::string key = border_xml(border);
  auto it = borders_.index.find(key);
  if (it != borders_.index.end()) return it->second;
  int id = static_cast<int>(borders_.values.size());
  borders_.values.push_back(border);
  borders_.xml.push_back(with_prefix(key, prefix_));
  borders_.index.emplace(std::move(key), id);
  changed_ = true;
  return id;
}

int StyleTable::intern_number_format(const std::string& code) {
  // The file's own formats are asked first, so a code it lists keeps the file's number even when
  // it is also a built-in one. Otherwise "0.00" gives the built-in 2, and an unknown code gets the
  // next free number.
  auto custom = number_format_ids_.find(code);
  if (custom != number_format_ids_.end()) return custom->second;
  if (auto builtin = builtin_number_format_id(code)) return *builtin;
  int id = next_number_format_++;
  number_formats_.emplace_back(id, code);
  number_format_ids_.emplace(code, id);
  changed_ = true;
  return id;
}

std::string StyleTable::xf_key(const Xf& xf) const {
  // The bars keep neighbouring numbers apart, so 1 and 12 do not read like 11 and 2. Number format
  // 2 with font 1 and everything else default gives "2|1|0|0|0||".
  std::string key = std::to_string(xf.number_format) + "|" + std::to_string(xf.font) + "|" + std::to_string(xf.fill) +
                    "|" + std::to_string(xf.border) + "|" + std::to_string(xf.parent) + "|" +
                    (xf.quote_prefix ? "q" : "") + "|";
  key += alignment_xml(xf.alignment);
  key += protection_xml(xf.protection);
  return key;
}

// Writes one cell format without a prefix; callers add it through with_prefix. The apply flags are
// derived from the values: a nonzero id, or alignment or protection text that is not empty.
std::string StyleTable::xf_xml(const Xf& xf) const {
  std::string out = "<xf" + int_attr("numFmtId", xf.number_format) + int_attr("fontId", xf.font) +
                    int_attr("fillId", xf.fill) + int_attr("borderId", xf.border) + int_attr("xfId", xf.parent);
  if (xf.quote_prefix) out += " quotePrefix=\"1\"";
  if (xf.number_format != 0) out += " applyNumberFormat=\"1\"";
  if (xf.font != 0) out += " applyFont=\"1\"";
  if (xf.fill != 0) out += " applyFill=\"1\"";
  if (xf.border != 0) out += " applyBorder=\"1\"";
  std::string alignment = alignment_xml(xf.alignment);
  std::string protection = protection_xml(xf.protection);
  if (!alignment.empty()) out += " applyAlignment=\"1\"";
  if (!protection.empty()) out += " applyProtection=\"1\"";
  // Without children the element closes itself; otherwise alignment comes before protection.
  if (alignment.empty() && protection.empty()) return out + "/>";
  return out + ">" + alignment + protection + "</xf>";
}

// Turns a look into the id of a cell format, adding whatever parts of it the table does not hold
// yet. It goes from the last look asked for, to the looks remembered by hash, to the key of the
// whole format, each step costlier than the one before.
uint32_t StyleTable::intern(const CellStyle& style) {
  // Renderers hand over a look per cell, mostly one of a few: the last look asked for and
  // the looks asked for before answer without building the look's key again, and without
  // copying the look.
  if (last_asked_ != nullptr && style == last_asked_->style) return last_asked_->id;
  size_t hash = style_hash(style);
  auto& bucket = asked_[hash];
  for (const Asked* known : bucket) {
    // The hash leaves out many fields, so a look in the same bucket may still differ and has to be
    // compared in full.
    if (known->style == style) {
      last_asked_ = known;
      return known->id;
    }
  }
  Xf xf;
  // An empty number format means General, so both spellings lead to the same id.
  xf.number_format = intern_number_format(style.number_format.empty() ? "General" : style.number_format);
  xf.font = intern_font(style.font);
  xf.fill = intern_fill(style.fill);
  xf.border = intern_border(style.border);
  // A look may come from another workbook whose named styles are numbered differently; a parent
  // this table does not have becomes 0.
  xf.parent = (style.parent_style >= 0 && static_cast<size_t>(style.parent_style) < cell_style_xf_count_)
                  ? style.parent_style
                  : 0;
  xf.alignment = style.alignment;
  xf.protection = style.protection;
  xf.quote_prefix = style.quote_prefix;
  std::string key = xf_key(xf);
  uint32_t id;
  // A look not asked for before may still match a format read from the file, or one whose parts
  // give the same XML; it then shares that id and nothing is added.
  auto it = xf_index_.find(key);
  if (it != xf_index_.end()) {
    id = it->second;
  } else {
    id = static_cast<uint32_t>(xfs_.size());
    // xfs_, xf_xml_ and cache_ each gain one entry so that the id fits all three. The key is moved
    // only after the id has been taken.
    xfs_.push_back(xf);
    xf_xml_.push_back(with_prefix(xf_xml(xf), prefix_));
    xf_index_.emplace(std::move(key), id);
    cache_.emplace_back();
    changed_ = true;
  }
  // The bucket and last_asked_ keep pointers to this entry, so asked_looks_ must not move its
  // elements when it grows.
  const Asked& asked = asked_looks_.emplace_back(Asked{style, id});
  bucket.push_back(&asked);
  last_asked_ = &asked;
  return id;
}

const CellStyle& StyleTable::style(uint32_t id) const {
  // An id beyond the table shows the look of format 0 rather than failing, which relies on xfs_
  // holding at least one entry.
  if (id >= xfs_.size()) id = 0;
  if (cache_.size() < xfs_.size()) cache_.resize(xfs_.size());
  // Each look is put together once; later calls return a reference to the stored value, which
  // belongs to the table.
  if (cache_[id]) return *cache_[id];
  const Xf& xf = xfs_[id];
  CellStyle style;
  style.number_format = "General";
  if (auto builtin = builtin_number_format_code(xf.number_format)) style.number_format = *builtin;
  // The file's codes are applied after the built-in ones and so win over them; if an id is listed
  // twice, the last code counts. An id found in neither place leaves "General".
  for (const auto& [fmt_id, code] : number_formats_) {
    if (fmt_id == xf.number_format) style.number_format = code;
  }
  // Ids read from a file may point past the pools or be negative; the part concerned then keeps
  // its default value.
  if (xf.font >= 0 && static_cast<size_t>(xf.font) < fonts_.values.size()) style.font = fonts_.values[xf.font];
  if (xf.fill >= 0 && static_cast<size_t>(xf.fill) < fills_.values.size()) style.fill = fills_.values[xf.fill];
  if (xf.border >= 0 && static_cast<size_t>(xf.border) < borders_.values.size()) style.border = borders_.values[xf.border];
  style.alignment = xf.alignment;
  style.protection = xf.protection;
  style.quote_prefix = xf.quote_prefix;
  style.parent_style = xf.parent;
  cache_[id] = std::move(style);
  return *cache_[id];
}

// Puts the part together from stored text, without a tree: number formats, the three pools, then
// the kept sections with cellXfs set among them. The count attributes come from the present sizes,
// so they cover entries added since reading.
std::string StyleTable::write() const {
  const std::string& p = prefix_;
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n" + root_open_tag_;
  if (!number_formats_.empty()) {
    out += "<" + p + "numFmts count=\"" + std::to_string(number_formats_.size()) + "\">";
    for (const auto& [id, code] : number_formats_) {
      out += "<" + p + "numFmt" + int_attr("numFmtId", id) + attr_text("formatCode", code) + "/>";
    }
    out += "</" + p + "numFmts>";
  }
  auto write_pool = [&](const char* name, const std::vector<std::string>& items) {
    out += "<" + p + name + " count=\"" + std::to_string(items.size()) + "\">";
    for (const auto& item : items) out += item;
    out += "</" + p + name + ">";
  };
  write_pool("fonts", fonts_.xml);
  write_pool("fills", fills_.xml);
  write_pool("borders", borders_.xml);
  bool wrote_cell_xfs = false;
  // Called from two places but writes only once, whichever call comes first.
  auto write_cell_xfs = [&]() {
    if (wrote_cell_xfs) return;
    write_pool("cellXfs", xf_xml_);
    wrote_cell_xfs = true;
  };
  bool has_style_xfs = false;
  for (const auto& [name, xml] : kept_) has_style_xfs |= name == "cellStyleXfs";
  // Cell formats name a parent among the cellStyleXfs entries, so one default entry is written
  // when none was kept.
  if (!has_style_xfs) {
    out += with_prefix("<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>", p);
  }
  for (const auto& [name, xml] : kept_) {
    // The first kept section other than cellStyleXfs triggers cellXfs: kept sections cellStyleXfs,
    // cellStyles, dxfs come out as cellStyleXfs, cellXfs, cellStyles, dxfs.
    if (name != "cellStyleXfs") write_cell_xfs();
    out += xml;
  }
  // Covers a table in which no other section was kept, so that the cell formats are still written.
  write_cell_xfs();
  return out + root_close_tag_;
}

// Gives RRGGBB without alpha, or nothing when the colour has no definite value here.
std::optional<std::string> StyleTable::resolve_rgb(const Color& color) const {
  switch (color.kind) {
    case Color::Kind::rgb:
      // Relies on rgb holding eight digits, as from_rgb makes it; the first two are the alpha.
      return apply_tint(color.rgb.substr(2), color.tint);
    case Color::Kind::indexed: {
      if (color.index < 0) return std::nullopt;
      size_t i = static_cast<size_t>(color.index);
      // The file's palette is asked first, and positions past its end come from the default one.
      // An index beyond both gives nothing.
      if (i < custom_palette_.size()) return custom_palette_[i];
      if (i < kDefaultPalette.size()) return std::string(kDefaultPalette[i]);
      return std::nullopt;
    }
    case Color::Kind::theme: {
      // The file numbers light 1 and dark 1 (and light 2, dark 2) the other way round
      // from the theme's own order.
      static constexpr int kSwap[4] = {1, 0, 3, 2};
      // Only the first four numbers are swapped: 0 gives entry 1 and 2 gives entry 3, while 4 and
      // above are used as they are. A negative number is treated as 0, which keeps the access to
      // kSwap in range.
      int i = color.index < 4 ? kSwap[std::max(0, color.index)] : color.index;
      if (i < 0 || static_cast<size_t>(i) >= theme_colors_.size()) return std::nullopt;
      return apply_tint(theme_colors_[static_cast<size_t>(i)], color.tint);
    }
    // Colours of kind none and automatic name no value; what to show for them is left to the
    // caller.
    default:
      return std::nullopt;
  }
}

}  // namespace kalvoro::xlsx::detail

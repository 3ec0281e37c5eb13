/*
 * Breaks text greedily into lines that fit a width. break_lines splits at line feeds and hands
 * each part to break_one, which joins words while the measured candidate fits and calls cut_word
 * for a word too wide by itself. Widths are measured on the joined string, not summed from words.
 * Finished lines collect in one shared vector, in reading order.
 */
#include "core/pdf/text_layout.h"

namespace kalvoro::pdf {

namespace {

std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && line[at] == ' ') ++at;
    size_t end = at;
    while (end < line.size() && line[end] != ' ') ++end;
    if (end > at) words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

// Cuts a word wider than the line into pieces that fit (at least one character each).
std::vector<std::string> cut_word(std::string_view word, double max_width, const MeasureText& measure) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : word) {
    std::string candidate = piece + c;
    // An empty piece takes its character without measuring, so the loop moves on even when one
    // glyph is wider than the line.
    if (!piece.empty() && measure(candidate) > max_width) {
      pieces.push_back(piece);
      piece = std::string(1, c);
    } else {
      piece = std::move(candidate);
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

void break_one(std::string_view line, double max_width, const MeasureText& measure,
               std::vector<TextLine>& out) {
  auto words = words_of(line);
  if (words.empty()) {
    out.push_back({"", 0.0, true});
    return;
  }
  std::string current;
  auto flush = [&] {
    out.push_back({current, measure(current), false});
    current.clear();
  };
  for (auto word : words) {
    std::string candidate = current.empty() ? std::string(word) : current + " " + std::string(word);
    if (measure(candidate) <= max_width) {
      current = std::move(candidate);
      continue;
    }
    if (!current.empty()) flush();
    if (measure(word) <= max_width) {
      current = std::string(word);
      continue;
    }
    // With max_width 5 and one unit per character, "ab cdefghi" gives "ab", "cdefg" and "hi"; the
    // last piece stays in current so later words can join it.
    auto pieces = cut_word(word, max_width, measure);
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
      current = pieces[i];
      flush();
    }
    current = pieces.back();
  }
  out.push_back({current, measure(current), false});
  out.back().ends_paragraph = true;
}

}  // namespace

std::vector<TextLine> break_lines(std::string_view encoded, double max_width, const MeasureText& measure) {
  std::vector<TextLine> lines;
  // Only blanks count here: a single line feed passes and gives two empty lines.
  if (encoded.find_first_not_of(' ') == std::string_view::npos) return lines;
  size_t at = 0;
  while (true) {
    size_t end = encoded.find('\n', at);
    break_one(encoded.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at),
              max_width, measure, lines);
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return lines;
}

}  // namespace kalvoro::pdf

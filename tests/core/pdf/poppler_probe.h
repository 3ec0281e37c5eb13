#pragma once
// Reads written PDFs back with the poppler command-line tools, the way a user's viewer
// would see them.
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/test_env.h"

namespace kalvoro::test {

inline std::string quoted(const std::filesystem::path& path) {
  std::string out = "'";
  for (char c : path.string()) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

// Standard output of a shell command; empty when it could not run.
inline std::string command_output(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t read = 0;
  while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, read);
  pclose(pipe);
  return out;
}

inline std::string pdfinfo(const std::filesystem::path& pdf, const std::string& options = "") {
  return command_output("pdfinfo " + options + " " + quoted(pdf));
}

inline std::string pdffonts(const std::filesystem::path& pdf) { return command_output("pdffonts " + quoted(pdf)); }

// Text of pages first..last (all pages when 0).
inline std::string pdftotext(const std::filesystem::path& pdf, int first = 0, int last = 0, bool layout = false) {
  std::string range;
  if (first > 0) range += " -f " + std::to_string(first);
  if (last > 0) range += " -l " + std::to_string(last);
  return command_output("pdftotext" + range + (layout ? " -layout" : "") + " " + quoted(pdf) + " -");
}

// The texts of each page, in order.
inline std::vector<std::string> pdf_pages_text(const std::filesystem::path& pdf) {
  std::vector<std::string> pages;
  std::string all = pdftotext(pdf);
  size_t at = 0;
  while (true) {
    size_t end = all.find('\f', at);
    if (end == std::string::npos) break;
    pages.push_back(all.substr(at, end - at));
    at = end + 1;
  }
  return pages;
}

inline int pdf_page_count(const std::filesystem::path& pdf) {
  std::string info = pdfinfo(pdf);
  auto at = info.find("Pages:");
  if (at == std::string::npos) return -1;
  return std::stoi(info.substr(at + 6));
}

// "Title:", "Author:", "Page size:" ... of pdfinfo, trimmed; empty when absent.
inline std::string pdfinfo_field(const std::string& info, const std::string& field) {
  auto at = info.find(field + ":");
  if (at == std::string::npos) return "";
  at += field.size() + 1;
  auto end = info.find('\n', at);
  std::string value = info.substr(at, end - at);
  auto first = value.find_first_not_of(' ');
  return first == std::string::npos ? "" : value.substr(first);
}

// Width and height in points from pdfinfo's "Page size" line ({0, 0} when absent).
inline std::pair<double, double> pdf_page_size(const std::string& info) {
  std::string field = pdfinfo_field(info, "Page size");
  auto x = field.find(" x ");
  if (x == std::string::npos) return {0.0, 0.0};
  return {leading_number(field.substr(0, x)), leading_number(field.substr(x + 3))};
}

// Whether pdffonts lists a font of this name with "no" in its emb column.
inline bool font_listed_not_embedded(const std::string& fonts, const std::string& name) {
  size_t at = 0;
  while ((at = fonts.find('\n', at)) != std::string::npos) {
    ++at;
    auto end = fonts.find('\n', at);
    std::string line = fonts.substr(at, end - at);
    if (line.rfind(name + " ", 0) == 0) {
      // columns: name type encoding emb sub uni object ID
      return line.find(" no ") != std::string::npos && line.find("yes") == std::string::npos;
    }
  }
  return false;
}

// One word as poppler places it: page from 1, coordinates in points from the page's
// top-left corner, text unescaped.
struct PdfWord {
  int page = 0;
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  std::string text;
  double x_centre() const { return (x_min + x_max) / 2; }
  double y_centre() const { return (y_min + y_max) / 2; }
};

inline std::string unescape_html(std::string text) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (auto [from, to] : entities) {
    size_t at = 0;
    std::string f(from);
    while ((at = text.find(f, at)) != std::string::npos) {
      text.replace(at, f.size(), to);
      at += std::string(to).size();
    }
  }
  return text;
}

inline std::vector<PdfWord> pdf_words(const std::filesystem::path& pdf) {
  std::vector<PdfWord> words;
  std::string html = command_output("pdftotext -bbox " + quoted(pdf) + " -");
  int page = 0;
  size_t at = 0;
  auto attribute = [](const std::string& tag, const std::string& name) {
    auto p = tag.find(name + "=\"");
    if (p == std::string::npos) return 0.0;
    return leading_number(tag.substr(p + name.size() + 2));
  };
  while (true) {
    auto next_page = html.find("<page ", at);
    auto next_word = html.find("<word ", at);
    if (next_word == std::string::npos) break;
    if (next_page != std::string::npos && next_page < next_word) {
      ++page;
      at = next_page + 1;
      continue;
    }
    auto close = html.find('>', next_word);
    auto end = html.find("</word>", close);
    std::string tag = html.substr(next_word, close - next_word);
    PdfWord word;
    word.page = page;
    word.x_min = attribute(tag, "xMin");
    word.y_min = attribute(tag, "yMin");
    word.x_max = attribute(tag, "xMax");
    word.y_max = attribute(tag, "yMax");
    word.text = unescape_html(html.substr(close + 1, end - close - 1));
    words.push_back(word);
    at = end;
  }
  return words;
}

// The words with this exact text.
inline std::vector<PdfWord> find_words(const std::vector<PdfWord>& words, const std::string& text) {
  std::vector<PdfWord> found;
  for (const auto& w : words) {
    if (w.text == text) found.push_back(w);
  }
  return found;
}

}  // namespace kalvoro::test

// The pages a report produces: primitives placed on paper, in millimetres from the top left corner
// of the sheet. Preview, printer and PDF file all paint these same pages.
#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace fw::report {

enum class Align { Left, Right, Centre };

// Character sets a font may be asked for; the painter picks a font that covers them.
enum class Charset { Default, CentralEuropean };

struct Font {
  std::string name = "Arial";
  double size = 10;  // points
  bool bold = false;
  Charset charset = Charset::Default;
  bool operator==(const Font&) const = default;
};

// A text in its box: x, y the box's top left corner, the text at the top of the box; with a width
// of 0 the text takes its natural width from x (left aligned); align places it inside the box
// otherwise.
struct TextItem {
  double x = 0, y = 0, w = 0, h = 0;
  std::string text;  // UTF-8
  Font font;
  Align align = Align::Left;
  bool transparent = true;  // no background behind the text
};

// A straight line from (x1, y1) to (x2, y2).
struct LineItem {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double width = 0.2;  // pen width, millimetres
};

// A frame.
struct BoxItem {
  double x = 0, y = 0, w = 0, h = 0;
  double width = 0.2;
};

// A two-dimensional code: size x size square modules from (x, y), each `module` millimetres wide,
// dark where `dark` (row by row) is nonzero. The free modules around it are not part of it.
struct MatrixItem {
  double x = 0, y = 0, module = 0;
  int size = 0;
  std::vector<std::uint8_t> dark;
};

using Primitive = std::variant<TextItem, LineItem, BoxItem, MatrixItem>;

struct Page {
  double width = 210, height = 297;  // the sheet, millimetres
  bool landscape = false;
  std::vector<Primitive> items;

  // The texts of the page in the order they were placed (for tests and searching).
  std::vector<const TextItem*> texts() const {
    std::vector<const TextItem*> out;
    for (const auto& p : items)
      if (const auto* t = std::get_if<TextItem>(&p)) out.push_back(t);
    return out;
  }
};

// The producer every PDF of the report runtime names.
inline constexpr const char* kProducer = "knjige izveštaji";

// What a PDF file says about itself: title, author, subject, keywords, creator (the application),
// producer (the program that wrote it; empty: the writer's own).
struct DocumentInfo {
  std::string title, author, subject, keywords, creator, producer;
  bool operator==(const DocumentInfo&) const = default;
};

struct Document {
  std::string name;  // the report's name ("IspisKSTOPA")
  DocumentInfo info;
  std::vector<Page> pages;
};

}  // namespace fw::report

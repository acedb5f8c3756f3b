// Report resources as data: the paper, the units, the report font, and the bands with their
// elements. A report is defined once, by its group and name, as windows are:
//
//   defineReport("tolvex$tolvex001", "P85$REPORT", "KSTOPE Report")
//       .units(Unit::Millimetre).paper(Paper::a4())
//       .area(6, 36, 194, 244)                                   // where the detail bands flow
//       .pageHeader(band(6, 6, 194, 30).add(field("NAZIVFIRME", "s50").at(0, 0, 120, 5)))
//       .detail(band(6).add(field("KST:DATUM", "D5").at(1, 1, 40, 4)))
//       .pageFooter(band(6, 280, 194, 6).add(pageNumber("pStrana <<#p").at(160, 1, 34, 4)))
//       .done();
//
// Positions of elements are in the report's units from the top left corner of their band; the
// page header and footer bands are placed on the sheet, the detail and group bands in the area.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/report/pages.h"

namespace fw::report {

enum class Unit { Millimetre, Thousandth };  // thousandths of an inch
double toMillimetres(double value, Unit unit);

struct Paper {
  double width = 210, height = 297;  // millimetres, as the sheet is held (landscape swaps them)
  bool landscape = false;
  static Paper a4() { return {}; }
  static Paper a4Landscape() { return {297, 210, true}; }
  // A user-defined size in the given unit (8100 x 3900 thousandths of an inch).
  static Paper user(double width, double height, Unit unit) {
    return {toMillimetres(width, unit), toMillimetres(height, unit), width > height};
  }
};

struct Element {
  enum class Kind {
    Text,        // a fixed caption
    Field,       // a variable shown by a picture
    Total,       // a sum or count over the detail bands printed since its reset
    PageNumber,  // the page number by a pattern picture
    Date,        // the date the report was opened
    Time,        // the time the report was opened
    Line,
    Box,
    Matrix,      // a square code from a source of the procedure, fitted into the element's box
  };
  enum class Tally { Sum, Count };

  Kind kind = Kind::Text;
  double x = 0, y = 0, w = 0, h = 0;
  std::string text;     // Text: the caption; Date and Time: the layout's placeholder
  std::string use;      // Field and Sum: the variable ("KST:DATUM", "NAZIVFIRME", a report variable);
                        // Matrix: the procedure's code source
  std::string picture;  // empty: the value as plain text
  Align align = Align::Left;
  std::optional<Font> font;  // empty: the report's font
  bool transparent = true;
  Tally tally = Tally::Sum;
  std::string resetOn;  // Total: the group whose break resets it; empty: the whole report
  double lineWidth = 0.2;  // Line and Box, millimetres

  Element& at(double ax, double ay, double aw = 0, double ah = 0) { x = ax; y = ay; w = aw; h = ah; return *this; }
  Element& left() { align = Align::Left; return *this; }
  Element& right() { align = Align::Right; return *this; }
  Element& centre() { align = Align::Centre; return *this; }
  Element& withFont(Font f) { font = std::move(f); return *this; }
  Element& bold();  // the report's font (or the element's), bold
  Element& opaque() { transparent = false; return *this; }
  Element& reset(std::string group) { resetOn = std::move(group); return *this; }
  Element& pen(double millimetres) { lineWidth = millimetres; return *this; }
};

Element text(std::string caption);
Element field(std::string use, std::string picture = {});
Element sum(std::string use, std::string picture);
Element count(std::string picture);
Element pageNumber(std::string picture);
Element dateStamp(std::string picture, std::string placeholder = "<-- Date Stamp -->");
Element timeStamp(std::string picture, std::string placeholder = "<-- Time Stamp -->");
Element line(double x, double y, double w, double h);  // from (x, y) to (x + w, y + h)
Element box(double x, double y, double w, double h);
Element matrix(std::string source);  // place it with at(x, y, w, h): the code fills the square

struct Band {
  double x = 0, y = 0, w = 0, h = 0;
  std::vector<Element> elements;
  Band& add(Element e) { elements.push_back(std::move(e)); return *this; }
};
// A band placed on the sheet (page header, page footer).
Band band(double x, double y, double w, double h);
// A band that flows in the area: its height, and its width from the area's left edge.
Band band(double h, double w = 0);

// A group of detail bands broken on a variable: when its value changes between two printed
// details, the group's footer prints (its totals reset) and its header prints again. A group
// without a variable never breaks: its footer prints once, after the last detail.
struct Group {
  std::string name;
  std::string breakOn;
  std::optional<Band> header, footer;
};

struct ReportResource {
  std::string group;  // "tolvex$tolvex001"
  std::string name;   // "P85$REPORT"
  std::string title;  // "KSTOPE Report"
  Unit unit = Unit::Millimetre;
  Paper paper;
  Font font;
  double x = 0, y = 0, w = 0, h = 0;  // the detail area on the sheet
  std::optional<Band> pageHeader, pageFooter;
  std::vector<Band> details;          // printed by number, from 0
  std::vector<Group> groups;          // outermost first
};

class ReportBuilder {
 public:
  ReportBuilder(std::string group, std::string name, std::string title);
  ReportBuilder& units(Unit u);
  ReportBuilder& paper(Paper p);
  ReportBuilder& font(Font f);
  ReportBuilder& area(double x, double y, double w, double h);
  ReportBuilder& pageHeader(Band b);
  ReportBuilder& pageFooter(Band b);
  ReportBuilder& detail(Band b);
  ReportBuilder& group(std::string name, std::string breakOn, std::optional<Band> header, std::optional<Band> footer);
  // Registers the report under its group and name and returns it; it lives as long as the program.
  const ReportResource& done();

 private:
  ReportResource r_;
};

inline ReportBuilder defineReport(std::string group, std::string name, std::string title) {
  return ReportBuilder(std::move(group), std::move(name), std::move(title));
}

std::vector<const ReportResource*> allReports();
const ReportResource* findReport(std::string_view group, std::string_view name);

}  // namespace fw::report

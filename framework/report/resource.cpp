/*
 * Builds report descriptions as plain data and keeps them in one process-wide registry. Free
 * functions make elements, chained calls place and style them, and bands collect them.
 * ReportBuilder fills a single ReportResource from these, and its closing done() call moves that
 * resource into the registry, which the lookup functions read. Nothing is laid out here, and the
 * coordinates of bands and elements stay in the numbers they were given in.
 */
#include "framework/report/resource.h"

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "framework/ui/registry.h"
#include "framework/ui/resource.h"

namespace fw::report {

// A value in thousandths of an inch is multiplied by 0.0254, so a width of 8100 becomes 205.74 mm.
double toMillimetres(double value, Unit unit) { return unit == Unit::Millimetre ? value : value * 0.0254; }

// A font set earlier is kept and only made bold. Call this after withFont(), which replaces the
// whole font and the bold flag with it.
Element& Element::bold() {
  if (!font) font = Font{};
  font->bold = true;
  return *this;
}

namespace {
Element make(Element::Kind k, std::string picture = {}) {
  Element e;
  e.kind = k;
  e.picture = std::move(picture);
  return e;
}
// The date or the time of the print, shown as the placeholder where the report is designed.
Element stamp(Element::Kind k, std::string picture, std::string placeholder) {
  Element e = make(k, std::move(picture));
  e.text = std::move(placeholder);
  return e;
}
}  // namespace

Element text(std::string caption) {
  Element e = make(Element::Kind::Text);
  e.text = std::move(caption);
  return e;
}
Element field(std::string use, std::string picture) {
  Element e = make(Element::Kind::Field, std::move(picture));
  e.use = std::move(use);
  return e;
}
Element sum(std::string use, std::string picture) {
  Element e = make(Element::Kind::Total, std::move(picture));
  e.tally = Element::Tally::Sum;
  e.use = std::move(use);
  return e;
}
Element count(std::string picture) {
  Element e = make(Element::Kind::Total, std::move(picture));
  e.tally = Element::Tally::Count;
  return e;
}
Element pageNumber(std::string picture) { return make(Element::Kind::PageNumber, std::move(picture)); }
Element dateStamp(std::string picture, std::string placeholder) {
  return stamp(Element::Kind::Date, std::move(picture), std::move(placeholder));
}
Element timeStamp(std::string picture, std::string placeholder) {
  return stamp(Element::Kind::Time, std::move(picture), std::move(placeholder));
}
// at() returns a reference to the temporary element; returning by value copies it before the
// temporary ends.
Element line(double x, double y, double w, double h) { return make(Element::Kind::Line).at(x, y, w, h); }
Element box(double x, double y, double w, double h) { return make(Element::Kind::Box).at(x, y, w, h); }
Element matrix(std::string source) {
  Element e = make(Element::Kind::Matrix);
  e.use = std::move(source);
  return e;
}

Band band(double x, double y, double w, double h) { return Band{x, y, w, h, {}}; }
// Height comes first here, unlike the overload with four numbers: band(6) is 6 high with width 0.
Band band(double h, double w) { return Band{0, 0, w, h, {}}; }

ReportBuilder::ReportBuilder(std::string group, std::string name, std::string title) {
  r_.group = std::move(group);
  r_.name = std::move(name);
  r_.title = std::move(title);
}
// Only records the unit. Numbers already given to area() or to a band are not converted, so the
// order of these calls does not matter.
ReportBuilder& ReportBuilder::units(Unit u) {
  r_.unit = u;
  return *this;
}
ReportBuilder& ReportBuilder::paper(Paper p) {
  r_.paper = p;
  return *this;
}
ReportBuilder& ReportBuilder::font(Font f) {
  r_.font = std::move(f);
  return *this;
}
ReportBuilder& ReportBuilder::area(double x, double y, double w, double h) {
  r_.x = x;
  r_.y = y;
  r_.w = w;
  r_.h = h;
  return *this;
}
ReportBuilder& ReportBuilder::pageHeader(Band b) {
  r_.pageHeader = std::move(b);
  return *this;
}
ReportBuilder& ReportBuilder::pageFooter(Band b) {
  r_.pageFooter = std::move(b);
  return *this;
}
// Each call appends, and a band's number is its place in the calls, from 0; a second pageHeader()
// or pageFooter() replaces the first instead.
ReportBuilder& ReportBuilder::detail(Band b) {
  r_.details.push_back(std::move(b));
  return *this;
}
ReportBuilder& ReportBuilder::group(std::string name, std::string breakOn, std::optional<Band> header,
                                    std::optional<Band> footer) {
  r_.groups.push_back({std::move(name), std::move(breakOn), std::move(header), std::move(footer)});
  return *this;
}

namespace {
// A local static is built on first use, so a report defined during static initialisation of
// another source file finds the registry ready.
fw::ui::Registry<ReportResource>& registry() {
  static fw::ui::Registry<ReportResource> r;
  return r;
}
}  // namespace

// Moves the collected resource out, so a builder serves for one report and done() is its last
// call.
const ReportResource& ReportBuilder::done() {
  if (r_.details.empty()) throw std::logic_error("report without a detail band: " + r_.group + " " + r_.name);
  return registry().add(std::move(r_), "report");
}

std::vector<const ReportResource*> allReports() {
  fw::ui::defineDeclaredResources();
  return registry().all();
}

const ReportResource* findReport(std::string_view group, std::string_view name) {
  fw::ui::defineDeclaredResources();
  return registry().find(group, name);
}

}  // namespace fw::report

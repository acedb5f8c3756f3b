// Bands laid out into pages: page breaks, repeated page headers and footers, group breaks with
// their totals, units and pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/daynum.h"
#include "framework/core/picture.h"
#include "framework/report/reportmanager.h"
#include "framework/report/resource.h"

namespace {

using namespace fw::report;

// The texts of a page whose top edge is at y (millimetres).
std::vector<std::string> textsAt(const Page& p, double y) {
  // Keeps the order in which the texts were placed, so the expected lists name a band's elements
  // from first to last. The tolerance absorbs rounding in the sums of area, band and element
  // offsets.
  std::vector<std::string> out;
  for (const TextItem* t : p.texts())
    if (std::abs(t->y - y) < 1e-6) out.push_back(t->text);
  return out;
}
// First exact match, or null. The pointer refers into the page, so the document must outlive it.
const TextItem* findText(const Page& p, const std::string& s) {
  for (const TextItem* t : p.texts())
    if (t->text == s) return t;
  return nullptr;
}

// A listing: header 20 mm at the top, details of 10 mm in an area of 50 mm (five to a page), a
// group broken on "KIND" with a sum and a count, a footer with the page number.
const ReportResource& listing() {
  // The static makes done() run once per process; a second definition under the same name would
  // throw, and every test of the fixture comes through here. The area runs from 30 to 80 mm, so a
  // text at offset 1 in the bands of a page lies at 31, 41, 51, 61 or 71. The sum and the count
  // name no reset group: standing in the footer of KINDS, they are expected to restart with that
  // group.
  static const ReportResource& r =
      defineReport("test$reports", "LISTING", "Listing")
          .units(Unit::Millimetre)
          .paper(Paper::a4())
          .font({"Arial", 10})
          .area(10, 30, 190, 50)
          .pageHeader(band(10, 5, 190, 20).add(text("SPISAK").at(0, 2, 190, 5).centre().bold()).add(field("TITLE", "s20").at(0, 10)))
          .detail(band(10).add(field("KIND", "n02").at(1, 1, 10, 5)).add(field("AMOUNT", "n-12.2b").at(20, 1, 40, 5).right())
                      .add(line(0, 10, 190, 0)))
          .group("KINDS", "KIND", std::nullopt,
                 band(10).add(text("UKUPNO:").at(1, 1)).add(sum("AMOUNT", "n-12.2").at(20, 1, 40, 5).right())
                     .add(count("n3").at(70, 1, 10, 5).right()))
          .pageFooter(band(10, 280, 190, 6).add(pageNumber("pStrana <<#p").at(150, 1, 40, 4).right()))
          .done();
  return r;
}

struct Row {
  long kind;
  double amount;
};

// Each test gets a fresh manager over the one shared layout, so no totals or pages carry over.
class ListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The getters read `cur` when a band is placed, not now. They must be set before open(), which
    // looks up every name the elements use.
    rm.setVariable("KIND", [this] { return fw::Value{std::int64_t{cur.kind}}; });
    rm.setVariable("AMOUNT", [this] { return fw::Value{cur.amount}; });
    rm.setVariable("TITLE", [this] { return fw::Value{"vrsta " + std::to_string(cur.kind)}; });
    std::string error;
    ASSERT_TRUE(rm.open(&error)) << error;
  }
  // `cur` has to change before print(), which reads the row through the getters. It still holds
  // the last row when close() places the final group footer.
  Document run(const std::vector<Row>& rows) {
    for (const Row& r : rows) {
      cur = r;
      rm.print();
    }
    return rm.close();
  }
  // The zero row is what the getters return when a report closes without any details.
  Row cur{0, 0};
  ReportManager rm{listing()};
};

TEST_F(ListingTest, BandsThatDoNotFitStartANewPageWithItsHeaderAndFooter) {
  // Seven details and a footer of one group: five on the first page, three bands on the second.
  Document d = run({{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}});
  // Seven details of 10 mm need 70 mm and the area has 50, so two details and the group footer
  // move to the second page, at 30, 40 and 50 mm.
  ASSERT_EQ(d.pages.size(), 2u);
  for (std::size_t i = 0; i < d.pages.size(); ++i) {
    SCOPED_TRACE(i);
    const Page& p = d.pages[i];
    EXPECT_DOUBLE_EQ(p.width, 210);
    EXPECT_DOUBLE_EQ(p.height, 297);
    const TextItem* title = findText(p, "SPISAK");
    ASSERT_NE(title, nullptr);  // the header on every page, where it was placed
    EXPECT_DOUBLE_EQ(title->x, 10);
    // The header band starts at 5 mm and the caption 2 mm below it.
    EXPECT_DOUBLE_EQ(title->y, 7);
    EXPECT_EQ(title->align, Align::Centre);
    EXPECT_TRUE(title->font.bold);
    // The footer text lies at 280 + 1 mm. Its expected value comes from fw::format, so this checks
    // the number and place of the page, while the padding is checked literally in the test without
    // rows.
    EXPECT_EQ(textsAt(p, 281), (std::vector<std::string>{fw::format(fw::Value{std::int64_t(i + 1)}, "pStrana <<#p")}));
  }
  // Details flow from the top of the area, 10 mm apart.
  EXPECT_EQ(textsAt(d.pages[0], 31), (std::vector<std::string>{"01", "1,00"}));
  // The fifth detail starts at 30 + 4 * 10 = 70 mm and ends on the area's lower edge.
  EXPECT_EQ(textsAt(d.pages[0], 71), (std::vector<std::string>{"01", "5,00"}));
  EXPECT_EQ(textsAt(d.pages[1], 31), (std::vector<std::string>{"01", "6,00"}));
  // The totals run across the page break: 1 + 2 + ... + 7 = 28 over seven details.
  EXPECT_EQ(textsAt(d.pages[1], 51), (std::vector<std::string>{"UKUPNO:", "28,00", "7"}));
  const TextItem* amount = findText(d.pages[0], "1,00");
  // Area left edge 10 plus element offset 20.
  EXPECT_DOUBLE_EQ(amount->x, 30);
  EXPECT_DOUBLE_EQ(amount->w, 40);
  EXPECT_EQ(amount->align, Align::Right);
}

TEST_F(ListingTest, TheFooterTakesTheLastPlaceOfAFullPage) {
  // Four details and the footer fill the first page exactly: no empty second page.
  Document d = run({{1, 1}, {1, 2}, {1, 3}, {1, 4}});
  // The footer covers 70 to 80 mm, so a band that ends exactly on the edge of the area must count
  // as fitting.
  ASSERT_EQ(d.pages.size(), 1u);
  EXPECT_EQ(textsAt(d.pages[0], 71), (std::vector<std::string>{"UKUPNO:", "10,00", "4"}));
}

// A break shows only when the next row is printed, with `cur` already on the new kind. The footer
// must therefore print the old group's totals before the new row is added to them. The bands run
// detail, detail, footer, detail, footer, which fills page one; the row of kind 3 then opens page
// two.
TEST_F(ListingTest, AGroupBreakPrintsTheFooterAndResetsItsTotals) {
  Document d = run({{1, 10}, {1, 0}, {2, 5.5}, {3, -1}});
  ASSERT_EQ(d.pages.size(), 2u);
  const Page& p = d.pages[0];
  EXPECT_EQ(textsAt(p, 31), (std::vector<std::string>{"01", "10,00"}));
  EXPECT_EQ(textsAt(p, 41), (std::vector<std::string>{"01", ""}));  // zero with a "b" picture: blank
  // Kind 1 gives 10 + 0 over two details; the zero amount prints blank but is still counted.
  EXPECT_EQ(textsAt(p, 51), (std::vector<std::string>{"UKUPNO:", "10,00", "2"}));
  EXPECT_EQ(textsAt(p, 61), (std::vector<std::string>{"02", "5,50"}));
  EXPECT_EQ(textsAt(p, 71), (std::vector<std::string>{"UKUPNO:", "5,50", "1"}));
  EXPECT_EQ(textsAt(d.pages[1], 31), (std::vector<std::string>{"03", "-1,00"}));
  EXPECT_EQ(textsAt(d.pages[1], 41), (std::vector<std::string>{"UKUPNO:", "-1,00", "1"}));
  // The page header shows the record that opened its page.
  EXPECT_NE(findText(d.pages[0], "vrsta 1"), nullptr);
  // The footer of kind 2 ended page one, so the second page is opened by the row of kind 3 and its
  // header reads that row.
  EXPECT_NE(findText(d.pages[1], "vrsta 3"), nullptr);
}

// Without a print() it is close() that has to start the page, and the group footer takes the first
// place in the area.
TEST_F(ListingTest, AReportWithoutRowsHasOnePageWithHeadersAndZeroTotals) {
  Document d = run({});
  ASSERT_EQ(d.pages.size(), 1u);
  EXPECT_NE(findText(d.pages[0], "SPISAK"), nullptr);
  // This sum's picture has no "b", so zero prints as 0,00 instead of blank.
  EXPECT_EQ(textsAt(d.pages[0], 31), (std::vector<std::string>{"UKUPNO:", "0,00", "0"}));
  // The number is padded to three places after the one space of the picture.
  EXPECT_EQ(textsAt(d.pages[0], 281), (std::vector<std::string>{"Strana   1"}));
  EXPECT_EQ(rm.details(), 0);
}

TEST_F(ListingTest, LinesAndBoxesArePlacedOnTheSheet) {
  Document d = run({{1, 1}});
  std::vector<LineItem> lines;
  for (const Primitive& p : d.pages[0].items)
    if (const auto* l = std::get_if<LineItem>(&p)) lines.push_back(*l);
  // Only the detail band has a line, so one row gives one line.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_DOUBLE_EQ(lines[0].x1, 10);
  // The line is at offset 10 in a band starting at 30, which is the band's lower edge. Its width
  // of 190 from x = 10 ends at 200, and its zero height keeps it level.
  EXPECT_DOUBLE_EQ(lines[0].y1, 40);
  EXPECT_DOUBLE_EQ(lines[0].x2, 200);
  EXPECT_DOUBLE_EQ(lines[0].y2, 40);
}

// All lengths are given in thousandths and must come out in millimetres: paper, area, band heights
// and elements alike. The area height becomes 76.2 mm and each band 25.4 mm, so three bands fill
// it exactly even after the conversion.
TEST(ReportUnits, ThousandthsOfAnInchArePlacedInMillimetres) {
  static const ReportResource& r = defineReport("test$reports", "THOUSANDTHS", "Thousandths")
                                       .units(Unit::Thousandth)
                                       .paper(Paper::user(8100, 3900, Unit::Thousandth))
                                       .area(1000, 500, 5000, 3000)
                                       .detail(band(1000).add(text("A").at(500, 250, 1000, 200)).add(box(0, 0, 2000, 1000)))
                                       .done();
  ReportManager rm(r);
  ASSERT_TRUE(rm.open());
  rm.print();
  rm.print();
  rm.print();
  rm.print();  // three bands of 1000 fit in 3000; the fourth starts a page
  Document d = rm.close();
  ASSERT_EQ(d.pages.size(), 2u);
  EXPECT_NEAR(d.pages[0].width, 205.74, 1e-9);
  EXPECT_NEAR(d.pages[0].height, 99.06, 1e-9);
  // Paper::user() sets this because 8100 is wider than 3900.
  EXPECT_TRUE(d.pages[0].landscape);
  // There is no page header, so the first text of page two belongs to the fourth band: x = (1000 +
  // 500) * 0.0254 = 38.1 and y = (500 + 250) * 0.0254 = 19.05.
  const TextItem* a = d.pages[1].texts().at(0);
  EXPECT_NEAR(a->x, 38.1, 1e-9);
  EXPECT_NEAR(a->y, 19.05, 1e-9);
  EXPECT_NEAR(a->w, 25.4, 1e-9);
  // Each band adds a text and then a box, so item 3 is the box of the second band, at (500 + 1000)
  // * 0.0254 = 38.1 mm.
  const auto& b = std::get<BoxItem>(d.pages[0].items.at(3));
  EXPECT_NEAR(b.y, 38.1, 1e-9);
  EXPECT_NEAR(b.w, 50.8, 1e-9);
}

TEST(ReportStamps, DateAndTimeAreThoseOfTheOpening) {
  static const ReportResource& r = defineReport("test$reports", "STAMPS", "Stamps")
                                       .area(0, 0, 100, 100)
                                       .detail(band(5).add(field("X")))
                                       .pageFooter(band(0, 280, 100, 6)
                                                       .add(dateStamp("D17").at(10, 0))
                                                       .add(timeStamp("T7").at(40, 0))
                                                       .add(pageNumber("pPage <<#p").at(80, 0)))
                                       .done();
  fw::setTodayOverride(fw::dayFromDate(2024, 2, 29));
  // The clock counts hundredths of a second, 6000 to the minute: 785 minutes make 4710000, which
  // is 13:05.
  fw::setClockOverride(((13 * 60) + 5) * 6000);
  ReportManager rm(r);
  rm.setVariable("X", [] { return fw::Value{std::string("x")}; });
  ASSERT_TRUE(rm.open());
  // Both overrides are changed before anything is placed, so a stamp taken in print() or close()
  // instead of open() would fail the comparison below.
  fw::setTodayOverride(0);
  fw::setClockOverride(-1);
  rm.print();
  Document d = rm.close();
  EXPECT_EQ(textsAt(d.pages[0], 280), (std::vector<std::string>{"29.02.2024", "13:05", "Page   1"}));
}

TEST(ReportVariables, AnUnknownVariableIsRefusedWhenTheReportOpens) {
  static const ReportResource& r =
      defineReport("test$reports", "UNKNOWN", "Unknown").area(0, 0, 100, 100).detail(band(5).add(field("NO:SUCH"))).done();
  ReportManager rm(r);
  std::string error;
  // The refusal has to come from open(), before any page is begun, and the message must name the
  // variable so that the faulty element can be found.
  EXPECT_FALSE(rm.open(&error));
  EXPECT_NE(error.find("NO:SUCH"), std::string::npos) << error;
}

// Pictures are checked in open() as well, so a bad one is reported before printing even though a
// page number needs no variable.
TEST(ReportVariables, AnInvalidPictureIsRefusedWhenTheReportOpens) {
  static const ReportResource& r =
      defineReport("test$reports", "BADPICTURE", "Bad").area(0, 0, 100, 100).detail(band(5).add(pageNumber("x9"))).done();
  ReportManager rm(r);
  std::string error;
  EXPECT_FALSE(rm.open(&error));
  EXPECT_NE(error.find("x9"), std::string::npos) << error;
}

// A code source's modules fill the element's square, its free margin inside; a band without a code
// prints none, and a source the procedure does not give is refused when the report opens.
TEST(ReportMatrices, ACodeFillsItsSquareWithItsMarginAndIsLeftOutWhenThereIsNone) {
  static const ReportResource& r = defineReport("test$reports", "MATRIX", "Matrix")
                                       .area(10, 20, 100, 100)
                                       .detail(band(30).add(matrix("CODE").at(5, 2, 20, 14)))
                                       .done();
  // Three modules a side with a margin of two, listed row by row. The source below captures this
  // by reference, so the later reset() changes what the second band gets.
  std::optional<Matrix> code = Matrix{3, 2, {1, 0, 1, 0, 1, 0, 1, 1, 0}};
  ReportManager rm(r);
  rm.setMatrix("CODE", [&] { return code; });
  ASSERT_TRUE(rm.open());
  rm.print();
  code.reset();
  rm.print();
  const Document d = rm.close();
  std::vector<MatrixItem> codes;
  for (const Primitive& p : d.pages[0].items)
    if (const auto* m = std::get_if<MatrixItem>(&p)) codes.push_back(*m);
  // Both bands of 30 mm fit on the first page, so a single item there shows that the second band
  // printed no code.
  ASSERT_EQ(codes.size(), 1u);
  // The shorter side of the 20 x 14 box decides: 14 / (3 + 2 * 2) = 2 mm a module.
  EXPECT_DOUBLE_EQ(codes[0].module, 2);  // 14 mm for 3 modules and 2 free on each side
  // The item starts at the first module, past the margin of 2 * 2 = 4 mm. The spare width of the
  // box stays on the right; the code is not centred.
  EXPECT_DOUBLE_EQ(codes[0].x, 10 + 5 + 4);
  EXPECT_DOUBLE_EQ(codes[0].y, 20 + 2 + 4);
  EXPECT_EQ(codes[0].size, 3);
  EXPECT_EQ(codes[0].dark, (std::vector<std::uint8_t>{1, 0, 1, 0, 1, 0, 1, 1, 0}));

  // The same layout in a manager that was given no source: unlike a source that returns nothing, a
  // missing one makes open() fail.
  ReportManager without(r);
  std::string error;
  EXPECT_FALSE(without.open(&error));
  EXPECT_NE(error.find("CODE"), std::string::npos) << error;
}

TEST(ReportResources, AreFoundByGroupAndNameAndDefinedOnce) {
  // Makes sure the report is registered when this test runs alone.
  listing();
  EXPECT_EQ(findReport("test$reports", "LISTING"), &listing());
  EXPECT_EQ(findReport("test$reports", "NONE"), nullptr);
  // The detail band is needed here: without it done() would throw the same exception type for the
  // missing band, and the duplicate would go untested.
  EXPECT_THROW(defineReport("test$reports", "LISTING", "again").detail(band(5)).done(), std::logic_error);
}

}  // namespace

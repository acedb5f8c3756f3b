// Key codes, the entry validator and the touch screen probe.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "framework/core/keys.h"
#include "framework/qt/qtfrontend.h"
#include "framework/qt/support.h"

namespace {

// A row pairs one Qt key and its modifiers with the code keyCode must return. A code of 0 says
// that the key has no code of its own.
TEST(KeyCodeTest, QtKeysBecomeTheRuntimesCodes) {
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    int code;
  };
  // Modifiers are added to the base code, so F10 with Alt is F10Key + AltKey and Down with Shift
  // is DownKey + ShiftKey.
  const Case cases[] = {
      {Qt::Key_Return, Qt::NoModifier, fw::EnterKey},
      {Qt::Key_Enter, Qt::KeypadModifier, fw::EnterKey},
      {Qt::Key_Backtab, Qt::NoModifier, fw::ShiftTab},  // some systems send Backtab without Shift
      {Qt::Key_Backtab, Qt::ShiftModifier, fw::ShiftTab},
      {Qt::Key_Insert, Qt::NoModifier, fw::InsertKey},
      {Qt::Key_Delete, Qt::NoModifier, fw::DeleteKey},
      {Qt::Key_PageUp, Qt::ControlModifier, fw::CtrlPgUp},
      {Qt::Key_PageDown, Qt::ControlModifier, fw::CtrlPgDn},
      {Qt::Key_H, Qt::ControlModifier, fw::CtrlH},
      {Qt::Key_Apostrophe, Qt::ControlModifier, fw::CtrlQuote},
      {Qt::Key_Plus, Qt::KeypadModifier, fw::KeypadPlus},
      {Qt::Key_D, Qt::ControlModifier, fw::CtrlD},
      {Qt::Key_F2, Qt::NoModifier, fw::F2Key},
      {Qt::Key_F10, Qt::AltModifier, fw::F10Key + fw::AltKey},
      {Qt::Key_5, Qt::KeypadModifier, 101},
      {Qt::Key_Down, Qt::ShiftModifier, fw::DownKey + fw::ShiftKey},
      {Qt::Key_Eacute, Qt::NoModifier, 0},  // a letter of its own: travels as text
  };
  for (const Case& c : cases) EXPECT_EQ(fw::qt::keyCode(c.key, c.mods), c.code) << "key " << std::hex << c.key;
}

TEST(PictureValidatorTest, EntriesRefuseWhatTheirPictureCannotHold) {
  struct Case {
    const char* picture;
    const char* typed;
    const char* kept;
  };
  // The text is judged as it grows. For "n-17.2" the letters in 12a3,4b5 are dropped and 123,45
  // stays; the group points in -1.234.567,89 are kept as typed.
  const Case cases[] = {
      {"s5", "Šećer je sladak", "Šećer"},  // characters, not bytes
      {"s5", "ab", "ab"},
      {"n-17.2", "12a3,4b5", "123,45"},
      {"n-17.2", "-1.234.567,89", "-1.234.567,89"},
      {"D6", "15x.03.2023y", "15.03.2023"},
      {"D5", "1/2/23", "1/2/23"},
      {"T7", "12:3q0", "12:30"},
  };
  for (const Case& c : cases) {
    QLineEdit e;
    // A line edit does not own the validator set on it, so the parent passed here is what deletes
    // it.
    e.setValidator(new fw::qt::PictureValidator(c.picture, &e));
    e.show();
    e.setFocus();
    // Characters go in one key press at a time, so a refused one is lost alone and those after it
    // still arrive. Setting the whole text at once would not show this.
    for (QChar ch : QString::fromUtf8(c.typed)) QTest::sendKeyEvent(QTest::Click, &e, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    EXPECT_EQ(e.text().toStdString(), c.kept) << c.picture << " <- " << c.typed;
  }
}

// The probe takes the directory to read, so the fixture builds a small device tree under the
// temporary directory and the machine's own devices play no part.
class TouchProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() / ("knjige-touch-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The path can be the same on the next run, so leftovers of an interrupted one are removed
    // before the tree is built.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  void device(const std::string& name, const std::string& properties, const std::string& abs) {
    auto dir = root_ / name;
    std::filesystem::create_directories(dir / "capabilities");
    std::ofstream(dir / "properties") << properties << "\n";
    std::ofstream(dir / "capabilities" / "abs") << abs << "\n";
  }
  std::filesystem::path root_;
};

// The properties are bit masks: 5 sets bits 0 and 2, while 2 sets bit 1, the direct one. The probe
// runs before and after input2 is added, so the change to true comes from that device.
TEST_F(TouchProbeTest, OnlyADirectDeviceWithAbsolutePositionsIsATouchScreen) {
  device("input0", "0", "0");                 // a keyboard
  device("input1", "5", "11000003");          // a touchpad: pointer and buttonpad, not direct
  EXPECT_FALSE(fw::qt::hasTouchScreen(root_.string()));
  device("input2", "2", "661800011000003");   // a touch screen
  EXPECT_TRUE(fw::qt::hasTouchScreen(root_.string()));
  // A directory that does not exist must give a plain false, not an exception.
  EXPECT_FALSE(fw::qt::hasTouchScreen((root_ / "missing").string()));
}

TEST(TouchKeyboardNoteTest, SaysInSerbianWhatIsMissing) {
  EXPECT_NE(fw::qt::touchKeyboardNote(fw::qt::TouchKeyboard::NotInstalled).find("nije instalirana"), std::string::npos);
  EXPECT_NE(fw::qt::touchKeyboardNote(fw::qt::TouchKeyboard::Enabled).find("uključena"), std::string::npos);
  EXPECT_TRUE(fw::qt::touchKeyboardNote(fw::qt::TouchKeyboard::NoTouchScreen).empty());
}

}  // namespace

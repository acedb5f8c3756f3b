// INICLASS: a settings file of groups and keys, kept as a person wrote it (order, comments, case).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

// Every settings key of the program, in one place.
namespace keys {
inline constexpr std::string_view XPos = "XPos";
inline constexpr std::string_view YPos = "YPos";
inline constexpr std::string_view Width = "Width";
inline constexpr std::string_view Height = "Height";
inline constexpr std::string_view Maximized = "Maximized";
inline constexpr std::string_view PreviewZoom = "Zoom";
inline constexpr std::string_view DbGroup = "Database";
inline constexpr std::string_view DbDriver = "Driver";          // "sqlite" or "odbc"
inline constexpr std::string_view DbFile = "File";              // SQLite file
inline constexpr std::string_view DbConnection = "Connection";  // ODBC connection string, no password
inline constexpr std::string_view DbPasswordVariable = "PasswordVariable";  // environment variable with the password
inline constexpr std::string_view DbLockWait = "LockWait";  // seconds work waits for books another program writes to
}  // namespace keys

struct WindowPlacement {
  int x = 0, y = 0, width = 0, height = 0;
  bool maximized = false;
};

class IniClass {
 public:
  IniClass() = default;
  // Reads the file when it exists; a missing file is an empty store that is created on first update.
  // A file that cannot be read (larger than 1 MB, a device that never ends, a folder, a failing
  // disk) leaves the store empty with problem() set, and is never written over.
  explicit IniClass(std::string path);

  const std::string& path() const { return path_; }
  std::optional<std::string> fetch(std::string_view group, std::string_view key) const;
  std::string fetch(std::string_view group, std::string_view key, std::string_view fallback) const;
  // Sets a value and writes the file; false (with lastError) when the file cannot be written.
  bool update(std::string_view group, std::string_view key, std::string_view value);
  bool remove(std::string_view group, std::string_view key);

  std::optional<WindowPlacement> fetchWindow(std::string_view procedure) const;
  bool updateWindow(std::string_view procedure, const WindowPlacement& p);

  const std::string& lastError() const { return lastError_; }
  const std::string& problem() const { return problem_; }  // why the file could not be read; empty: it could
  std::string text() const;  // the file as it would be written

 private:
  struct Line {
    std::string raw;      // the line as read (comments, blanks) or as built
    std::string group;    // the group the line belongs to
    std::string key;      // empty for a group header, comment or blank
    std::string value;
    bool isGroup = false;
  };
  bool save();
  std::string path_;
  std::vector<Line> lines_;
  std::string lastError_;
  std::string problem_;
};

}  // namespace fw

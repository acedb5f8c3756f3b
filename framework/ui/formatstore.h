// The user's own list layouts: named format strings of a list, kept in a local SQLite file
// ("Formats.FDB" in the program's folder) per application, procedure, sort order and name,
// and which of them is in use. No layout in use means the program's default format.
//
// The file is opened on first use and its tables are made then. Nothing here throws: a failed
// call returns false or nothing and leaves a Serbian text in lastError(); a call that succeeds
// clears it. Not for use from two threads at once.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fw {
class Database;
}

namespace fw::ui {

class ListFormatStore {
 public:
  // A relative path is taken against the current folder at construction, so a later change of
  // folder does not move the file. ":memory:" gives a private store that lasts as long as this object.
  explicit ListFormatStore(std::string path = "Formats.FDB");
  ~ListFormatStore();
  ListFormatStore(const ListFormatStore&) = delete;
  ListFormatStore& operator=(const ListFormatStore&) = delete;

  const std::string& path() const { return path_; }

  // Layout names are compared as written, blanks at either end removed.

  // Names of the saved layouts, alphabetically; empty also on failure (see lastError).
  std::vector<std::string> names(const std::string& app, const std::string& procedure, int sortOrder);
  // The format string saved under a name. Nothing with an empty lastError(): there is no such
  // layout; nothing with lastError() set: the file could not be read.
  std::optional<std::string> load(const std::string& app, const std::string& procedure, int sortOrder,
                                  const std::string& name);
  // Saves (or replaces) a layout. Refuses an empty name and a format string that does not parse.
  bool save(const std::string& app, const std::string& procedure, int sortOrder, const std::string& name,
            const std::string& formatString);
  // Removes a layout; when it was the one in use, the default format is in use again.
  // False when there is no such layout.
  bool remove(const std::string& app, const std::string& procedure, int sortOrder, const std::string& name);

  // Name of the layout in use; nothing = the program's default format (or a failure, see lastError).
  std::optional<std::string> current(const std::string& app, const std::string& procedure, int sortOrder);
  // Format string of the layout in use, as load(current(...)).
  std::optional<std::string> currentFormat(const std::string& app, const std::string& procedure, int sortOrder);
  // Puts a saved layout in use; "" puts the program's default format back. False for an unknown name.
  bool setCurrent(const std::string& app, const std::string& procedure, int sortOrder, const std::string& name);

  // Serbian text of the last failure; empty after a call that succeeded.
  const std::string& lastError() const { return lastError_; }

 private:
  fw::Database* open();
  std::string path_;
  std::unique_ptr<fw::Database> db_;
  std::string lastError_;
};

}  // namespace fw::ui

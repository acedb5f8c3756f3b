// Files the program reads whole (a settings file), never more than their limit: a file longer
// than that, or a device that never ends (/dev/zero), is refused after `limit` bytes rather than
// read on. A folder is refused; a pipe is read as far as its writer writes. Every read asks the
// fault seam first.
#pragma once
#include <cstddef>
#include <string>

namespace fw {

enum class ReadWhole {
  Read,     // `bytes` holds the file
  Missing,  // there is no such file
  Refused,  // too long, a folder, or a read that failed: `error` says which (Serbian)
};

// `what` names the file for the message ("Datoteka podešavanja"); `limitText` says the limit in
// the user's words ("1 MB").
ReadWhole readWhole(const std::string& path, std::size_t limit, std::string& bytes, std::string& error,
                    const std::string& what = "Datoteka", const std::string& limitText = "");

}  // namespace fw

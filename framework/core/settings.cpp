/*
 * Parses an INI file into a list of lines and answers lookups and changes from that list. The
 * constructor fills lines_ once; fetch scans it, while update and remove edit it and hand over to
 * save, which renders it with text() and passes the result to writeWhole. Each line keeps its raw
 * text beside the parsed key and value, so comments, blanks and lines without a key survive a
 * rewrite. The window calls are built on fetch and update. A read failure stays in problem_, which
 * save consults before it touches the disk.
 */
#include "framework/core/settings.h"

#include "framework/core/filereader.h"
#include "framework/core/filewriter.h"

#include <sstream>

namespace fw {
namespace {

constexpr std::size_t kLargestSettingsFile = 1 << 20;  // far more than any settings file a person keeps

std::string trimmed(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return std::string(s.substr(b, e - b));
}

// Folds ASCII letters by subtracting 32, so 'x' (120) matches 'X' (88). Other bytes are compared
// as they are: a UTF-8 "č" does not match "Č".
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = char(x - 32);
    if (y >= 'a' && y <= 'z') y = char(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

IniClass::IniClass(std::string path) : path_(std::move(path)) {
#ifndef _WIN32
  for (char& c : path_)  // ".\\tolvex.INI" names a file in the current folder on every system
    if (c == '\\') c = '/';
#endif
  std::string bytes;
  // A missing file also leaves here, but with problem_ empty, which is what later lets save create
  // it.
  if (readWhole(path_, kLargestSettingsFile, bytes, problem_, "Datoteka podešavanja", "1 MB") != ReadWhole::Read) {
    lastError_ = problem_;
    return;
  }
  std::istringstream in(bytes);
  std::string line, group;
  while (std::getline(in, line)) {
    // getline takes off the LF alone; a CR left in raw would be doubled by text(), which ends each
    // line with CR LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Line l;
    l.raw = line;
    std::string t = trimmed(line);
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
      group = t.substr(1, t.size() - 2);
      l.isGroup = true;
    } else if (!t.empty() && t[0] != ';' && t[0] != '#') {
      // The first '=' splits, so "Connection=DSN=a;UID=b" has the value "DSN=a;UID=b". Without '='
      // the key stays empty: lookups pass over the line, yet it is written back.
      auto eq = t.find('=');
      if (eq != std::string::npos) {
        l.key = trimmed(std::string_view(t).substr(0, eq));
        l.value = trimmed(std::string_view(t).substr(eq + 1));
      }
    }
    l.group = group;
    lines_.push_back(std::move(l));
  }
}

// With duplicate keys the first one wins, and update and remove act on that same one.
std::optional<std::string> IniClass::fetch(std::string_view group, std::string_view key) const {
  for (const auto& l : lines_)
    if (!l.key.empty() && sameName(l.group, group) && sameName(l.key, key)) return l.value;
  return std::nullopt;
}

std::string IniClass::fetch(std::string_view group, std::string_view key, std::string_view fallback) const {
  auto v = fetch(group, key);
  return v ? *v : std::string(fallback);
}

bool IniClass::update(std::string_view group, std::string_view key, std::string_view value) {
  for (auto& l : lines_) {
    if (!l.key.empty() && sameName(l.group, group) && sameName(l.key, key)) {
      if (l.value == value) return true;
      l.value = value;
      l.raw = l.key + "=" + l.value;
      return save();
    }
  }
  // A new key goes after the last line of its group; a new group goes at the end.
  std::size_t insertAt = lines_.size();
  bool groupFound = false;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (sameName(lines_[i].group, group)) {
      groupFound = true;
      // Trailing blanks of the group do not move the place: in "[A]", "x=1", "", "[B]" a new key
      // of A goes to index 2, before the blank.
      if (lines_[i].isGroup || !trimmed(lines_[i].raw).empty()) insertAt = i + 1;
    }
  }
  Line l;
  l.group = std::string(group);
  l.key = std::string(key);
  l.value = std::string(value);
  l.raw = l.key + "=" + l.value;
  if (!groupFound) {
    if (!lines_.empty() && !trimmed(lines_.back().raw).empty()) lines_.push_back(Line{"", lines_.back().group, "", "", false});
    Line g;
    g.raw = "[" + std::string(group) + "]";
    g.group = std::string(group);
    g.isGroup = true;
    lines_.push_back(g);
    lines_.push_back(l);
  } else {
    lines_.insert(lines_.begin() + static_cast<long>(insertAt), l);
  }
  return save();
}

bool IniClass::remove(std::string_view group, std::string_view key) {
  for (auto it = lines_.begin(); it != lines_.end(); ++it) {
    if (!it->key.empty() && sameName(it->group, group) && sameName(it->key, key)) {
      lines_.erase(it);
      return save();
    }
  }
  return true;
}

std::optional<WindowPlacement> IniClass::fetchWindow(std::string_view procedure) const {
  auto w = fetch(procedure, keys::Width), h = fetch(procedure, keys::Height);
  if (!w || !h) return std::nullopt;
  WindowPlacement p;
  try {
    // stoi throws both for text that is no number and for one too large for int; either lands in
    // the catch below.
    p.x = std::stoi(fetch(procedure, keys::XPos, "0"));
    p.y = std::stoi(fetch(procedure, keys::YPos, "0"));
    p.width = std::stoi(*w);
    p.height = std::stoi(*h);
    p.maximized = fetch(procedure, keys::Maximized, "0") == "1";
  } catch (const std::exception&) {
    return std::nullopt;  // a hand-edited value that is no number: the window opens at its own size
  }
  if (p.width <= 0 || p.height <= 0) return std::nullopt;
  return p;
}

bool IniClass::updateWindow(std::string_view procedure, const WindowPlacement& p) {
  bool ok = update(procedure, keys::XPos, std::to_string(p.x));
  // update stands left of && so that it runs even when an earlier one failed.
  ok = update(procedure, keys::YPos, std::to_string(p.y)) && ok;
  ok = update(procedure, keys::Width, std::to_string(p.width)) && ok;
  ok = update(procedure, keys::Height, std::to_string(p.height)) && ok;
  ok = update(procedure, keys::Maximized, p.maximized ? "1" : "0") && ok;
  return ok;
}

std::string IniClass::text() const {
  std::ostringstream out;
  for (const auto& l : lines_) out << l.raw << "\r\n";
  return out.str();
}

bool IniClass::save() {
  if (path_.empty()) return true;  // a store in memory only
  if (!problem_.empty()) {
    // A file that could not be read is not written over with what little is known of it.
    lastError_ = problem_ + " Zato se i ne menja.";
    return false;
  }
  // Written whole: two programs saving at once leave one complete file, a full disk the old one.
  std::string error;
  if (!writeWhole(path_, text(), error)) {
    lastError_ = error;
    return false;
  }
  lastError_.clear();
  return true;
}

}  // namespace fw

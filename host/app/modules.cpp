/*
 * Finds shared libraries and data files relative to the running executable and calls into
 * libraries through exports looked up by name. Every path goes through shipped(), which prefers a
 * file beside the program. A Module holds its dlopen handle from constructor to destructor, so
 * function pointers and tables obtained from it must not be used after it is destroyed. Its
 * constructor throws when loading fails, while loadLibrary returns null and fills a string.
 */
#include "host/app/modules.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace host {

std::string programFolder() {
  char buf[4096];
  // readlink writes no terminating zero, so the string is built from the returned length. On
  // failure the current directory stands in.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, static_cast<std::size_t>(n));
  auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

namespace {

// Where an installed program keeps its libraries and data, from the folder of the program itself.
#ifndef KNJIGE_MODULE_DIR
#define KNJIGE_MODULE_DIR "../lib/knjige"
#endif
#ifndef KNJIGE_DATA_DIR
#define KNJIGE_DATA_DIR "../share/knjige"
#endif

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The file beside the program when it is there (the build tree), else in the installed folder.
std::string shipped(const std::string& installedFolder, const std::string& name) {
  const std::string here = programFolder();
  const std::string beside = here + "/" + name;
  // The installed path is returned unchecked, so a file missing from both places shows up only
  // when it is opened, with this path in the message.
  return exists(beside) ? beside : here + "/" + installedFolder + "/" + name;
}

std::string upperName(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}
}  // namespace

std::string dataFile(const std::string& name) { return shipped(KNJIGE_DATA_DIR, name); }

// Never unloaded: the desktop toolkit it brings does not take being unloaded while the program runs.
void* loadLibrary(const std::string& name, std::string& error) {
  const std::string file = shipped(KNJIGE_MODULE_DIR, "lib" + name + ".so");
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) {
    // dlerror clears its state when read, hence one call whose result is kept.
    const char* why = dlerror();
    error = file + ": " + (why ? why : "nepoznat razlog");
  }
  return handle;
}

void* librarySymbol(void* library, const char* name) { return dlsym(library, name); }

// Exports use the upper-case name and the file the lower-case one: "Kam" loads libkam.so and looks
// for KAM_INIT.
Module::Module(const std::string& name) : name_(upperName(name)) {
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const std::string file = shipped(KNJIGE_MODULE_DIR, "lib" + lower + ".so");
  handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = dlerror();
    throw std::runtime_error("Modul " + name_ + " ne može da se učita (" + file + "): " + (why ? why : "nepoznat razlog"));
  }
}

Module::~Module() {
  if (handle_) dlclose(handle_);
}

void* Module::symbol(const std::string& exportName) const { return dlsym(handle_, exportName.c_str()); }

void Module::init(fw::ErrorClass* errors, fw::IniClass* settings) {
  auto f = function<void (*)(fw::ErrorClass*, fw::IniClass*)>(name_ + "_INIT");
  if (!f) throw std::runtime_error("Modul " + name_ + " nema ulaz " + name_ + "_INIT.");
  f(errors, settings);
}

void Module::kill() {
  // Unlike _INIT, a missing _KILL is silently accepted.
  if (auto f = function<void (*)()>(name_ + "_KILL")) f();
}

const dormat::Procedures& Module::procedures(const std::string& owner) const {
  // `owner` is used as given, without upper-casing.
  const std::string name = (owner.empty() ? name_ : owner) + "_PROCEDURES";
  auto table = function<const dormat::Procedures* (*)()>(name);
  if (!table) throw std::runtime_error("Modul " + name_ + " nema tabelu procedura " + name + ".");
  return *table();
}

bool Module::call(const std::string& exportName) const {
  auto f = function<void (*)()>(exportName);
  if (!f) return false;
  f();
  return true;
}

}  // namespace host

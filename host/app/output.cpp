// The check of a command's standard output, and texts from the books as listings print them.
#include "host/app/output.h"

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "framework/core/errors.h"
#include "framework/core/text.h"

namespace host {

bool outputWritten(std::ostream& out) {
  errno = 0;
  out.flush();
  int error = errno;
  bool ok = !out.fail();
  if (&out == &std::cout) {
    // Standard output is written through the C library's buffer.
    errno = 0;
    if (std::fflush(stdout) != 0) {
      ok = false;
      error = errno;
    }
    if (std::ferror(stdout)) ok = false;
  }
  if (ok) return true;
  std::cerr << "Standardni izlaz ne može da se upiše: " << fw::systemReason(error)
            << ". Ispis je nepotpun ili ga nema.\n";
  std::cerr.flush();
  return false;
}

int checkedOutput(std::ostream& out, int rc) { return outputWritten(out) ? rc : 1; }

std::string shown(const std::string& text) { return fw::printable(text); }

}  // namespace host

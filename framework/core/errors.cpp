/*
 * Words faults for the user and hands each message to a sink. throwMessage fills a numbered
 * template through messageText, while throwText and report bring their text ready; all of them end
 * in deliver, which counts the message and shows it. Despite the names nothing here throws a C++
 * exception, so control returns to the caller, who must stop the work itself. An object given no
 * sink writes to standard error through one shared sink. systemReason stands apart and words an
 * errno value.
 */
#include "framework/core/errors.h"

#include "framework/core/text.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace fw {
namespace {

const char* rawText(int number) {
  switch (number) {
    case msg::NotAvailable: return "Procedura „%1“ još nije dostupna.";
    case msg::DuplicateKey: return "%1 (%2) već postoji.";
    case msg::WriteFailed: return "Upis nije uspeo (%1): %2";
    case msg::ReadFailed: return "Čitanje nije uspelo (%1): %2";
    case msg::DeleteFailed: return "Brisanje nije uspelo (%1): %2";
    case msg::OpenFailed: return "Podaci ne mogu da se otvore (%1): %2";
    case msg::NotFound: return "%1 (%2) ne postoji.";
    case msg::BadCharacter: return "%1: %2";
    case msg::StatementFailed: return "Obrada podataka nije uspela (%1): %2";
    case msg::RestrictedDelete: return "%1 ne može da se obriše: postoje povezani podaci (%2).";
    case msg::NoLayout: return "Program ne zna izgled ovih podataka (%1).";
    case msg::RestrictedChange: return "%1 ne može da dobije drugu šifru: postoje povezani podaci (%2).";
    // A null result lets messageText build a general text that still carries the number and both
    // arguments.
    default: return nullptr;
  }
}

}  // namespace

std::string messageText(int number, std::string_view arg1, std::string_view arg2) {
  const char* known = rawText(number);
  std::string raw = known ? known : "Greška broj " + std::to_string(number) + ": %1 %2";
  std::string out;
  // One pass over the template only: inserted arguments are not scanned again, so a %2 inside arg1
  // appears as written. Any other percent sign is copied unchanged.
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '%' && i + 1 < raw.size() && (raw[i + 1] == '1' || raw[i + 1] == '2')) {
      out += raw[i + 1] == '1' ? arg1 : arg2;
      ++i;
    } else {
      out += raw[i];
    }
  }
  return out;
}

std::string systemReason(int error) {
  // 0 would be worded as success in a text that explains a failure.
  if (error == 0) error = EIO;
  const char* said = nullptr;
  switch (error) {
    case ENOSPC: said = "na disku nema mesta"; break;
    case EDQUOT: said = "prekoračena je kvota prostora na disku"; break;
    case EACCES:
    case EPERM: said = "nema prava pristupa"; break;
    case ENOENT: said = "datoteka ili fascikla ne postoji"; break;
    case EROFS: said = "disk je samo za čitanje"; break;
    case EBUSY:
    case ETXTBSY: said = "datoteka ili uređaj je zauzet"; break;
    case EIO: said = "greška pri čitanju ili upisu na disk"; break;
    case ENOTDIR: said = "deo putanje nije fascikla"; break;
    case EISDIR: said = "to je fascikla"; break;
    case ENAMETOOLONG: said = "ime je predugačko"; break;
    case EMFILE:
    case ENFILE: said = "otvoreno je previše datoteka"; break;
    default: said = "greška sistema"; break;
  }
  // The system's own wording follows in parentheses, which keeps the exact cause visible where
  // several codes share one phrase or fall to the default.
  return std::string(said) + " (" + std::system_category().message(error) + ")";
}

void StderrSink::show(const Message& m) {
  // A message may quote a text of the books: its control characters are shown, not sent to the terminal.
  std::fprintf(stderr, "%s%s%s\n", m.procedure.c_str(), m.procedure.empty() ? "" : ": ", printable(m.text, true).c_str());
}

namespace {
// Built on first use, so an ErrorClass constructed during static initialization already finds it
// ready.
StderrSink& defaultSink() {
  static StderrSink sink;
  return sink;
}
}  // namespace

ErrorClass::ErrorClass() : sink_(&defaultSink()) {}
// A null sink means the default one. The sink is held by pointer and must outlive this object.
ErrorClass::ErrorClass(MessageSink* sink) : sink_(sink ? sink : &defaultSink()) {}

void ErrorClass::throwMessage(int number, std::string_view arg1, std::string_view arg2) {
  deliver(Message{number, MsgLevel::Error, procedure_, messageText(number, arg1, arg2)});
}

void ErrorClass::throwText(int number, std::string_view text) {
  deliver(Message{number, MsgLevel::Error, procedure_, std::string(text)});
}

// Carries the number 0, as the text belongs to no numbered message.
void ErrorClass::report(std::string_view text, MsgLevel level) {
  deliver(Message{0, level, procedure_, std::string(text)});
}

void ErrorClass::deliver(Message m) {
  // Counts each message whatever its level, and before the sink runs, so the count already
  // includes the message being shown.
  ++count_;
  (sink_ ? sink_ : &defaultSink())->show(m);
}

}  // namespace fw

// ERRORCLASS: the object through which procedures and file managers report to the user.
//
// Every message carries the name of the procedure that reports it. Messages go to a sink: the
// desktop front end shows them in message boxes, the console host prints them, tests capture them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace fw {

enum class MsgLevel { Info, Warning, Error };

struct Message {
  int number = 0;  // framework message number, 0 for a free message
  MsgLevel level = MsgLevel::Error;
  std::string procedure;
  std::string text;
};

// Numbered framework messages. Records are named as the user knows them (a table's description,
// "kamatna stopa"; capitalised where it opens the sentence), never by table, key or field names.
namespace msg {
inline constexpr int NotAvailable = 30;     // %1 = procedure name
inline constexpr int DuplicateKey = 40;     // %1 = the record, %2 = its key's values
inline constexpr int WriteFailed = 41;      // %1 = the record, %2 = reason
inline constexpr int ReadFailed = 42;       // %1 = the record, %2 = reason
inline constexpr int DeleteFailed = 43;     // %1 = the record, %2 = reason
inline constexpr int OpenFailed = 44;       // %1 = the record, %2 = reason
inline constexpr int NotFound = 45;         // %1 = the record, %2 = its key's values
inline constexpr int BadCharacter = 46;     // %1 = the record, %2 = the character and its text
inline constexpr int StatementFailed = 47;  // %1 = the record, %2 = reason
inline constexpr int RestrictedDelete = 50; // %1 = the record with its values, %2 = the related records
inline constexpr int NoLayout = 51;         // %1 = the record
inline constexpr int RestrictedChange = 52; // %1 = the record with its values, %2 = the related records
}  // namespace msg

// The text of a framework message with %1 and %2 filled in.
std::string messageText(int number, std::string_view arg1 = {}, std::string_view arg2 = {});

// Why the system refused a step (an errno value), as a message says it: the common reasons in
// Serbian with the system's own words in parentheses ("na disku nema mesta (No space left on
// device)"), any other as "greška sistema (...)". 0 reads as EIO.
std::string systemReason(int error);

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void show(const Message& m) = 0;
};

// Prints messages to standard error: the sink of console programs and the fallback of all.
class StderrSink : public MessageSink {
 public:
  void show(const Message& m) override;
};

// Keeps every message, for tests and for batch commands that report at the end.
class CaptureSink : public MessageSink {
 public:
  void show(const Message& m) override { messages.push_back(m); }
  std::vector<Message> messages;
  bool empty() const { return messages.empty(); }
  void clear() { messages.clear(); }
  std::string lastText() const { return messages.empty() ? std::string() : messages.back().text; }
};

class ErrorClass {
 public:
  ErrorClass();
  explicit ErrorClass(MessageSink* sink);

  void setProcedureName(std::string_view name) { procedure_ = name; }
  const std::string& procedureName() const { return procedure_; }
  void setSink(MessageSink* sink) { sink_ = sink; }
  MessageSink* sink() const { return sink_; }

  // Reports framework message `number` with its arguments.
  void throwMessage(int number, std::string_view arg1 = {}, std::string_view arg2 = {});
  // Reports framework message `number` in words of the caller's own (a table's sentence for it).
  void throwText(int number, std::string_view text);
  // Reports a free (Serbian) message.
  void report(std::string_view text, MsgLevel level = MsgLevel::Error);

  int count() const { return count_; }  // messages reported through this object
 private:
  void deliver(Message m);
  std::string procedure_;
  MessageSink* sink_;
  int count_ = 0;
};

// A procedure without a window of its own names itself in what it reports while this lives; no
// procedure is named after it.
class NamedProcedure {
 public:
  NamedProcedure(ErrorClass& errors, std::string_view name) : errors_(errors) { errors_.setProcedureName(name); }
  ~NamedProcedure() { errors_.setProcedureName(""); }
  NamedProcedure(const NamedProcedure&) = delete;
  NamedProcedure& operator=(const NamedProcedure&) = delete;

 private:
  ErrorClass& errors_;
};

}  // namespace fw

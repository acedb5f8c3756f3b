// The command line of knjige: every command and its options declared once, one reader for all of
// them, and the help that `knjige --help` and `knjige COMMAND --help` print.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace host {

// A whole number a value must be: what it is, as messages name it ("broj serije"), and its range.
struct NumberSpec {
  std::string what;
  std::int64_t low = 1, high = 99999;
  std::string item = "Broj";  // what one operand names, for "Obračun 1 je naveden dva puta."
};

struct OptionSpec {
  std::string name;   // "--series"
  std::string value;  // what the value is ("BROJ"); empty for an option without a value
  std::string help;
  std::optional<NumberSpec> number = {};  // the value is this whole number
  bool path = false;                 // the value names a file: it may not be empty
  std::size_t count = 1;             // how many values follow the option ("--replace-period OD DO": 2)
};

struct CommandSpec {
  std::string name;      // "compute"; empty for the program without a command (the main window)
  std::string operands;  // what follows the command besides options ("BROJ..."); empty: none
  std::string summary;
  std::vector<OptionSpec> options;
  std::optional<NumberSpec> operandNumber = {};  // each operand is this whole number, each given once
};

// Every command of the program, the main window first.
const std::vector<CommandSpec>& commands();
const CommandSpec* findCommand(const std::string& name);
// The help of the whole program and of one command.
std::string usage();
std::string usage(const CommandSpec& command);

class Arguments {
 public:
  // Reads the arguments of a command: options it declares, each at most once, with a value where
  // it takes one (a number where the option takes one, a name that is not empty where it takes a
  // file), and operands (numbers, each once, where the command takes numbers). Nothing, with a
  // Serbian message in `error`, otherwise.
  static std::optional<Arguments> parse(const CommandSpec& command, const std::vector<std::string>& args,
                                        std::string& error);
  bool has(const std::string& option) const { return values_.count(option) > 0; }
  std::optional<std::string> value(const std::string& option) const;
  // The values of an option that takes more than one, in order; empty when it is not given.
  std::vector<std::string> values(const std::string& option) const;
  // The value of an option that takes a number, read.
  std::optional<std::int64_t> number(const std::string& option) const;
  const std::vector<std::string>& operands() const { return operands_; }
  const std::vector<std::int64_t>& numbers() const { return numbers_; }  // the operands, read as numbers
  bool help() const { return help_; }

 private:
  std::map<std::string, std::string> values_;
  std::map<std::string, std::vector<std::string>> lists_;
  std::map<std::string, std::int64_t> numberValues_;
  std::vector<std::string> operands_;
  std::vector<std::int64_t> numbers_;
  bool help_ = false;
};

// A whole number written as plain digits (an optional leading '+' aside), from `first` to `last`;
// nothing for anything else.
std::optional<std::int64_t> wholeNumber(const std::string& text, std::int64_t first, std::int64_t last);

}  // namespace host

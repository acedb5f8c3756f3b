// Function calls in the text of a statement, renamed for a database that spells them otherwise.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace fw {

struct CallRewrite {
  std::string_view name;         // the function as the statement calls it ("ISNULL"), any case
  std::string_view replacement;  // its name in the other database, or the whole call's text
  bool wholeCall = false;        // true: "NAME()" without arguments becomes `replacement`
};

// The statement with each call "NAME(" renamed (or "NAME()" replaced) outside literals, quoted
// names and comments; everything else stays as written.
std::string rewriteCalls(std::string_view sql, std::initializer_list<CallRewrite> rewrites);

}  // namespace fw

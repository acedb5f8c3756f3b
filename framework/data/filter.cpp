// The filter language: a tokenizer and a recursive-descent parser build a tree once; the tree is
// then evaluated on records or written out as a SQL condition whose literals are all parameters.
#include "framework/data/filter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>
#include <utility>

#include "framework/core/daynum.h"
#include "framework/core/text.h"

namespace fw {

struct Filter::Node {
  enum class Kind { Or, And, Not, Compare, Contains, Begins, Field, Literal, Upper };
  enum class Op { Eq, Ne, Lt, Gt, Le, Ge };

  Kind kind = Kind::Literal;
  Op op = Op::Eq;                            // Compare
  std::vector<std::unique_ptr<Node>> kids;   // operands of Compare, Contains, Begins, Upper; conditions
  Value value;                               // Literal: whole number, real or text
  FilterField field;                         // Field
  std::vector<int> fieldIds;                 // the root only: ids of the fields named, each once

  // Whether the operand is a text: text fields, text literals and UPPER(x) are; numbers and dates not.
  bool isTextOperand() const {
    return kind == Kind::Upper || (kind == Kind::Field && field.type == ColumnType::Text) ||
           (kind == Kind::Literal && isText(value));
  }
};

namespace {

using Node = Filter::Node;
using NodePtr = std::unique_ptr<Node>;

// Deeper nesting than this is refused, so neither parsing, evaluation, the SQL writer nor the
// tree's destruction can exhaust the stack: far more than anyone writes by hand (the query form
// nests two or three levels), far less than the stack of any thread holds.
constexpr int kMaxDepth = 1000;
// Conditions within conditions (AND in OR in NOT ...) deeper than this are refused: the SQL
// they become, with the expressions of its deepest comparison, would be deeper than SQLite's
// parser takes (about 90 parentheses).
constexpr int kMaxConditionDepth = 40;

int conditionDepth(const Filter::Node& n) {
  using K = Filter::Node::Kind;
  if (n.kind != K::Or && n.kind != K::And && n.kind != K::Not) return 0;
  int deepest = 0;
  for (const auto& k : n.kids) deepest = std::max(deepest, conditionDepth(*k));
  return deepest + 1;
}

std::string trimBlanksRight(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;  // the blanks SQL RTRIM removes
  return std::string(s.substr(0, n));
}

// ---------------------------------------------------------------------------------------------
// Tokens

struct Token {
  enum class Kind { End, Word, Field, Number, Text, LParen, RParen, Comma, Op };
  Kind kind = Kind::End;
  std::size_t begin = 0, end = 0;  // byte offsets in the text
  std::string word;                // Word: upper-cased; Field: "PRE:NAME" upper-cased
  std::string prefix, name;        // Field, upper-cased
  Value value;                     // Number, Text
  Node::Op op = Node::Op::Eq;      // Op
};

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isWordChar(char c) { return isLetter(c) || isDigit(c) || c == '_'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string asciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

class Parser {
 public:
  Parser(std::string_view text, const FilterResolver& resolve) : text_(text), resolve_(resolve) { tokenize(); }

  NodePtr parseAll() {
    NodePtr n = expr();
    if (peek().kind != Token::Kind::End) fail("Višak teksta " + named(peek()) + " u filteru.", peek().begin);
    return n;
  }

  std::vector<int> fields;  // ids of the named fields, each once, in order of appearance

 private:
  // -- errors ---------------------------------------------------------------------------------
  [[noreturn]] void fail(const std::string& message, std::size_t byteOffset) const {
    throw FilterError(message, charCount(text_.substr(0, byteOffset)) + 1);
  }
  std::string spelling(const Token& t) const {
    if (t.kind == Token::Kind::Field || t.kind == Token::Kind::Word) return t.word;
    std::string s(text_.substr(t.begin, t.end - t.begin));
    if (charCount(s) > 30) s = firstChars(s, 30) + "…";
    return s;
  }
  std::string named(const Token& t) const { return "„" + spelling(t) + "“"; }

  // -- tokenizer ------------------------------------------------------------------------------
  void tokenize() {
    std::size_t i = 0;
    const std::size_t n = text_.size();
    while (true) {
      while (i < n && isSpace(text_[i])) ++i;
      Token t;
      t.begin = i;
      if (i >= n) {
        t.kind = Token::Kind::End;
        t.end = n;
        tokens_.push_back(std::move(t));
        return;
      }
      const char c = text_[i];
      if (isLetter(c) || c == '_') {
        i = readWord(t, i);
      } else if (isDigit(c) || (c == '-' && i + 1 < n && isDigit(text_[i + 1]))) {
        i = readNumber(t, i);
      } else if (c == '\'') {
        i = readText(t, i);
      } else if (c == '(' || c == ')' || c == ',') {
        t.kind = c == '(' ? Token::Kind::LParen : c == ')' ? Token::Kind::RParen : Token::Kind::Comma;
        ++i;
      } else if (c == '=' || c == '<' || c == '>') {
        t.kind = Token::Kind::Op;
        const char d = i + 1 < n ? text_[i + 1] : '\0';
        if (c == '<' && d == '>') t.op = Node::Op::Ne, i += 2;
        else if (c == '<' && d == '=') t.op = Node::Op::Le, i += 2;
        else if (c == '>' && d == '=') t.op = Node::Op::Ge, i += 2;
        else t.op = c == '=' ? Node::Op::Eq : c == '<' ? Node::Op::Lt : Node::Op::Gt, ++i;
      } else {
        // One whole character, so the message shows č rather than half of it.
        std::size_t j = i + 1;
        while (j < n && (static_cast<unsigned char>(text_[j]) & 0xC0) == 0x80) ++j;
        fail("Neočekivan znak „" + std::string(text_.substr(i, j - i)) + "“ u filteru.", i);
      }
      t.end = i;
      tokens_.push_back(std::move(t));
    }
  }

  // A word, or a field named with its table's prefix (KAMSTO:DATUM), from i; where it ends.
  std::size_t readWord(Token& t, std::size_t i) {
    const std::size_t n = text_.size();
    std::size_t j = i;
    while (j < n && isWordChar(text_[j])) ++j;
    std::string first = asciiUpper(text_.substr(i, j - i));
    if (j < n && text_[j] == ':') {
      std::size_t k = j + 1;
      while (k < n && isWordChar(text_[k])) ++k;
      if (k == j + 1) fail("Neočekivan znak „:“ u filteru.", j);
      t.kind = Token::Kind::Field;
      t.prefix = first;
      t.name = asciiUpper(text_.substr(j + 1, k - j - 1));
      t.word = t.prefix + ":" + t.name;
      return k;
    }
    t.kind = Token::Kind::Word;
    t.word = first;
    return j;
  }

  // A whole number or one with decimals after a point, from i; where it ends.
  std::size_t readNumber(Token& t, std::size_t i) {
    const std::size_t n = text_.size();
    std::size_t j = i + 1;
    while (j < n && isDigit(text_[j])) ++j;
    bool real = false;
    if (j + 1 < n && text_[j] == '.' && isDigit(text_[j + 1])) {
      real = true;
      j += 2;
      while (j < n && isDigit(text_[j])) ++j;
    }
    t.kind = Token::Kind::Number;
    std::optional<Value> v = numberValue(text_.substr(i, j - i), real);
    if (!v) {
      t.end = j;
      fail("Broj " + named(t) + " u filteru je izvan opsega brojeva koje program zna.", i);
    }
    t.value = std::move(*v);
    return j;
  }

  // A text in single quotes, a quote in it doubled, from i; where it ends.
  std::size_t readText(Token& t, std::size_t i) {
    const std::size_t n = text_.size();
    std::string s;
    std::size_t j = i + 1;
    while (true) {
      if (j >= n) {
        t.end = n;
        fail("Nezatvoren tekst " + named(t) + " u filteru.", i);
      }
      if (text_[j] == '\'') {
        if (j + 1 < n && text_[j + 1] == '\'') {
          s.push_back('\'');
          j += 2;
          continue;
        }
        ++j;
        break;
      }
      s.push_back(text_[j++]);
    }
    t.end = j;
    // Stored texts hold neither control characters nor broken UTF-8, and a database would
    // read a NUL as the end of the text: such a literal is refused rather than half read.
    if (const auto control = firstControlCharacter(s))
      fail("Tekst u filteru sadrži " + control->message() + ".", i);
    try {
      (void)toCp1250(s);
    } catch (const Cp1250Error& e) {
      if (e.invalidUtf8) fail("Tekst u filteru nije ispravan UTF-8 tekst (na mestu " + std::to_string(e.position) + ").", i);
    }
    t.kind = Token::Kind::Text;
    t.value = std::move(s);
    return j;
  }

  // A whole number, or a real (also a whole number beyond 64 bits); nothing for a number beyond
  // what a real holds, or one so small that it would be read as 0.
  static std::optional<Value> numberValue(std::string_view s, bool real) {
    if (!real) {
      std::int64_t v = 0;
      auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
      if (ec == std::errc() && p == s.data() + s.size()) return Value{v};
    }
    double d = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(d)) return std::nullopt;
    if (d == 0 && s.find_first_of("123456789") != std::string_view::npos) return std::nullopt;
    return Value{d};
  }

  // -- grammar --------------------------------------------------------------------------------
  const Token& peek(std::size_t ahead = 0) const {
    return tokens_[std::min(pos_ + ahead, tokens_.size() - 1)];
  }
  const Token& take() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }
  bool isWord(const Token& t, std::string_view w) const { return t.kind == Token::Kind::Word && t.word == w; }

  struct DepthGuard {
    Parser& p;
    explicit DepthGuard(Parser& parser) : p(parser) {
      if (++p.depth_ > kMaxDepth) p.fail("Filter je previše složen (previše ugnežđenih zagrada ili NOT).", p.peek().begin);
    }
    ~DepthGuard() { --p.depth_; }
  };

  // The operand or condition that should start at the current token is missing.
  [[noreturn]] void missing() const {
    const Token& t = peek();
    if (pos_ == 0) fail("Neočekivano " + named(t) + " u filteru.", t.begin);
    const std::string after = named(tokens_[pos_ - 1]);
    if (t.kind == Token::Kind::End) fail("Nedostaje operand posle " + after + " na kraju filtera.", t.begin);
    fail("Nedostaje operand između " + after + " i " + named(t) + " u filteru.", t.begin);
  }

  // Takes the ')' of the '(' at `open`.
  void close(const Token& open) {
    const Token& t = peek();
    if (t.kind == Token::Kind::RParen) {
      take();
      return;
    }
    if (t.kind == Token::Kind::End) fail("Nezatvorena zagrada „(“ u filteru.", open.begin);
    fail("Očekivano „)“ umesto " + named(t) + " u filteru.", t.begin);
  }
  void comma(const Token& open) {
    const Token& t = peek();
    if (t.kind == Token::Kind::Comma) {
      take();
      return;
    }
    if (t.kind == Token::Kind::End) fail("Nezatvorena zagrada „(“ u filteru.", open.begin);
    fail("Očekivano „,“ umesto " + named(t) + " u filteru.", t.begin);
  }

  static NodePtr make(Node::Kind kind) {
    auto n = std::make_unique<Node>();
    n->kind = kind;
    return n;
  }

  NodePtr expr() {
    NodePtr first = term();
    if (!isWord(peek(), "OR")) return first;
    NodePtr n = make(Node::Kind::Or);
    n->kids.push_back(std::move(first));
    while (isWord(peek(), "OR")) {
      take();
      n->kids.push_back(term());
    }
    return n;
  }

  NodePtr term() {
    NodePtr first = factor();
    if (!isWord(peek(), "AND")) return first;
    NodePtr n = make(Node::Kind::And);
    n->kids.push_back(std::move(first));
    while (isWord(peek(), "AND")) {
      take();
      n->kids.push_back(factor());
    }
    return n;
  }

  NodePtr factor() {
    DepthGuard guard(*this);
    const Token& t = peek();
    if (isWord(t, "NOT")) {
      take();
      NodePtr inner = factor();
      if (inner->kind == Node::Kind::Not) return std::move(inner->kids[0]);  // NOT NOT x is x, also in SQL
      NodePtr n = make(Node::Kind::Not);
      n->kids.push_back(std::move(inner));
      return n;
    }
    if (t.kind == Token::Kind::LParen) {
      const Token& open = take();
      NodePtr n = expr();
      close(open);
      return n;
    }
    if ((isWord(t, "CONTAINS") || isWord(t, "BEGINS")) && peek(1).kind == Token::Kind::LParen) {
      NodePtr n = make(t.word == "CONTAINS" ? Node::Kind::Contains : Node::Kind::Begins);
      take();
      const Token& open = take();
      n->kids.push_back(operand());
      comma(open);
      n->kids.push_back(operand());
      close(open);
      return n;
    }
    NodePtr left = operand();
    const Token& o = peek();
    if (o.kind != Token::Kind::Op) {
      if (o.kind == Token::Kind::End) fail("Očekivan operator poređenja na kraju filtera.", o.begin);
      fail("Očekivan operator poređenja umesto " + named(o) + " u filteru.", o.begin);
    }
    take();
    NodePtr n = make(Node::Kind::Compare);
    n->op = o.op;
    n->kids.push_back(std::move(left));
    n->kids.push_back(operand());
    return n;
  }

  NodePtr operand() {
    DepthGuard guard(*this);
    const Token& t = peek();
    switch (t.kind) {
      case Token::Kind::Field: {
        std::optional<FilterField> f = resolve_ ? resolve_(t.prefix, t.name) : std::nullopt;
        if (!f) fail("Nepoznato polje " + named(t) + " u filteru.", t.begin);
        take();
        NodePtr n = make(Node::Kind::Field);
        n->field = *f;
        bool seen = false;
        for (int id : fields) seen = seen || id == f->id;
        if (!seen) fields.push_back(f->id);
        return n;
      }
      case Token::Kind::Number:
      case Token::Kind::Text: {
        NodePtr n = make(Node::Kind::Literal);
        n->value = take().value;
        return n;
      }
      case Token::Kind::Word:
        if (peek(1).kind == Token::Kind::LParen) {
          if (t.word == "DATE") return date();
          if (t.word == "UPPER") return upperOf();
          if (t.word == "CONTAINS" || t.word == "BEGINS") fail("Neočekivano " + named(t) + " u filteru.", t.begin);
          fail("Nepoznata funkcija " + named(t) + " u filteru.", t.begin);
        }
        if (t.word == "AND" || t.word == "OR" || t.word == "NOT") missing();
        fail("Nepoznato polje " + named(t) + " u filteru.", t.begin);
      default:
        missing();
    }
  }

  NodePtr upperOf() {
    take();
    const Token& open = take();
    NodePtr inner = operand();
    close(open);
    // UPPER of a literal is a literal: its value is known now and goes to SQL as a parameter.
    NodePtr n = make(inner->kind == Node::Kind::Literal ? Node::Kind::Literal : Node::Kind::Upper);
    if (inner->kind == Node::Kind::Literal) n->value = upper(toText(inner->value));
    else n->kids.push_back(std::move(inner));
    return n;
  }

  NodePtr date() {
    const Token& name = take();
    const Token& open = take();
    std::int64_t part[3] = {0, 0, 0};  // month, day, year
    for (int i = 0; i < 3; ++i) {
      if (i > 0) comma(open);
      const Token& t = peek();
      if (t.kind == Token::Kind::End) fail("Nezatvorena zagrada „(“ u filteru.", open.begin);
      if (t.kind != Token::Kind::Number || !isInt(t.value))
        fail("Očekivan ceo broj umesto " + named(t) + " u filteru.", t.begin);
      part[i] = std::get<std::int64_t>(take().value);
    }
    close(open);
    const auto [m, d, y] = part;
    const bool inRange = m >= 1 && m <= 12 && d >= 1 && d <= 31 && y >= 1 && y <= 9999;
    const DayNumber day = inRange ? dayFromDate(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)) : 0;
    if (day == 0) {
      const std::size_t end = tokens_[pos_ - 1].end;
      fail("Nemoguć datum „" + std::string(text_.substr(name.begin, end - name.begin)) + "“ u filteru.", name.begin);
    }
    NodePtr n = make(Node::Kind::Literal);
    n->value = static_cast<std::int64_t>(day);
    return n;
  }

  std::string_view text_;
  const FilterResolver& resolve_;
  std::vector<Token> tokens_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Evaluation

// A field's value in the form of its column type; an empty value is 0 or empty text.
Value asColumnType(Value v, ColumnType type) {
  if (type == ColumnType::Text) {
    if (isText(v)) return v;
    return isNull(v) ? std::string() : toText(v);
  }
  if (isNull(v)) return type == ColumnType::Integer ? Value{std::int64_t{0}} : Value{0.0};
  if (isText(v)) {
    if (auto n = numberInText(std::get<std::string>(v))) return *n;
    return type == ColumnType::Integer ? Value{std::int64_t{0}} : Value{0.0};
  }
  return v;
}

Value evalOperand(const Node& n, const FilterValues& values) {
  switch (n.kind) {
    case Node::Kind::Field: return asColumnType(values(n.field.id), n.field.type);
    case Node::Kind::Upper: return upper(toText(evalOperand(*n.kids[0], values)));
    default: return n.value;
  }
}

template <class T>
int threeWay(const T& a, const T& b) { return a < b ? -1 : b < a ? 1 : 0; }

int compareNumbers(const Value& a, const Value& b) {
  if (isInt(a) && isInt(b)) return threeWay(std::get<std::int64_t>(a), std::get<std::int64_t>(b));
  return threeWay(toReal(a), toReal(b));
}

// Numbers numerically, texts by their bytes without trailing blanks; a text beside a number is read
// as a number when it holds one, else the number is written out and both are compared as texts.
int compareValues(const Value& a, const Value& b) {
  const bool ta = isText(a), tb = isText(b);
  if (!ta && !tb) return compareNumbers(a, b);
  if (ta && tb) return threeWay(trimBlanksRight(std::get<std::string>(a)), trimBlanksRight(std::get<std::string>(b)));
  const std::string& text = std::get<std::string>(ta ? a : b);
  if (std::optional<Value> num = numberInText(text)) return ta ? compareNumbers(*num, b) : compareNumbers(a, *num);
  const std::string t = trimBlanksRight(text);
  return ta ? threeWay(t, toText(b)) : threeWay(toText(a), t);
}

bool holds(Node::Op op, int c) {
  switch (op) {
    case Node::Op::Eq: return c == 0;
    case Node::Op::Ne: return c != 0;
    case Node::Op::Lt: return c < 0;
    case Node::Op::Gt: return c > 0;
    case Node::Op::Le: return c <= 0;
    case Node::Op::Ge: return c >= 0;
  }
  return false;
}

bool evalCondition(const Node& n, const FilterValues& values) {
  switch (n.kind) {
    case Node::Kind::Or:
      for (const auto& k : n.kids)
        if (evalCondition(*k, values)) return true;
      return false;
    case Node::Kind::And:
      for (const auto& k : n.kids)
        if (!evalCondition(*k, values)) return false;
      return true;
    case Node::Kind::Not: return !evalCondition(*n.kids[0], values);
    case Node::Kind::Compare:
      return holds(n.op, compareValues(evalOperand(*n.kids[0], values), evalOperand(*n.kids[1], values)));
    case Node::Kind::Contains:
    case Node::Kind::Begins: {
      const std::string a = upper(toText(evalOperand(*n.kids[0], values)));
      const std::string b = upper(toText(evalOperand(*n.kids[1], values)));
      return n.kind == Node::Kind::Contains ? a.find(b) != std::string::npos : a.starts_with(b);
    }
    default: return false;  // operands are never conditions: the parser does not produce that
  }
}

// ---------------------------------------------------------------------------------------------
// SQL

const char* opSql(Node::Op op) {
  switch (op) {
    case Node::Op::Eq: return " = ";
    case Node::Op::Ne: return " <> ";
    case Node::Op::Lt: return " < ";
    case Node::Op::Gt: return " > ";
    case Node::Op::Le: return " <= ";
    case Node::Op::Ge: return " >= ";
  }
  return " = ";
}

// A LIKE pattern piece that matches the text literally with ESCAPE '!' ('[' too, for the
// databases that read it as a character class).
std::string escapeLike(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '!' || c == '%' || c == '_' || c == '[') out.push_back('!');
    out.push_back(c);
  }
  return out;
}

class SqlWriter {
 public:
  explicit SqlWriter(const Dialect& d) : d_(d) {}
  std::vector<Value> params;

  std::string condition(const Node& n) {
    switch (n.kind) {
      case Node::Kind::Or:
      case Node::Kind::And: {
        std::string s;
        for (const auto& k : n.kids) {
          if (!s.empty()) s += n.kind == Node::Kind::Or ? " OR " : " AND ";
          s += nested(*k);
        }
        return s;
      }
      case Node::Kind::Not: return "NOT (" + condition(*n.kids[0]) + ")";
      case Node::Kind::Compare: return compare(*n.kids[0], n.op, *n.kids[1]);
      case Node::Kind::Contains:
      case Node::Kind::Begins: return like(*n.kids[0], *n.kids[1], n.kind == Node::Kind::Contains);
      default: return "1 = 0";
    }
  }

 private:
  std::string nested(const Node& n) {
    const bool group = n.kind == Node::Kind::Or || n.kind == Node::Kind::And;
    return group ? "(" + condition(n) + ")" : condition(n);
  }

  std::string param(const Value& v) {
    params.push_back(v);
    return "?";
  }
  std::string param(std::string text) {
    params.emplace_back(std::in_place_type<std::string>, std::move(text));
    return "?";
  }

  // SQL of a field or UPPER(...) operand; these carry no parameters.
  std::string expr(const Node& n) {
    if (n.kind == Node::Kind::Field) return n.field.sql;
    return d_.upperExpr(textOf(*n.kids[0]));
  }

  // The operand as a text, written as evaluation writes a number (toText): a whole real without
  // its ".0" ("-3", not "-3.0"), as the databases would write it.
  std::string textOf(const Node& n) {
    if (n.isTextOperand()) return expr(n);
    const std::string x = expr(n);
    if (n.kind == Node::Kind::Field && n.field.type == ColumnType::Real)
      return "CASE WHEN ABS(" + x + ") < 1e18 AND " + x + " = CAST(" + x + " AS BIGINT) THEN CAST(CAST(" + x +
             " AS BIGINT) AS VARCHAR(40)) ELSE CAST(" + x + " AS VARCHAR(40)) END";
    return "CAST(" + x + " AS VARCHAR(40))";
  }

  enum class Mode { Number, Text };

  // One side of a comparison made in `mode`.
  std::string side(const Node& n, Mode mode) {
    if (n.kind == Node::Kind::Literal) {
      if (mode == Mode::Text) return param(isText(n.value) ? trimBlanksRight(std::get<std::string>(n.value)) : toText(n.value));
      if (isText(n.value)) return param(*numberInText(std::get<std::string>(n.value)));
      return param(n.value);
    }
    const bool text = n.isTextOperand();
    if (mode == Mode::Text) return text ? "RTRIM(" + expr(n) + ")" : textOf(n);
    return text ? numericText(expr(n)).second : expr(n);
  }

  std::string compare(const Node& a, Node::Op op, const Node& b) {
    const bool ta = a.isTextOperand(), tb = b.isTextOperand();
    if (ta == tb) {
      const Mode m = ta ? Mode::Text : Mode::Number;
      std::string l = side(a, m);
      return l + opSql(op) + side(b, m);
    }
    const Node& text = ta ? a : b;
    if (text.kind == Node::Kind::Literal) {
      // Known now whether the text holds a number.
      const Mode m = numberInText(std::get<std::string>(text.value)) ? Mode::Number : Mode::Text;
      std::string l = side(a, m);
      return l + opSql(op) + side(b, m);
    }
    // A text column beside a number: decided row by row, as evaluation decides it.
    const std::string test = numericText(expr(text)).first;
    std::string numeric = side(a, Mode::Number);
    numeric += opSql(op) + side(b, Mode::Number);
    std::string textual = side(a, Mode::Text);
    textual += opSql(op) + side(b, Mode::Text);
    return "((" + test + " AND " + numeric + ") OR (NOT " + test + " AND " + textual + "))";
  }

  // Upper-cased text of an operand for LIKE.
  std::string upperSide(const Node& n) {
    if (n.kind == Node::Kind::Literal) return param(upper(toText(n.value)));
    if (n.kind == Node::Kind::Upper) return expr(n);
    return d_.upperExpr(textOf(n));
  }

  std::string like(const Node& a, const Node& b, bool contains) {
    std::string s = upperSide(a) + " LIKE ";
    if (b.kind == Node::Kind::Literal) {
      s += param((contains ? "%" : "") + escapeLike(upper(toText(b.value))) + "%");
    } else {
      const std::string c = " " + d_.concatOp() + " ";
      const std::string ub = upperSide(b);
      const std::string escaped =
          "REPLACE(REPLACE(REPLACE(REPLACE(" + ub + ", '!', '!!'), '%', '!%'), '_', '!_'), '[', '![')";
      s += (contains ? "'%'" + c : std::string()) + escaped + c + "'%'";
    }
    return s + " ESCAPE '!'";
  }

  // For a text expression: the test that it holds a number as numberInText reads one (blanks
  // around, a sign in front, '.' or ',' as the decimal mark), and that number.
  std::pair<std::string, std::string> numericText(const std::string& x) const {
    const bool server = d_.name() == "sqlserver";
    const std::string t = server ? "LTRIM(RTRIM(" + x + "))" : "TRIM(" + x + ", ' ' || char(9) || char(10) || char(13))";
    const std::string like = server ? " LIKE " : " GLOB ";
    const std::string any = server ? "%" : "*";
    const std::string length = server ? "LEN(" : "LENGTH(";
    const std::string rest = server ? "SUBSTRING(" + t + ", 2, 4000)" : "SUBSTR(" + t + ", 2)";
    std::string test = "(" + t + like + "'" + any + "[0-9]" + any + "' AND " +                 // a digit,
                       t + " NOT" + like + "'" + any + "[^0-9.,+-]" + any + "' AND " +          // nothing else,
                       rest + " NOT" + like + "'" + any + "[+-]" + any + "' AND " +             // a sign only in front
                       length + t + ") - " + length + "REPLACE(REPLACE(" + t + ", '.', ''), ',', '')) <= 1)";  // one mark
    std::string number = server ? "TRY_CAST(REPLACE(" + t + ", ',', '.') AS FLOAT)" : "CAST(REPLACE(" + t + ", ',', '.') AS NUMERIC)";
    return {std::move(test), std::move(number)};
  }

  const Dialect& d_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------

Filter::Filter() = default;
Filter::~Filter() = default;
Filter::Filter(Filter&&) noexcept = default;
Filter& Filter::operator=(Filter&&) noexcept = default;
Filter::Filter(const Filter&) = default;
Filter& Filter::operator=(const Filter&) = default;

Filter Filter::parse(std::string_view text, const FilterResolver& resolve) {
  Filter f;
  if (trim(text).empty()) return f;
  Parser p(text, resolve);
  std::shared_ptr<Node> root = p.parseAll();
  if (conditionDepth(*root) > kMaxConditionDepth)
    throw FilterError("Filter ima previše uslova jedan u drugom (AND, OR i NOT više od " + std::to_string(kMaxConditionDepth) +
                          " puta jedan u drugom).",
                      1);
  root->fieldIds = std::move(p.fields);
  f.root_ = std::move(root);
  f.text_ = std::string(text);
  return f;
}

bool Filter::empty() const { return root_ == nullptr; }
const std::string& Filter::text() const { return text_; }

std::vector<int> Filter::fields() const {
  return root_ ? root_->fieldIds : std::vector<int>{};
}

bool Filter::matches(const FilterValues& values) const { return !root_ || evalCondition(*root_, values); }

SqlCondition Filter::toSql(const Dialect& dialect) const {
  SqlCondition c;
  if (!root_) return c;
  SqlWriter w(dialect);
  c.text = w.condition(*root_);
  c.params = std::move(w.params);
  return c;
}

}  // namespace fw

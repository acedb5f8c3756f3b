/*
 * Puts table declarations to work: moves values between record memory and SQL values, vets what a
 * row holds, words the messages about records, writes DDL and brings a database to the schema's
 * version. Records are raw memory addressed by each field's offset, so a record passed in must be
 * of the struct its table was built from. Reading tries the driver's typed columns first and falls
 * back to storedColumn() and storedValue(), which hold the rules and word the refusals.
 * Schema::prepare() compares versions, then creates or upgrades inside one transaction and marks
 * the database prepared last.
 */
#include "framework/data/schema.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "framework/core/errors.h"
#include "framework/core/picture.h"
#include "framework/core/text.h"
#include "framework/data/database.h"

namespace fw {

// Byte, Short, Long and Date share one integer column type, so the column does not tell them
// apart. Their limits are kept by low and high when a row is read.
ColumnType columnTypeOf(FieldType t) {
  switch (t) {
    case FieldType::Real: return ColumnType::Real;
    case FieldType::Text: return ColumnType::Text;
    default: return ColumnType::Integer;
  }
}

// Names are compared exactly, case included, and the position found is the index that keys and
// record access use.
int TableDef::fieldIndex(std::string_view fieldName) const {
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].name == fieldName) return static_cast<int>(i);
  return -1;
}

int TableDef::fieldOf(std::string_view fieldName) const {
  int i = fieldIndex(fieldName);
  if (i < 0) throw std::logic_error("tabela " + name + " nema polje " + std::string(fieldName));
  return i;
}

// The pointer leads into the fields vector, so it holds only as long as that vector is neither
// changed nor moved from.
const FieldDef* TableDef::field(std::string_view fieldName) const {
  int i = fieldIndex(fieldName);
  return i < 0 ? nullptr : &fields[static_cast<std::size_t>(i)];
}

const KeyDef* TableDef::findKey(std::string_view keyName) const {
  auto colon = keyName.find(':');
  // Only what follows the first colon is compared: "VKAM:PO_VK" and "PO_VK" both look for "PO_VK".
  if (colon != std::string_view::npos) keyName = keyName.substr(colon + 1);
  for (const auto& k : keys)
    if (k.name == keyName) return &k;
  return nullptr;
}

const KeyDef& TableDef::key(std::string_view keyName) const {
  if (const KeyDef* k = findKey(keyName)) return *k;
  throw std::logic_error("tabela " + name + " nema ključ " + std::string(keyName));
}

namespace {
template <class T>
T& member(void* record, const FieldDef& f) {
  // T must be the very type of the member at that offset. TableBuilder::field() derives f.type
  // from the member's type, and the switches on f.type below rely on that pairing.
  return *reinterpret_cast<T*>(static_cast<char*>(record) + f.offset);
}
template <class T>
const T& member(const void* record, const FieldDef& f) {
  return *reinterpret_cast<const T*>(static_cast<const char*>(record) + f.offset);
}
// A real loses its fraction toward zero, so 2.9 gives 2 and -2.9 gives -2. Other kinds are left to
// toInt().
std::int64_t wholeOf(const Value& v) {
  if (isReal(v)) return static_cast<std::int64_t>(std::trunc(std::get<double>(v)));
  return toInt(v);
}
}  // namespace

// Whole numbers of each width widen to 64 bits, so callers handle a single integer kind. The index
// is used unchecked and must come from fieldIndex() or a key, with -1 ruled out.
Value TableDef::get(int i, const void* record) const {
  const FieldDef& f = fields[static_cast<std::size_t>(i)];
  switch (f.type) {
    case FieldType::Byte: return static_cast<std::int64_t>(member<std::uint8_t>(record, f));
    case FieldType::Short: return static_cast<std::int64_t>(member<std::int16_t>(record, f));
    case FieldType::Long:
    case FieldType::Date: return static_cast<std::int64_t>(member<std::int32_t>(record, f));
    case FieldType::Real: return member<double>(record, f);
    case FieldType::Text: return member<std::string>(record, f);
  }
  return {};
}

void TableDef::set(int i, void* record, const Value& v) const {
  const FieldDef& f = fields[static_cast<std::size_t>(i)];
  // Whole-number fields take the low bits as a record field of that size does.
  switch (f.type) {
    // The field's low and high are not consulted on this path; only the member's width limits the
    // value. For example 300 put into a Byte field becomes 44, which is 300 - 256.
    case FieldType::Byte: member<std::uint8_t>(record, f) = static_cast<std::uint8_t>(wholeOf(v)); break;
    case FieldType::Short: member<std::int16_t>(record, f) = static_cast<std::int16_t>(wholeOf(v)); break;
    case FieldType::Long:
    case FieldType::Date: member<std::int32_t>(record, f) = static_cast<std::int32_t>(wholeOf(v)); break;
    case FieldType::Real: member<double>(record, f) = toReal(v); break;
    case FieldType::Text: {
      // Capacity counts characters, not bytes, so a text with multi-byte letters may take more
      // bytes than the capacity and still be kept whole. A longer one is cut to its first
      // characters.
      std::string s = toText(v);
      member<std::string>(record, f) =
          charCount(s) <= static_cast<std::size_t>(f.capacity) ? s : firstChars(s, static_cast<std::size_t>(f.capacity));
      break;
    }
  }
}

bool TableDef::read(int i, void* record, Statement& st, int column, std::string& why) const {
  const FieldDef& f = fields[static_cast<std::size_t>(i)];
  // The short way, without building a Value: each case returns once the member is written. A break
  // means the value is not plain for this field, and control drops to storedColumn() below, which
  // converts it or gives the reason.
  if (st.readsTyped()) {
    const ColumnKind k = st.kind(column);
    switch (f.type) {
      case FieldType::Text:
        if (k == ColumnKind::Text) {
          const std::string_view t = st.text(column);
          std::string& m = member<std::string>(record, f);
          // A text never has more characters than bytes, so one whose bytes fit needs no counting.
          // With capacity 40, a text of 38 bytes passes at once; one of 45 bytes is counted, and
          // is kept whole if it has 40 characters or fewer.
          if (t.size() <= static_cast<std::size_t>(f.capacity) || charCount(t) <= static_cast<std::size_t>(f.capacity))
            m.assign(t);
          else
            m = firstChars(t, static_cast<std::size_t>(f.capacity));
          return true;
        }
        // NULL in a text column is no fault: it reads as an empty text, and the member is cleared
        // so that nothing from an earlier row stays.
        if (k == ColumnKind::Null) {
          member<std::string>(record, f).clear();
          return true;
        }
        break;
      case FieldType::Real:
        if (k == ColumnKind::Real) {
          const double d = st.real(column);
          // NaN and infinity are not refused here but sent the long way, where storedValue() words
          // the reason.
          if (!std::isfinite(d)) break;
          member<double>(record, f) = d;
          return true;
        }
        if (k == ColumnKind::Integer) {
          member<double>(record, f) = static_cast<double>(st.integer(column));
          return true;
        }
        break;
      default:
        if (k == ColumnKind::Integer) {
          const std::int64_t n = st.integer(column);
          // The range is tested before the narrowing casts. TableBuilder::range() can only narrow
          // the member type's own limits, so a value that passes loses nothing in the cast.
          if (n < f.low || n > f.high) break;
          switch (f.type) {
            case FieldType::Byte: member<std::uint8_t>(record, f) = static_cast<std::uint8_t>(n); break;
            case FieldType::Short: member<std::int16_t>(record, f) = static_cast<std::int16_t>(n); break;
            default: member<std::int32_t>(record, f) = static_cast<std::int32_t>(n); break;
          }
          return true;
        }
        break;
    }
  }
  // Anything else (a number in a text column, a text where a number belongs ...) the way every
  // value goes.
  const std::optional<Value> v = storedColumn(f, st, column, why);
  // The member is overwritten on failure too; otherwise a record reused from row to row would keep
  // the previous row's value under the faulty one.
  if (!v) {
    set(i, record, Value{});
    return false;
  }
  set(i, record, *v);
  return true;
}

namespace {
// A value of a record as its field's picture shows it (a date as D5 when the field has none).
std::string shown(const TableDef& t, int field, const void* record) {
  const FieldDef& f = t.fields[static_cast<std::size_t>(field)];
  const Value v = t.get(field, record);
  std::string picture = f.picture;
  if (picture.empty() && f.type == FieldType::Date) picture = "D5";
  // A picture that is not valid does not stop the message: the value is shown as plain text
  // instead.
  if (picture.empty() || !isValidPicture(picture)) return trimRight(toText(v));
  return trim(format(v, picture));
}

std::string capitalised(const std::string& s) {
  if (s.empty()) return s;
  // The first character may take several bytes, as "š" does, so the rest starts after that
  // character's byte length and not at position 1.
  return upper(firstChars(s, 1)) + s.substr(firstChars(s, 1).size());
}
}  // namespace

void checkSentence(const TableDef& table, std::string_view sentence) {
  for (std::size_t i = 0; i < sentence.size(); ++i) {
    if (sentence[i] != '{') continue;
    const std::size_t close = sentence.find('}', i);
    if (close == std::string_view::npos)
      throw std::logic_error("tabela " + table.name + ": u rečenici „" + std::string(sentence) + "“ zagrada { nije zatvorena");
    // Called only for its check: fieldOf() throws on an unknown name, and the index it returns is
    // not needed.
    table.fieldOf(sentence.substr(i + 1, close - i - 1));
    // Continues after the closing brace, so a "{" inside a placeholder is part of the name looked
    // up and does not open another one.
    i = close;
  }
}

std::string TableDef::described(bool capital) const {
  const std::string d = description.empty() ? std::string("zapis") : description;
  return capital ? capitalised(d) : d;
}

std::string TableDef::counted(std::int64_t n) const {
  if (!countsItself()) return std::to_string(n) + " " + described();
  // The qualification is needed: inside the class, plain counted would find this member function
  // and not the free one that takes the three forms.
  return fw::counted(n, countOne.c_str(), countFew.c_str(), countMany.c_str());
}

std::string TableDef::fill(std::string_view sentence, const void* record) const {
  std::string out;
  for (std::size_t i = 0; i < sentence.size(); ++i) {
    // Only a "{" with a closing brace that encloses a known field name is replaced. Anything else
    // is copied character by character, so an unknown placeholder appears in the message as
    // written, without a throw. In "{VK} već postoji" close is 3, the field's text is appended,
    // and copying resumes at the space.
    const std::size_t close = sentence[i] == '{' ? sentence.find('}', i) : std::string_view::npos;
    const int f = close == std::string_view::npos ? -1 : fieldIndex(sentence.substr(i + 1, close - i - 1));
    if (f < 0) {
      out.push_back(sentence[i]);
      continue;
    }
    out += shown(*this, f, record);
    i = close;
  }
  return out;
}

std::string TableDef::keyValues(const KeyDef& key, const void* record) const {
  std::string out;
  // Fields follow the key's order, which may differ from their order in the table.
  for (int f : key.fields) out += (out.empty() ? "" : ", ") + shown(*this, f, record);
  return out;
}

std::string TableDef::duplicateText(const KeyDef& key, const void* record) const {
  if (!key.says.empty()) return fill(key.says, record);
  return messageText(msg::DuplicateKey, described(true), keyValues(key, record));
}

std::string TableDef::restrictText(const RelationDef& relation, const TableDef* child, const void* record) const {
  if (!relation.says.empty()) return fill(relation.says, record);
  std::string values;
  for (const auto& name : relation.parentFields) {
    const int f = fieldIndex(name);
    // A parent field that is not found is passed over, since this text is built while a refusal is
    // being reported; fieldOf() would throw and hide it.
    if (f >= 0) values += (values.empty() ? "" : ", ") + shown(*this, f, record);
  }
  return messageText(msg::RestrictedDelete, described(true) + " (" + values + ")",
                     child ? child->described() : std::string("zapis"));
}

std::string TableDef::notFoundText(const KeyDef& key, const void* record) const {
  return messageText(msg::NotFound, described(true), keyValues(key, record));
}

std::string StoredFault::message() const {
  std::string m = "Tabela " + table;
  if (row != 0) m += ", red " + std::to_string(row);
  return m + ", polje " + field + ": " + reason + ".";
}

namespace {

// A stored text as a message shows it: cut, with its control characters named.
std::string shown(const std::string& s) {
  std::string out;
  std::size_t n = 0;
  for (unsigned char c : s) {
    if (++n > 30) {
      out += "…";
      break;
    }
    // The two hex digits are the high and low half of the byte: a line feed, 10, gives 0 and A,
    // shown as \x0A. The unsigned loop variable keeps bytes from 0x80 up from turning negative and
    // passing for control characters.
    if (c < 0x20 || c == 0x7F) out += "\\x" + std::string(1, "0123456789ABCDEF"[c >> 4]) + "0123456789ABCDEF"[c & 15];
    else out += static_cast<char>(c);
  }
  return "„" + out + "“";
}

std::string rangeText(const FieldDef& f) { return std::to_string(f.low) + " do " + std::to_string(f.high); }

}  // namespace

// The reason is written only on refusal, so `why` means something only when nothing is returned.
// NULL is settled first, which leaves the cases below a number or a text.
std::optional<Value> storedValue(const FieldDef& f, const Value& v, std::string& why, Nulls nulls) {
  if (isNull(v)) {
    // No form stores NULL where a number belongs: read as 0 it would be a made-up amount.
    if (f.type == FieldType::Text || nulls == Nulls::Empty) return v;
    why = std::string("prazna vrednost (NULL) umesto ") + (f.type == FieldType::Real ? "broja" : "celog broja");
    return std::nullopt;
  }
  switch (f.type) {
    case FieldType::Text:
      return isText(v) ? v : Value{toText(v)};
    case FieldType::Real: {
      double d = 0;
      if (const auto* i = std::get_if<std::int64_t>(&v)) {
        d = static_cast<double>(*i);
      } else if (const auto* r = std::get_if<double>(&v)) {
        d = *r;
      } else {
        // Integer and real were tried above and NULL was dealt with at the start, so the value
        // left is a text.
        const auto n = numberInText(std::get<std::string>(v));
        if (!n) {
          why = "tekst " + shown(std::get<std::string>(v)) + " umesto broja";
          return std::nullopt;
        }
        d = toReal(*n);
      }
      // Tested after the three sources have met in d, so a number parsed from a text passes the
      // same checks as a stored real.
      if (std::isnan(d)) {
        why = "NaN (nije broj) umesto iznosa";
        return std::nullopt;
      }
      if (std::isinf(d)) {
        why = std::string(d > 0 ? "+" : "-") + "beskonačno umesto iznosa";
        return std::nullopt;
      }
      return Value{d};
    }
    default: {
      std::int64_t n = 0;
      // A text is replaced by the number it holds and then goes through the same tests as a stored
      // number, so text and number obey one rule.
      Value number = v;
      if (const auto* t = std::get_if<std::string>(&v)) {
        const auto parsed = numberInText(*t);
        if (!parsed) {
          why = "tekst " + shown(*t) + " umesto celog broja";
          return std::nullopt;
        }
        number = *parsed;
      }
      if (const auto* r = std::get_if<double>(&number)) {
        // A real is taken only if it is whole: 12.0 gives 12, 12.5 is refused. The bound 9.2e18
        // lies just under 2^63, about 9.223e18, so the cast below cannot overflow.
        if (!std::isfinite(*r) || std::trunc(*r) != *r || std::fabs(*r) >= 9.2e18) {
          why = toText(number) + " umesto celog broja";
          return std::nullopt;
        }
        n = static_cast<std::int64_t>(*r);
      } else {
        n = std::get<std::int64_t>(number);
      }
      // For a Byte field without a narrower range, 300 is refused as outside 0 do 255. A FieldDef
      // made by hand has to set low and high, as their defaults let only 0 through.
      if (n < f.low || n > f.high) {
        why = std::to_string(n) + " je van opsega polja (" + rangeText(f) + ")";
        return std::nullopt;
      }
      return Value{n};
    }
  }
}

// Does for a Value what TableDef::read() does for a record, but a text comes back whole: the cut
// to capacity happens only when it is set into a field.
std::optional<Value> storedColumn(const FieldDef& f, Statement& st, int column, std::string& why) {
  if (st.readsTyped()) {
    const ColumnKind k = st.kind(column);
    if (f.type == FieldType::Text) {
      if (k == ColumnKind::Text) return Value{std::string(st.text(column))};
      if (k == ColumnKind::Null) return Value{};
    } else if (f.type == FieldType::Real) {
      if (k == ColumnKind::Integer) return Value{static_cast<double>(st.integer(column))};
      if (k == ColumnKind::Real)
        if (const double d = st.real(column); std::isfinite(d)) return Value{d};
    } else if (k == ColumnKind::Integer) {
      // A number outside the range falls through to storedValue(), so the refusal is worded in one
      // place.
      if (const std::int64_t n = st.integer(column); n >= f.low && n <= f.high) return Value{n};
    }
  }
  // Anything else the way every value goes.
  try {
    return storedValue(f, st.column(column), why);
  } catch (const DbError& e) {
    // Only a fault of the value itself becomes a reason for this one field. A failure of the
    // driver or the connection is passed on, so it is not taken for a damaged row.
    if (!e.isValueFault()) throw;
    why = e.what();
    return std::nullopt;
  }
}

namespace {
// A column as a table's DDL declares it: name, type, and the default of a field never written.
std::string columnDdl(const Dialect& d, const FieldDef& f) {
  // NOT NULL needs the default beside it: without one, a column could not be added to a table that
  // already has rows.
  return d.quote(f.name) + " " + d.columnType(columnTypeOf(f.type), f.capacity) + " NOT NULL DEFAULT " +
         (f.type == FieldType::Text ? "''" : "0");
}
}  // namespace

void addColumns(Database& db, const TableDef& table, const std::vector<std::string>& fields) {
  for (const std::string& name : fields) {
    const FieldDef* f = table.field(name);
    if (!f) throw std::logic_error("tabela " + table.name + " nema polje " + name);
    // One statement per column, run at once. An unknown name further down the list throws after
    // earlier columns were added, so the steps rely on the transaction that prepare() holds around
    // them.
    db.exec(db.dialect().addColumnSql(db.dialect().quote(table.name), columnDdl(db.dialect(), *f)));
  }
}

// The CREATE TABLE comes first and the indexes after it in key order; they name the table, so the
// statements must run in this order.
std::vector<std::string> TableDef::ddl(const Dialect& d, std::string_view physicalName) const {
  std::string table = physicalName.empty() ? name : std::string(physicalName);
  // A name starting with "#" is a scratch table, for which the dialect supplies both the opening
  // of the statement and the name.
  bool scratch = !table.empty() && table[0] == '#';
  std::string qname = scratch ? d.scratchName(table) : d.quote(table);
  std::string create = (scratch ? d.createScratchPrefix(table) : std::string("CREATE TABLE ")) + qname + " (";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldDef& f = fields[i];
    if (i) create += ", ";
    create += columnDdl(d, f);
  }
  if (!d.rowIdDdl().empty()) create += ", " + d.rowIdDdl();
  create += ")";
  std::vector<std::string> out{create};
  // Index names are built from the table's name without the "#": key PO_VK of VKAM gives
  // VKAM_PO_VK. Under another physical name the indexes are renamed along with the table.
  std::string base = scratch ? table.substr(1) : table;
  for (const auto& k : keys) {
    std::string idx = std::string(k.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
                      d.quote(base + "_" + k.name) + " ON " + qname + " (";
    for (std::size_t j = 0; j < k.fields.size(); ++j) {
      if (j) idx += ", ";
      const FieldDef& f = fields[static_cast<std::size_t>(k.fields[j])];
      // A unique key stays unique in the exact text, as every database keeps it.
      idx += d.indexColumn(f.name, k.caseInsensitive && !k.unique && f.type == FieldType::Text);
    }
    out.push_back(idx + ")");
  }
  return out;
}

TableDef namedTable(std::string name) {
  TableDef t;
  t.name = std::move(name);
  t.prefix = t.name;
  // Keeps prepare() from creating the table and findByPrefix() from finding it. The record
  // functions stay null, so the calls that use the default buffer must not be made on it.
  t.hasLayout = false;
  return t;
}

// The schema holds bare pointers and frees none of them, so the definitions added must outlive it.
const TableDef* Schema::find(std::string_view name) const {
  for (auto* t : tables_)
    if (t->name == name) return t;
  return nullptr;
}

// The parent's fields were checked when the relation was declared. The child may be declared
// later, so its side can be checked only once the schema has its tables.
std::vector<std::string> Schema::faults() const {
  std::vector<std::string> out;
  for (const TableDef* t : tables_)
    for (const auto& r : t->relations) {
      const TableDef* child = find(r.child);
      if (!child) {
        out.push_back("veza " + t->name + " -> " + r.child + ": tabela " + r.child + " nije deklarisana");
        continue;
      }
      for (const auto& f : r.childFields)
        if (child->fieldIndex(f) < 0) out.push_back("veza " + t->name + " -> " + r.child + ": nema polja " + f);
    }
  return out;
}

const TableDef* Schema::findByPrefix(std::string_view prefix) const {
  for (auto* t : tables_)
    if (t->hasLayout && t->prefix == prefix) return t;
  return nullptr;
}

namespace {
constexpr const char* kVersionTable = "SCHEMA_VERZIJA";

}  // namespace

const char* Schema::versionTable() { return kVersionTable; }

int Schema::storedVersion(Database& db) { return tableExists(db, kVersionTable) ? storedVersionOf(db) : 0; }

int Schema::storedVersionOf(Database& db) {
  const Value v = queryValue(db, std::string("SELECT VERZIJA FROM ") + db.dialect().quote(kVersionTable));
  // A version that does not fit is refused: cut to an int it could pass for an older database.
  FieldDef version;
  // The type stays at its default, Long, so storedValue() takes the whole-number path. Low is 1
  // because 0 already means a database without the version table.
  version.name = "VERZIJA";
  version.low = 1;
  version.high = std::numeric_limits<int>::max();
  std::string why;
  const std::optional<Value> checked = storedValue(version, v, why);
  if (isNull(v) || !checked)
    throw SchemaError("Verzija baze podataka (tabela " + std::string(kVersionTable) + ") nije ispravna: " +
                      (isNull(v) ? std::string("nije upisana") : why) + ". Baza nije promenjena.");
  // The upper limit set above is the largest int, so this cast cannot cut the number.
  return static_cast<int>(std::get<std::int64_t>(*checked));
}

void createTable(Database& db, const TableDef& table) {
  for (const auto& s : table.ddl(db.dialect())) db.exec(s);
}

namespace {
// Tables of books of a known version that are not there: damage, never made anew empty.
[[noreturn]] void missingTables(Database& db, const std::vector<const TableDef*>& missing, int version) {
  std::string names;
  for (const TableDef* t : missing) names += (names.empty() ? "" : ", ") + t->name;
  throw SchemaError("U bazi " + db.description() + (missing.size() == 1 ? " nedostaje tabela " : " nedostaju tabele ") +
                    names + (missing.size() == 1 ? ", koju" : ", koje") + " knjige verzije " + std::to_string(version) +
                    " imaju: knjige su oštećene. Ništa nije napravljeno ni promenjeno; vratite knjige iz rezervne kopije.");
}
}  // namespace

// There are three ways through: books of this version with nothing missing are only marked, older
// ones go through their upgrade steps, and a database without a version gets its tables and
// version row.
void Schema::prepare(Database& db) const {
  // What the books hold is read with one statement.
  const std::vector<std::string> names = tableNames(db);
  auto there = [&](const std::string& table) {
    std::string u = table;
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The binary search needs the names sorted, and the name looked up is put in upper case, so
    // tableNames() has to deliver them sorted and in upper case.
    return std::binary_search(names.begin(), names.end(), u);
  };
  // The list just read already tells whether the version table is there, so storedVersionOf() is
  // called directly and the second look of storedVersion() is spared.
  int stored = there(kVersionTable) ? storedVersionOf(db) : 0;
  // Refused before the transaction opens, so books of a newer program are left untouched.
  if (stored > version_) {
    throw SchemaError("Baza podataka je verzije " + std::to_string(stored) +
                      ", a ovaj program zna samo do verzije " + std::to_string(version_) +
                      ". Potrebna je novija verzija programa.");
  }
  std::vector<const TableDef*> missing;
  for (const TableDef* t : tables_)
    if (t->hasLayout && !there(t->name)) missing.push_back(t);
  std::vector<std::string> declared;
  for (const TableDef* t : tables_)
    if (t->hasLayout) declared.push_back(t->name);
  if (stored == version_ && missing.empty()) {
    db.markPrepared(std::move(declared));
    return;
  }
  // Books of this version lack a table: the table is lost, and an empty one in its place would
  // let the next run take its rows for none (compute --all would empty every calculation).
  if (stored == version_) missingTables(db, missing, stored);
  Transaction tx(db);
  if (stored > 0) {
    // Goes up one version at a time: with stored 3 and version_ 5, the steps from 3 and then from
    // 4 run. Several steps registered for the same version all run, in the order they were added.
    for (int v = stored; v < version_; ++v) {
      bool found = false;
      for (const auto& [from, step] : upgrades_) {
        if (from == v) {
          step(db);
          found = true;
        }
      }
      // A gap in the chain throws before commit, so the steps already run do not stay half
      // applied.
      if (!found)
        throw SchemaError("Nema postupka za prelazak baze sa verzije " + std::to_string(v) + " na " +
                          std::to_string(v + 1) + ".");
    }
    // Each table a later version declares is made by the step that brings it; one still missing
    // was missing from the books before (rolled back with the steps).
    std::vector<const TableDef*> still;
    // Asks the database again, because the list of names was read before the steps ran and does
    // not know the tables they made.
    for (const TableDef* t : missing)
      if (!tableExists(db, t->name)) still.push_back(t);
    if (!still.empty()) missingTables(db, still, stored);
    missing.clear();
  }
  // For older books the list is empty by now, so this creates tables only where there was no
  // version table. Tables such a database already has are not in the list and are left as they
  // are.
  for (const TableDef* t : missing) createTable(db, *t);
  // The version is written after the tables and steps, within the same transaction, so a stored
  // version never vouches for work that was not finished.
  if (stored == 0) {
    db.exec(std::string("CREATE TABLE ") + db.dialect().quote(kVersionTable) + " (VERZIJA " +
            db.dialect().columnType(ColumnType::Integer, 0) + " NOT NULL)");
    execute(db, std::string("INSERT INTO ") + db.dialect().quote(kVersionTable) + " (VERZIJA) VALUES (?)",
            {static_cast<std::int64_t>(version_)});
  } else if (stored != version_) {
    execute(db, std::string("UPDATE ") + db.dialect().quote(kVersionTable) + " SET VERZIJA=?",
            {static_cast<std::int64_t>(version_)});
  }
  tx.commit();
  // Marked only after the commit has succeeded; a throw anywhere above leaves the database
  // unmarked.
  db.markPrepared(std::move(declared));
}

}  // namespace fw

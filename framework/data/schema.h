// One declaration per table: fields in order, keys and relations. DDL, statements, record access,
// list columns and form bindings all derive from it, and so do the messages that name its records
// as the user knows them.
//
//   struct VkamRecord { std::uint8_t VK = 0; fw::Text<40> OPIS; };
//   const fw::TableDef& vkam = fw::TableBuilder<VkamRecord>("VKAM", "VKAM")
//       .description("vrsta kamatne stope")
//       .field("VK", &VkamRecord::VK, "n02").field("OPIS", &VkamRecord::OPIS)
//       .key("PO_VK", {"VK"}, fw::Unique).says("Vrsta kamatne stope {VK} već postoji.")
//       .relation("KAMOBR", {"VK"}, {"VK"}, fw::DeleteRule::Restrict)
//           .says("Vrsta kamatne stope {VK} se koristi u obračunima; ne može se obrisati.")
//       .build(bufferFunction);
//
// A sentence's {FIELD} is filled from the record through the field's picture ("01", "15.03.23").
// A refusal without a sentence of its own gets a general one built from the description; the
// table's name, its keys and fields never reach the user.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <limits>
#include <type_traits>
#include <vector>

#include "framework/core/text.h"
#include "framework/core/value.h"
#include "framework/data/database.h"
#include "framework/data/dialect.h"

namespace fw {

enum class FieldType { Byte, Short, Long, Date, Real, Text };

ColumnType columnTypeOf(FieldType t);

struct FieldDef {
  std::string name;       // "DATUM"
  FieldType type = FieldType::Long;
  int capacity = 0;       // characters of a text field
  std::size_t offset = 0; // position of the member in the record struct
  std::string picture;    // default display picture, may be empty
  // Whole-number fields: the values a stored row may hold (narrower than the type's own range
  // when declared with TableBuilder::range).
  std::int64_t low = 0, high = 0;
};

// A stored value its field cannot hold, found when a row is read.
struct StoredFault {
  std::string table;     // "VIRMANI"
  std::int64_t row = 0;  // the row's identity; 0 when the row has none (a statement's result)
  std::string field;     // "VIR:IZNOS"
  std::string reason;    // "tekst „abc“ umesto broja"
  // "Tabela VIRMANI, red 12, polje VIR:IZNOS: tekst „abc“ umesto broja."
  std::string message() const;
};

// The one conversion of a stored value into its field: a whole number within the field's range,
// a finite real, a text. Texts that hold a number are read as that number (some drivers deliver
// numbers so), an empty text stays empty. Nothing, with the reason in `why`, for a value no form
// would have written: NULL, a text or a fraction where a number belongs, NaN or infinity, a
// number outside the field's range. (The columns of a row missing from a join are no stored
// values: the view leaves them empty without asking.)
// A statement's computed result (a SUM of no rows) may be NULL: read with Nulls::Empty, it stays
// empty as the field's zero.
enum class Nulls { Refused, Empty };
std::optional<Value> storedValue(const FieldDef& field, const Value& stored, std::string& why, Nulls nulls = Nulls::Refused);

// A row that holds a value its field cannot hold, where the reader takes no such rows.
class StoredValueError : public DbError {
 public:
  explicit StoredValueError(StoredFault f) : DbError(0, "", f.message()), fault_(std::move(f)) { markValueFault(); }
  const StoredFault& fault() const { return fault_; }

 private:
  StoredFault fault_;
};

inline constexpr bool Unique = true;
inline constexpr bool Duplicates = false;

struct KeyDef {
  std::string name;                 // "PO_DATUMU"
  std::vector<int> fields;          // field indexes, in key order
  bool unique = false;
  bool caseInsensitive = false;     // texts compared upper-cased (locators, ordering)
  std::string says;                 // a unique key: what a refused duplicate says, {FIELD} filled
};

enum class DeleteRule { Cascade, Restrict, None };

// A 1:n relation from this table (the parent) to a child table; fields pair up in order.
struct RelationDef {
  std::string child;                   // table name of the child
  std::vector<std::string> parentFields;
  std::vector<std::string> childFields;
  DeleteRule onDelete = DeleteRule::None;
  std::string says;                    // a restricting relation: what a refused delete says
};

class TableDef {
 public:
  std::string name;    // "KSTOPE"
  std::string prefix;  // "KST"
  std::vector<FieldDef> fields;
  std::vector<KeyDef> keys;
  std::vector<RelationDef> relations;  // relations where this table is the parent
  bool hasLayout = true;               // false: known by name only (a manager, no columns)
  std::string description;             // what one record is, as the user names it: "kamatna stopa"
  // How its records are counted after "ima" (has), for 1, for 2 to 4 and for 5 or more (21 as 1,
  // 12 as 5): "kamatnu stopu", "kamatne stope", "kamatnih stopa"; empty: it does not count itself.
  std::string countOne, countFew, countMany;

  // Record operations, generated for the record struct.
  void* (*buffer)() = nullptr;  // this thread's record buffer
  void (*clearRecord)(void*) = nullptr;
  void (*copyRecord)(void* to, const void* from) = nullptr;
  void* (*newRecord)() = nullptr;
  void (*deleteRecord)(void*) = nullptr;

  int fieldIndex(std::string_view fieldName) const;  // -1 when unknown
  // The index of a field the caller knows the table has; an unknown name is a program fault
  // (std::logic_error naming the table and the field).
  int fieldOf(std::string_view fieldName) const;
  const FieldDef* field(std::string_view fieldName) const;
  // A declared key, by "PO_VK" or "VKAM:PO_VK"; an unknown name is a program fault (std::logic_error).
  const KeyDef& key(std::string_view keyName) const;
  const KeyDef* findKey(std::string_view keyName) const;  // null when unknown
  std::string qualified(int fieldIndex) const { return prefix + ":" + fields[static_cast<std::size_t>(fieldIndex)].name; }

  // Field access on a record of this table (the buffer by default).
  Value get(int fieldIndex, const void* record) const;
  void set(int fieldIndex, void* record, const Value& v) const;
  Value get(int fieldIndex) const { return get(fieldIndex, buffer()); }
  // The text of a text field, without a copy.
  const std::string& text(int fieldIndex, const void* record) const {
    return *reinterpret_cast<const std::string*>(static_cast<const char*>(record) +
                                                 fields[static_cast<std::size_t>(fieldIndex)].offset);
  }
  void set(int fieldIndex, const Value& v) const { set(fieldIndex, buffer(), v); }
  void clear() const { clearRecord(buffer()); }
  // Reads field `fieldIndex` of `record` from column `column` of the statement's current row, as
  // storedValue() takes it: false, the field left empty and the reason in `why`, for a value the
  // field cannot hold (a driver's failure throws DbError). A plain value of the field's own kind
  // goes straight into the record where the driver reads typed columns.
  bool read(int fieldIndex, void* record, Statement& st, int column, std::string& why) const;

  // A record as the user names it: the description ("kamatna stopa"), or "zapis" for a table
  // without one; capitalised to open a sentence.
  std::string described(bool capitalised = false) const;
  // "12 kamatnih stopa", "1 kamatnu stopu": n records as a sentence counts them after "ima".
  std::string counted(std::int64_t n) const;
  bool countsItself() const { return !countOne.empty(); }
  // A sentence with its {FIELD} placeholders filled from a record through the fields' pictures.
  std::string fill(std::string_view sentence, const void* record) const;
  // The values of a key's fields in a record as their pictures show them: "01, 15.03.23".
  std::string keyValues(const KeyDef& key, const void* record) const;
  // What the user reads when a duplicate of a unique key is refused, when a delete is refused by a
  // restricting relation (`child` names the related records, null when unknown), and when no
  // record has the key's values: the declaration's own sentence, else a general one.
  std::string duplicateText(const KeyDef& key, const void* record) const;
  std::string restrictText(const RelationDef& relation, const TableDef* child, const void* record) const;
  std::string notFoundText(const KeyDef& key, const void* record) const;

  // CREATE TABLE and CREATE INDEX statements for a dialect; `physicalName` overrides the name.
  std::vector<std::string> ddl(const Dialect& d, std::string_view physicalName = {}) const;
};

// Throws std::logic_error when a sentence's {FIELD} names no field of the table or a brace is
// left open.
void checkSentence(const TableDef& table, std::string_view sentence);

// Builds a TableDef for a record struct whose members are the fields.
template <class R>
class TableBuilder {
 public:
  TableBuilder(std::string name, std::string prefix) {
    def_.name = std::move(name);
    def_.prefix = std::move(prefix);
    def_.clearRecord = [](void* p) { *static_cast<R*>(p) = R{}; };
    def_.copyRecord = [](void* to, const void* from) { *static_cast<R*>(to) = *static_cast<const R*>(from); };
    def_.newRecord = []() -> void* { return new R{}; };
    def_.deleteRecord = [](void* p) { delete static_cast<R*>(p); };
  }

  template <class M>
  TableBuilder& field(std::string name, M R::*member, std::string picture = {}) {
    FieldDef f;
    f.name = std::move(name);
    f.picture = std::move(picture);
    f.offset = offsetOf(member);
    if constexpr (std::is_same_v<M, std::uint8_t>) f.type = FieldType::Byte;
    else if constexpr (std::is_same_v<M, std::int16_t>) f.type = FieldType::Short;
    else if constexpr (std::is_same_v<M, std::int32_t>) f.type = FieldType::Long;
    else if constexpr (std::is_same_v<M, double>) f.type = FieldType::Real;
    else {
      static_assert(sizeof(M) == sizeof(std::string), "fields are integers, reals or fw::Text<N>");
      f.type = FieldType::Text;
      f.capacity = M::capacity;
    }
    if constexpr (std::is_integral_v<M>) {
      f.low = std::numeric_limits<M>::min();
      f.high = std::numeric_limits<M>::max();
    }
    def_.fields.push_back(std::move(f));
    return *this;
  }
  // The values the last field's rows may hold, within its type's: "VIR:SH" 0 to 999. Values
  // outside are refused when a row is read.
  TableBuilder& range(std::int64_t low, std::int64_t high) {
    FieldDef& f = def_.fields.back();
    if (f.type == FieldType::Real || f.type == FieldType::Text || low > high || low < f.low || high > f.high)
      throw std::logic_error("polje " + def_.name + ":" + f.name + ": opseg ne odgovara vrsti polja");
    f.low = low;
    f.high = high;
    return *this;
  }
  // A LONG member holding a day number.
  TableBuilder& date(std::string name, std::int32_t R::*member, std::string picture = "D5") {
    field(std::move(name), member, std::move(picture));
    def_.fields.back().type = FieldType::Date;
    def_.fields.back().low = 0;  // no date
    def_.fields.back().high = kLastDay;
    return *this;
  }
  // What one record of the table is, as the user names it ("kamatna stopa").
  TableBuilder& description(std::string text) {
    def_.description = std::move(text);
    return *this;
  }
  // How its records are counted after "ima": for 1, for 2 to 4, for 5 or more ("obračun",
  // "obračuna", "obračuna"). A refusal or a question that counts related records uses them.
  TableBuilder& counted(std::string one, std::string few, std::string many) {
    def_.countOne = std::move(one);
    def_.countFew = std::move(few);
    def_.countMany = std::move(many);
    return *this;
  }
  static constexpr std::int64_t kLastDay = 2994623;  // 31 December 9999
  TableBuilder& key(std::string name, std::vector<std::string> fieldNames, bool unique = false,
                    bool caseInsensitive = false) {
    KeyDef k;
    k.name = std::move(name);
    k.unique = unique;
    k.caseInsensitive = caseInsensitive;
    for (const auto& f : fieldNames) k.fields.push_back(def_.fieldOf(f));
    if (k.fields.empty()) throw std::logic_error("ključ " + def_.name + ":" + k.name + " nema nijedno polje");
    def_.keys.push_back(std::move(k));
    last_ = Last::Key;
    return *this;
  }
  TableBuilder& relation(std::string child, std::vector<std::string> parentFields,
                         std::vector<std::string> childFields, DeleteRule rule) {
    for (const auto& f : parentFields) def_.fieldOf(f);
    if (parentFields.empty() || parentFields.size() != childFields.size())
      throw std::logic_error("veza " + def_.name + " -> " + child + ": polja se ne slažu");
    def_.relations.push_back(RelationDef{std::move(child), std::move(parentFields), std::move(childFields), rule, {}});
    last_ = Last::Relation;
    return *this;
  }
  // The sentence the key or relation declared just before says when it refuses: a duplicate of a
  // unique key, a delete that a restricting relation forbids. A sentence anywhere else, or one
  // naming a field the table lacks, is a program fault (std::logic_error).
  TableBuilder& says(std::string sentence) {
    checkSentence(def_, sentence);
    if (last_ == Last::Key && def_.keys.back().unique) {
      def_.keys.back().says = std::move(sentence);
    } else if (last_ == Last::Relation && def_.relations.back().onDelete == DeleteRule::Restrict) {
      def_.relations.back().says = std::move(sentence);
    } else {
      throw std::logic_error("tabela " + def_.name + ": rečenicu „" + sentence +
                             "“ kazuje samo jedinstven ključ ili veza koja brani brisanje");
    }
    return *this;
  }
  TableDef build(void* (*buffer)()) {
    def_.buffer = buffer;
    return std::move(def_);
  }

 private:
  // Hidden, so that its record is each library's own and not looked up by the loader at the start.
  template <class M>
  [[gnu::visibility("hidden")]] static std::size_t offsetOf(M R::*member) {
    static const R probe{};
    return static_cast<std::size_t>(reinterpret_cast<const char*>(&(probe.*member)) -
                                    reinterpret_cast<const char*>(&probe));
  }
  enum class Last { None, Key, Relation };
  TableDef def_;
  Last last_ = Last::None;
};

// An upgrade step's columns: the fields of a declared table that older books lack, added to its
// table with the types and defaults of the declaration (rows already there get the defaults).
void addColumns(Database& db, const TableDef& table, const std::vector<std::string>& fields);

// A table known only by its name: it has a file manager but no columns in this program.
TableDef namedTable(std::string name);

// CREATE TABLE and its indexes, as the upgrade step that brings the table runs them.
void createTable(class Database& db, const TableDef& table);

// The set of tables of one database, with its schema version.
class Schema {
 public:
  explicit Schema(int version) : version_(version) {}
  void add(const TableDef* t) { tables_.push_back(t); }
  // Program faults of the declarations as a whole: a relation whose child table or child fields
  // the schema does not know. Empty when every relation holds.
  std::vector<std::string> faults() const;
  const TableDef* find(std::string_view name) const;
  const TableDef* findByPrefix(std::string_view prefix) const;
  const std::vector<const TableDef*>& tables() const { return tables_; }
  int version() const { return version_; }

  // A step that brings a database of version `from` to version `from` + 1; a step that brings a
  // table makes it (createTable).
  using Upgrade = void (*)(class Database& db);
  void addUpgrade(int from, Upgrade step) { upgrades_.push_back({from, step}); }

  // Creates the tables of a new database, or upgrades an older one step by step, all in one
  // transaction; refuses a newer one. A declared table that books of a known version lack after
  // their steps is damage: refused, naming the tables, and nothing is made or changed. Throws
  // SchemaError with a Serbian message.
  void prepare(class Database& db) const;
  // 0 for a database without the version table; a version that is no whole number from 1 to
  // the largest int is refused (SchemaError).
  static int storedVersion(class Database& db);
  static const char* versionTable();  // "SCHEMA_VERZIJA"

 private:
  static int storedVersionOf(class Database& db);  // the version table is there
  int version_;
  std::vector<const TableDef*> tables_;
  std::vector<std::pair<int, Upgrade>> upgrades_;
};

class SchemaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace fw

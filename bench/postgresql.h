// What a benchmark on PostgreSQL needs besides the program: the server that KNJIGE_TEST_PG names
// (scripts/bench-postgresql.sh starts a private one), a schema of the run's own, a plain libpq
// client of the same server, and the program's statements recorded as it sends them, so the
// client can send the very same statements as the baseline.
#pragma once
#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "framework/data/database.h"
#include "framework/data/dialect.h"

namespace bench::pg {

// Takes --db=sqlite|postgresql out of the arguments (before the benchmark library sees them): the
// connection string of the server KNJIGE_TEST_PG names for postgresql, "" for sqlite (also when
// --db is not given); nothing, said on the error output, for another value or a missing server.
inline std::optional<std::string> takeDatabase(int& argc, char** argv, const char* program) {
  std::string kind = "sqlite";
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--db=", 5) != 0) continue;
    kind = argv[i] + 5;
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    break;
  }
  if (kind == "sqlite") return std::string();
  if (kind != "postgresql") {
    std::fprintf(stderr, "%s: --db is sqlite or postgresql\n", program);
    return std::nullopt;
  }
  const char* server = std::getenv("KNJIGE_TEST_PG");
  if (!server || !*server) {
    std::fprintf(stderr, "%s: --db=postgresql needs KNJIGE_TEST_PG; scripts/bench-postgresql.sh starts a server\n", program);
    return std::nullopt;
  }
  return std::string(server);
}

inline fw::PasswordSource password() {
  return [] {
    const char* pw = std::getenv("KNJIGE_TEST_PG_PASSWORD");
    return std::string(pw ? pw : "");
  };
}

// libpq's connection parameters from the ODBC connection string of the server.
inline std::string libpqConnection(const std::string& odbc) {
  std::string out;
  std::size_t at = 0;
  while (at < odbc.size()) {
    const std::size_t semi = std::min(odbc.find(';', at), odbc.size());
    const std::string part = odbc.substr(at, semi - at);
    at = semi + 1;
    const std::size_t eq = part.find('=');
    if (eq == std::string::npos) continue;
    std::string key = part.substr(0, eq);
    for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const std::string value = part.substr(eq + 1);
    const char* pq = key == "servername" || key == "server" ? "host"
                     : key == "port"                        ? "port"
                     : key == "database"                    ? "dbname"
                     : key == "username" || key == "uid"    ? "user"
                                                            : nullptr;
    if (pq) out += std::string(pq) + "='" + value + "' ";
  }
  return out;
}

// A schema of the run's own on the server, so books already there stay untouched; dropped with
// everything in it when the run ends, after every connection to it has closed.
class Schema {
 public:
  Schema(std::string server, const std::string& stem) : server_(std::move(server)) {
    name_ = stem + "_" + std::to_string(::getpid());
    fw::openOdbc(server_, password(), "postgresql")->exec("CREATE SCHEMA " + name_);
  }
  ~Schema() {
    try {
      fw::openOdbc(server_, password(), "postgresql")->exec("DROP SCHEMA " + name_ + " CASCADE");
    } catch (const std::exception& e) {
      std::fprintf(stderr, "the schema %s stays: %s\n", name_.c_str(), e.what());
    }
  }
  Schema(const Schema&) = delete;
  Schema& operator=(const Schema&) = delete;
  // The program's connection, through ODBC, to the tables of this schema.
  std::unique_ptr<fw::Database> connect() const {
    return fw::openOdbc(server_ + ";ConnSettings={SET search_path TO " + name_ + "}", password(), "postgresql");
  }
  // A plain libpq client of the same server and schema; the caller finishes it.
  PGconn* plainClient() const {
    const char* pw = std::getenv("KNJIGE_TEST_PG_PASSWORD");
    PGconn* c = PQconnectdb((libpqConnection(server_) + (pw ? std::string("password='") + pw + "'" : "")).c_str());
    if (PQstatus(c) != CONNECTION_OK) {
      const std::string why = PQerrorMessage(c);
      PQfinish(c);
      throw std::runtime_error("libpq: " + why);
    }
    PQclear(PQexec(c, ("SET search_path TO " + name_).c_str()));
    return c;
  }

 private:
  std::string server_, name_;
};

// One statement as the program sent it: its text and the values bound to it, or the start or end
// of a transaction.
struct Sent {
  enum Kind { Begin, Commit, Rollback, Sql } kind;
  std::string sql;
  std::vector<fw::Value> params;
};
using Script = std::vector<Sent>;

// The program's connection that writes down what it sends while `script` is set.
class Recorder final : public fw::Database {
 public:
  explicit Recorder(std::unique_ptr<fw::Database> db) : db_(std::move(db)) {}
  Script* script = nullptr;

  const fw::Dialect& dialect() const override { return db_->dialect(); }
  std::unique_ptr<fw::Statement> prepare(std::string_view sql) override {
    return std::make_unique<Statement>(db_->prepare(sql), std::string(sql), script);
  }
  void exec(std::string_view sql) override {
    if (script) script->push_back({Sent::Sql, std::string(sql), {}});
    db_->exec(sql);
  }
  void begin() override {
    if (script) script->push_back({Sent::Begin, {}, {}});
    db_->begin();
  }
  void commit() override {
    if (script) script->push_back({Sent::Commit, {}, {}});
    db_->commit();
  }
  void rollback() override {
    if (script) script->push_back({Sent::Rollback, {}, {}});
    db_->rollback();
  }
  bool inTransaction() const override { return db_->inTransaction(); }
  std::int64_t lastInsertId() override { return db_->lastInsertId(); }
  std::string description() const override { return db_->description(); }
  void close() override { db_->close(); }

 private:
  // A statement is sent when it is first stepped after its values were bound.
  class Statement final : public fw::Statement {
   public:
    Statement(std::unique_ptr<fw::Statement> st, std::string sql, Script*& script)
        : st_(std::move(st)), sql_(std::move(sql)), script_(script) {}
    void bind(int index, const fw::Value& v) override {
      if (params_.size() < static_cast<std::size_t>(index)) params_.resize(static_cast<std::size_t>(index));
      params_[static_cast<std::size_t>(index - 1)] = v;
      st_->bind(index, v);
    }
    bool step() override {
      if (!sent_ && script_) script_->push_back({Sent::Sql, sql_, params_});
      sent_ = true;
      return st_->step();
    }
    int columnCount() override { return st_->columnCount(); }
    fw::Value column(int index) override { return st_->column(index); }
    void reset() override {
      sent_ = false;
      st_->reset();
    }
    std::int64_t changes() override { return st_->changes(); }

   private:
    std::unique_ptr<fw::Statement> st_;
    std::string sql_;
    std::vector<fw::Value> params_;
    Script*& script_;
    bool sent_ = false;
  };

  std::unique_ptr<fw::Database> db_;
};

// A recorded script as a plain client sends it: the texts the server receives (with $1, $2 … for
// the parameters) and the values as text, made once before it is timed.
class PlainScript {
 public:
  PlainScript() = default;
  explicit PlainScript(const Script& script) {
    const fw::Dialect& d = fw::postgresqlDialect();
    for (const Sent& s : script) {
      Step step;
      if (s.kind == Sent::Begin) step.text = "BEGIN";
      else if (s.kind == Sent::Commit) step.text = "COMMIT";
      else if (s.kind == Sent::Rollback) step.text = "ROLLBACK";
      else step.text = numbered(d.statementText(s.sql));
      for (const fw::Value& v : s.params) {
        step.null.push_back(fw::isNull(v));
        step.values.push_back(fw::isNull(v) ? std::string() : asText(v));
      }
      steps_.push_back(std::move(step));
    }
  }
  bool empty() const { return steps_.empty(); }

  // Sends every statement and reads its whole result; a failure ends the run with the server's text.
  void send(PGconn* c) const {
    std::vector<const char*> values;
    for (const Step& s : steps_) {
      values.clear();
      for (std::size_t i = 0; i < s.values.size(); ++i) values.push_back(s.null[i] ? nullptr : s.values[i].c_str());
      PGresult* r = PQexecParams(c, s.text.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                                 nullptr, 0);
      const ExecStatusType st = PQresultStatus(r);
      PQclear(r);
      if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw std::runtime_error("libpq: " + s.text.substr(0, 80) + ": " + PQerrorMessage(c));
    }
  }

 private:
  struct Step {
    std::string text;
    std::vector<std::string> values;
    std::vector<bool> null;
  };

  // The ? of the statement as $1, $2 …, outside quoted texts and names.
  static std::string numbered(const std::string& sql) {
    std::string out;
    int n = 0;
    char quote = 0;
    for (char c : sql) {
      if (quote) {
        if (c == quote) quote = 0;
        out += c;
      } else if (c == '\'' || c == '"') {
        quote = c;
        out += c;
      } else if (c == '?') {
        out += "$" + std::to_string(++n);
      } else {
        out += c;
      }
    }
    return out;
  }
  static std::string asText(const fw::Value& v) {
    if (fw::isReal(v)) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.17g", std::get<double>(v));
      return buf;
    }
    return fw::toText(v);
  }

  std::vector<Step> steps_;
};

// Rows for COPY … FROM STDIN in its text format: fields by tabs, rows by line ends.
class Copy {
 public:
  Copy(PGconn* c, const std::string& table, const std::string& columns) : c_(c) {
    PGresult* r = PQexec(c_, ("COPY " + table + " (" + columns + ") FROM STDIN").c_str());
    const bool ok = PQresultStatus(r) == PGRES_COPY_IN;
    PQclear(r);
    if (!ok) throw std::runtime_error(std::string("libpq: COPY ") + table + ": " + PQerrorMessage(c_));
  }
  Copy& field(const std::string& text) {
    if (!row_.empty()) row_ += '\t';
    row_ += text;
    return *this;
  }
  Copy& field(long long n) { return field(std::to_string(n)); }
  Copy& field(double x) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", x);
    return field(std::string(buf));
  }
  void endRow() {
    row_ += '\n';
    buffer_ += row_;
    row_.clear();
    if (buffer_.size() > (1 << 20)) flush();
  }
  void finish() {
    flush();
    if (PQputCopyEnd(c_, nullptr) != 1) throw std::runtime_error(std::string("libpq: ") + PQerrorMessage(c_));
    PGresult* r = PQgetResult(c_);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    while ((r = PQgetResult(c_))) PQclear(r);
    if (!ok) throw std::runtime_error(std::string("libpq: COPY: ") + PQerrorMessage(c_));
  }

 private:
  void flush() {
    if (!buffer_.empty() && PQputCopyData(c_, buffer_.data(), static_cast<int>(buffer_.size())) != 1)
      throw std::runtime_error(std::string("libpq: ") + PQerrorMessage(c_));
    buffer_.clear();
  }
  PGconn* c_;
  std::string row_, buffer_;
};

// A statement of the plain client that must succeed.
inline void exec(PGconn* c, const std::string& sql) {
  PGresult* r = PQexec(c, sql.c_str());
  const ExecStatusType st = PQresultStatus(r);
  PQclear(r);
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) throw std::runtime_error("libpq: " + sql + ": " + PQerrorMessage(c));
}

// The first column of the first row of a query, as a number.
inline long long number(PGconn* c, const std::string& sql) {
  PGresult* r = PQexec(c, sql.c_str());
  const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0;
  const long long n = ok ? std::atoll(PQgetvalue(r, 0, 0)) : 0;
  PQclear(r);
  if (!ok) throw std::runtime_error("libpq: " + sql + ": " + PQerrorMessage(c));
  return n;
}

}  // namespace bench::pg

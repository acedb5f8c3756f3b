// The functions of the ODBC driver manager, loaded when books are first opened through ODBC: a
// program whose books are in SQLite never loads it, nor the libraries it loads in turn. The driver
// calls them by their names in the ODBC interface; here each name stands for the loaded function.
#pragma once
#include <sql.h>
#include <sqlext.h>

namespace fw {

namespace odbc {

#define KNJIGE_ODBC_FUNCTIONS(F)                                                                                  \
  F(SQLAllocHandle) F(SQLBindParameter) F(SQLDescribeCol) F(SQLDisconnect) F(SQLDriverConnect) F(SQLEndTran)     \
  F(SQLExecDirect) F(SQLExecute) F(SQLFetch) F(SQLFreeHandle) F(SQLFreeStmt) F(SQLGetConnectAttr) F(SQLGetData)  \
  F(SQLGetDiagRec) F(SQLGetInfo) F(SQLNumResultCols) F(SQLPrepare) F(SQLRowCount) F(SQLSetConnectAttr)           \
  F(SQLSetEnvAttr) F(SQLSetStmtAttr) F(SQLGetStmtAttr) F(SQLColAttribute) F(SQLBindCol) F(SQLMoreResults)        \
  F(SQLCloseCursor) F(SQLNumParams) F(SQLCancel)

struct Library {
#define KNJIGE_ODBC_MEMBER(name) decltype(&::name) name = nullptr;
  KNJIGE_ODBC_FUNCTIONS(KNJIGE_ODBC_MEMBER)
#undef KNJIGE_ODBC_MEMBER
};

// The loaded functions. Throws DbError, with the loader's reason, when the driver manager cannot
// be loaded or lacks one of them; the next call tries again.
const Library& library();

}  // namespace odbc

// A call with the very parameter types of the interface's function, through the loaded one.
template <auto Member, class F>
struct Forward;
template <auto Member, class R, class... P>
struct Forward<Member, R (*)(P...)> {
  static R call(P... p) { return (odbc::library().*Member)(p...); }
};
#define KNJIGE_ODBC_CALL(name) \
  inline constexpr auto name = &Forward<&odbc::Library::name, decltype(&::name)>::call;
KNJIGE_ODBC_FUNCTIONS(KNJIGE_ODBC_CALL)
#undef KNJIGE_ODBC_CALL

}  // namespace fw

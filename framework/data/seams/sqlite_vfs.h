// The data layer's fault seam in the test build: a file layer under the embedded database that
// asks the seam before each write, flush and truncation of a database, its journal or its log.
#pragma once

namespace fw::seam {

// The name of that layer, registered on first use, for sqlite3_open_v2.
const char* sqliteVfs();

}  // namespace fw::seam

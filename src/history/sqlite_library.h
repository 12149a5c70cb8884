// The SQLite library, loaded when a run first opens a history rather than when the
// program starts: a run without a history does not pay for loading and relocating
// it. Every SQLite function the history calls is reached through one table.
#pragma once

#include <sqlite3.h>

#include "util/short_text.h"

/// The name the library is loaded by: the one of Debian's libsqlite3-0.
inline constexpr const char kSqliteLibrary[] = "libsqlite3.so.0";

/// The SQLite functions the history calls, each with the type its header gives it.
struct SqliteFunctions {
  decltype(&sqlite3_bind_blob) bind_blob;
  decltype(&sqlite3_bind_int) bind_int;
  decltype(&sqlite3_bind_int64) bind_int64;
  decltype(&sqlite3_bind_text) bind_text;
  decltype(&sqlite3_busy_timeout) busy_timeout;
  decltype(&sqlite3_changes) changes;
  decltype(&sqlite3_clear_bindings) clear_bindings;
  decltype(&sqlite3_close) close;
  decltype(&sqlite3_column_blob) column_blob;
  decltype(&sqlite3_column_bytes) column_bytes;
  decltype(&sqlite3_column_double) column_double;
  decltype(&sqlite3_column_int) column_int;
  decltype(&sqlite3_column_int64) column_int64;
  decltype(&sqlite3_column_text) column_text;
  decltype(&sqlite3_column_type) column_type;
  decltype(&sqlite3_config) config;
  decltype(&sqlite3_db_readonly) db_readonly;
  decltype(&sqlite3_errmsg) errmsg;
  decltype(&sqlite3_errstr) errstr;
  decltype(&sqlite3_exec) exec;
  decltype(&sqlite3_extended_result_codes) extended_result_codes;
  decltype(&sqlite3_finalize) finalize;
  decltype(&sqlite3_open_v2) open_v2;
  decltype(&sqlite3_prepare_v2) prepare_v2;
  decltype(&sqlite3_prepare_v3) prepare_v3;
  decltype(&sqlite3_reset) reset;
  decltype(&sqlite3_step) step;
};

/// The table, filled by LoadSqlite; its functions may be called once that succeeded.
extern SqliteFunctions sqlite;

/// Loads the library and fills the table, once for the run; false, with what went
/// wrong in `reason` (the library's name and the loader's reason), when the library
/// cannot be loaded or lacks a function.
bool LoadSqlite(ShortText& reason);

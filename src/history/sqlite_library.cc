/*
 * Binds SQLite at run time: LoadSqlite opens the shared library and looks up each function by its
 * exported name, and the addresses land in the one global table that callers go through.
 * LoadSqlite must therefore have returned true before anything is called through that table. After
 * a success, later calls return at once; after a failure, the next call tries the whole load
 * again.
 */
#include "history/sqlite_library.h"

#include "platform/shared_library.h"

// Static storage starts zeroed, so an entry is null until TakeFunction assigns it.
SqliteFunctions sqlite;

namespace {

/// Takes the function `name` of `library` into `function`; false when it has none.
template <typename Function>
bool TakeFunction(const SharedLibrary& library, const char* name, Function& function,
                  ShortText& reason) {
  void* address = FindLibraryFunction(library, name, reason);
  if (address == nullptr) return false;
  // The cast takes its type from the table entry passed in, so the compiler cannot notice a name
  // string paired with the wrong entry.
  function = reinterpret_cast<Function>(address);
  return true;
}

/// Fills every entry of the table from `library`.
bool TakeFunctions(const SharedLibrary& library, ShortText& reason) {
  SqliteFunctions& f = sqlite;
  // The chain stops at the first function not found, so `reason` tells of that one and the entries
  // before it stay filled. An entry added to SqliteFunctions needs its line here too, or it stays
  // null although the load succeeds.
  return TakeFunction(library, "sqlite3_bind_blob", f.bind_blob, reason) &&
         TakeFunction(library, "sqlite3_bind_int", f.bind_int, reason) &&
         TakeFunction(library, "sqlite3_bind_int64", f.bind_int64, reason) &&
         TakeFunction(library, "sqlite3_bind_text", f.bind_text, reason) &&
         TakeFunction(library, "sqlite3_busy_timeout", f.busy_timeout, reason) &&
         TakeFunction(library, "sqlite3_changes", f.changes, reason) &&
         TakeFunction(library, "sqlite3_clear_bindings", f.clear_bindings, reason) &&
         TakeFunction(library, "sqlite3_close", f.close, reason) &&
         TakeFunction(library, "sqlite3_column_blob", f.column_blob, reason) &&
         TakeFunction(library, "sqlite3_column_bytes", f.column_bytes, reason) &&
         TakeFunction(library, "sqlite3_column_double", f.column_double, reason) &&
         TakeFunction(library, "sqlite3_column_int", f.column_int, reason) &&
         TakeFunction(library, "sqlite3_column_int64", f.column_int64, reason) &&
         TakeFunction(library, "sqlite3_column_text", f.column_text, reason) &&
         TakeFunction(library, "sqlite3_column_type", f.column_type, reason) &&
         TakeFunction(library, "sqlite3_config", f.config, reason) &&
         TakeFunction(library, "sqlite3_db_readonly", f.db_readonly, reason) &&
         TakeFunction(library, "sqlite3_errmsg", f.errmsg, reason) &&
         TakeFunction(library, "sqlite3_errstr", f.errstr, reason) &&
         TakeFunction(library, "sqlite3_exec", f.exec, reason) &&
         TakeFunction(library, "sqlite3_extended_result_codes", f.extended_result_codes, reason) &&
         TakeFunction(library, "sqlite3_finalize", f.finalize, reason) &&
         TakeFunction(library, "sqlite3_open_v2", f.open_v2, reason) &&
         TakeFunction(library, "sqlite3_prepare_v2", f.prepare_v2, reason) &&
         TakeFunction(library, "sqlite3_prepare_v3", f.prepare_v3, reason) &&
         TakeFunction(library, "sqlite3_reset", f.reset, reason) &&
         TakeFunction(library, "sqlite3_step", f.step, reason);
}

}  // namespace

bool LoadSqlite(ShortText& reason) {
  static bool loaded = false;
  if (loaded) return true;
  SharedLibrary library;
  // Kept apart from `reason`, which is overwritten with the message's opening words before this
  // text is joined to it; on success `reason` is left untouched.
  ShortText why;
  if (LoadSharedLibrary(kSqliteLibrary, library, why) && TakeFunctions(library, why)) {
    loaded = true;
    return true;
  }
  // The loader's reason names the library when the file is missing or damaged; a
  // missing function names only the function, so the library is named first.
  reason = MakeText("the SQLite library ");
  // The message then reads "the SQLite library libsqlite3.so.0 cannot be loaded: " followed by
  // `why`.
  JoinText(reason, kSqliteLibrary);
  JoinText(reason, " cannot be loaded: ");
  JoinText(reason, TextView(why));
  return false;
}

/*
 * Passes file notices and questions on to the callbacks of one shared guard; where a callback is
 * null, a notice does nothing and a question answers false.
 */
#include "platform/file_guard.h"

namespace {

FileGuard guard;

}  // namespace

// Replaces the whole set: a callback null in `new_guard` is dropped, not kept from before.
void SetFileGuard(const FileGuard& new_guard) { guard = new_guard; }

void NoteFileRead(int descriptor, const FileIdentity& identity) {
  if (guard.note_file_read != nullptr) guard.note_file_read(descriptor, identity);
}

bool ReleaseKeptDescriptors() {
  return guard.release_descriptors != nullptr && guard.release_descriptors();
}

bool IsGuardedFileRead(const FileIdentity& identity) {
  return guard.is_file_read != nullptr && guard.is_file_read(identity);
}

bool IsGuardedRunFile(const FileIdentity& identity) {
  return guard.is_run_file != nullptr && guard.is_run_file(identity);
}

// False can also mean that no callback is set.
bool NamesGuardedPlace(std::string_view path) {
  return guard.names_run_place != nullptr && guard.names_run_place(path);
}

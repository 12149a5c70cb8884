#include "platform/shared_library.h"

#include <dlfcn.h>

namespace {

/// The loader's reason for the last failure, or `fallback` when it gives none.
void StoreLoaderReason(ShortText& reason, const char* fallback) {
  const char* words = dlerror();
  StoreText(reason, words != nullptr ? words : fallback);
}

}  // namespace

bool LoadSharedLibrary(const char* name, SharedLibrary& library, ShortText& reason) {
  // Every function is bound now, so that a library without one fails here and not
  // in the middle of a run.
  library.handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (library.handle != nullptr) return true;
  StoreLoaderReason(reason, "the dynamic loader cannot load it");
  return false;
}

void* FindLibraryFunction(const SharedLibrary& library, const char* name, ShortText& reason) {
  dlerror();
  void* address = dlsym(library.handle, name);
  if (address == nullptr) StoreLoaderReason(reason, "the library has no such function");
  return address;
}

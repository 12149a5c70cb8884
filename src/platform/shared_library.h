// Shared libraries loaded while the program runs, for what only some runs need:
// a run that never asks for one does not pay for loading it at start-up.
#pragma once

#include "util/short_text.h"

/// A loaded shared library; it stays loaded until the program ends.
struct SharedLibrary {
  void* handle = nullptr;
};

/// Loads the shared library `name`, found as the dynamic loader finds the ones the
/// program starts with; false, with the loader's reason in `reason`, when it cannot.
bool LoadSharedLibrary(const char* name, SharedLibrary& library, ShortText& reason);

/// The address of the function `name` in `library`; nullptr, with the loader's
/// reason in `reason`, when the library has none by that name.
void* FindLibraryFunction(const SharedLibrary& library, const char* name, ShortText& reason);

// Where a path leads: the symbolic links followed to the file they end at.
#pragma once

#include "platform/path_text.h"

/// Follows symbolic links from `path` to the file they end at, which need not
/// exist; the links themselves are left as they are. A relative link is taken
/// from the directory that holds it. A loop, or a target too long for a path, is
/// fatal (as creating `path`).
void ResolveLinks(const char* path, PathText& target);

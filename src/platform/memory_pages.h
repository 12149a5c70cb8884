// Memory given back to the host: the pages of a buffer whose bytes a run no
// longer needs, so that what follows it does not add to the run's peak.
#pragma once

#include <cstddef>

/// Gives back the whole pages that lie within the `size` bytes at `bytes`: the
/// host may take them, and they read as 0 after. Bytes of a page only partly
/// within are kept. Nothing happens where the host does not offer it.
void GiveBackPages(char* bytes, std::size_t size);

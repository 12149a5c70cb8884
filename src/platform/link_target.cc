// Following symbolic links by hand, so that a file made beside the target lands
// in the target's directory.
#include "platform/link_target.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "platform/fatal.h"

void ResolveLinks(const char* path, PathText& target) {
  if (!StorePath(target, path)) FailIo(ENAMETOOLONG, IoOperation::kCreate, path);
  for (int hops = 0;; ++hops) {
    struct stat status;
    if (lstat(target.chars, &status) != 0 || !S_ISLNK(status.st_mode)) return;
    if (hops == 40) FailIo(ELOOP, IoOperation::kCreate, path);
    char link[kPathCapacity + 1];
    const ssize_t length = readlink(target.chars, link, sizeof(link));
    if (length < 0) FailIo(errno, IoOperation::kCreate, path);
    if (static_cast<std::size_t>(length) >= sizeof(link)) {
      FailIo(ENAMETOOLONG, IoOperation::kCreate, path);
    }
    if (length == 0) FailIo(ENOENT, IoOperation::kCreate, path);
    const std::string_view text(link, static_cast<std::size_t>(length));
    PathText next;
    // A relative link is taken from the directory that holds the link.
    const bool fits = text.front() == '/' ? StorePath(next, text)
                                          : StorePath(next, DirectoryPart(PathView(target))) &&
                                                JoinPath(next, text);
    if (!fits) FailIo(ENAMETOOLONG, IoOperation::kCreate, path);
    target = next;
  }
}

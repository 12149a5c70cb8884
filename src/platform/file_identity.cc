/*
 * Compares files by the device and inode that stat or fstat reports. A failed lookup returns false
 * and leaves the caller's identity as it was. NameSameFile also covers files not made yet:
 * FindPlace reduces each path to an existing file or else to a directory and a name, and the two
 * results are compared.
 */
#include "platform/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "platform/link_target.h"
#include "platform/path_text.h"

namespace {

// Where a path leads: the file when it exists, else the directory and the name
// it would be made under.
struct FilePlace {
  bool exists = false;
  FileIdentity file;
  bool directory_found = false;
  FileIdentity directory;
  PathText name;
};

void FindPlace(const char* path, FilePlace& place) {
  if (FindIdentity(path, place.file)) {
    place.exists = true;
    return;
  }
  // stat fails on a link whose target is missing too, so the links are resolved here: a link to
  // sub/new.html, not made yet, gives the name new.html in sub.
  PathText target;
  ResolveLinks(path, target);
  const std::string_view directory = DirectoryPart(PathView(target));
  StorePath(place.name,
            std::string_view(target.chars + directory.size(), target.length - directory.size()));
  PathText directory_path;
  // A bare name such as new.html has no directory part and lies in ".". When the directory text
  // cannot be stored, directory_found stays false and the place matches no other.
  if (!StorePath(directory_path, directory.empty() ? std::string_view(".") : directory)) return;
  place.directory_found = FindIdentity(directory_path.chars, place.directory);
}

}  // namespace

FileIdentity IdentityOf(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
          S_ISREG(status.st_mode)};
}

bool SameIdentity(const FileIdentity& left, const FileIdentity& right) {
  // `regular` takes no part: device and inode settle it alone.
  return left.device == right.device && left.inode == right.inode;
}

bool FindIdentity(const char* path, FileIdentity& identity) {
  struct stat status;
  if (stat(path, &status) != 0) return false;
  identity = IdentityOf(status);
  return true;
}

bool FindDescriptorIdentity(int descriptor, FileIdentity& identity) {
  struct stat status;
  if (fstat(descriptor, &status) != 0) return false;
  identity = IdentityOf(status);
  return true;
}

bool FindStreamIdentity(int descriptor, FileIdentity& identity) {
  struct stat status;
  if (fstat(descriptor, &status) != 0) return false;
  if (S_ISCHR(status.st_mode) && isatty(descriptor) == 0) return false;
  if (S_ISBLK(status.st_mode) || S_ISDIR(status.st_mode)) return false;
  identity = IdentityOf(status);
  return true;
}

bool LeadsTo(const char* path, const FileIdentity& identity) {
  FileIdentity found;
  return FindIdentity(path, found) && SameIdentity(found, identity);
}

bool IsProgramFile(const FileIdentity& identity) { return LeadsTo("/proc/self/exe", identity); }

bool NameSameFile(const char* first, const char* second) {
  FilePlace one;
  FilePlace two;
  FindPlace(first, one);
  FindPlace(second, two);
  // Once either file exists, both must: an existing a.json and a missing b.json differ, whatever
  // their directories.
  if (one.exists || two.exists) {
    return one.exists && two.exists && SameIdentity(one.file, two.file);
  }
  return one.directory_found && two.directory_found && SameIdentity(one.directory, two.directory) &&
         PathView(one.name) == PathView(two.name);
}

int HoldDescriptor(int descriptor) { return fcntl(descriptor, F_DUPFD_CLOEXEC, 3); }

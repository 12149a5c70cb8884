// The identity of a file on the host, its device and inode, which no name or link
// changes: how two names, or a name and an open descriptor, are told to lead to
// one file.
#pragma once

#include <cstdint>

struct stat;

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool regular = false;  // a regular file, which a replacement renames away
};

/// The identity of the file `status` describes.
FileIdentity IdentityOf(const struct stat& status);

/// True when both identities are one file.
bool SameIdentity(const FileIdentity& left, const FileIdentity& right);

/// The identity of the file `path` leads to, links followed; false when none.
bool FindIdentity(const char* path, FileIdentity& identity);

/// The identity of the file open on `descriptor`; false when it is not open.
bool FindDescriptorIdentity(int descriptor, FileIdentity& identity);

/// The identity of the file a standard stream is open on, when that is a file, a
/// pipe, a socket or a terminal, whose bytes a second use would take or mix; false
/// for any other device (/dev/null loses whatever it is given) and a closed stream.
bool FindStreamIdentity(int descriptor, FileIdentity& identity);

/// True when `path` leads to the file of `identity`, links followed.
bool LeadsTo(const char* path, const FileIdentity& identity);

/// True when `identity` is the running program's own file.
bool IsProgramFile(const FileIdentity& identity);

/// True when `first` and `second` name the same file: one existing file, or for a
/// file not made yet the same name in the same directory. Links are followed.
bool NameSameFile(const char* first, const char* second);

/// A second descriptor on the file open on `descriptor`, above the standard
/// streams and closed on exec, which keeps the file's identity from passing to a
/// new file while it is open; -1 when the host has none left.
int HoldDescriptor(int descriptor);

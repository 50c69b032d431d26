#include "platform/base/FileAccess.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

// The access ACL in the kernel's own form, copied as it is: no library
// needed to read or write it.
constexpr const char* kAccessAcl = "system.posix_acl_access";

// Acl stays empty for a file without an ACL, or on a file system that holds
// none. False when it cannot be read (or changed size between the reads).
bool ReadAccessAcl(int Fd, std::vector<char>& Acl) {
  const ssize_t size = ::fgetxattr(Fd, kAccessAcl, nullptr, 0);
  if (size < 0) return errno == ENODATA || errno == EOPNOTSUPP;
  Acl.resize(size_t(size));
  const ssize_t got = ::fgetxattr(Fd, kAccessAcl, Acl.data(), Acl.size());
  Acl.resize(got > 0 ? size_t(got) : 0);
  return got >= 0;
}

// An empty Acl removes the one the file inherited, if any.
bool WriteAccessAcl(int Fd, const std::vector<char>& Acl) {
  if (!Acl.empty()) return ::fsetxattr(Fd, kAccessAcl, Acl.data(), Acl.size(), 0) == 0;
  return ::fremovexattr(Fd, kAccessAcl) == 0 || errno == ENODATA || errno == EOPNOTSUPP;
}

}  // namespace

bool TakeOverAccess(int From, const struct stat& Old, int To) {
  std::vector<char> acl;
  struct stat made {};
  // Owner and group first, since a change of owner clears the set-ID bits
  // that the mode then puts back; the mode after the ACL, whose mask it
  // sets to the old group bits, the mask the old ACL had. Read back at the
  // end: a file system may drop what it does not hold without a word.
  return ReadAccessAcl(From, acl) && ::fchown(To, Old.st_uid, Old.st_gid) == 0 && WriteAccessAcl(To, acl) &&
         ::fchmod(To, Old.st_mode & 07777) == 0 && ::fstat(To, &made) == 0 && made.st_uid == Old.st_uid &&
         made.st_gid == Old.st_gid && (made.st_mode & 07777) == (Old.st_mode & 07777);
}

#include "platform/base/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "platform/base/FileAccess.h"
#include "platform/base/FileInFolder.h"
#include "platform/base/SystemText.h"
#include "platform/base/UserStore.h"

namespace {

bool WriteAll(int Fd, const std::string& Bytes) {
  size_t done = 0;
  while (done < Bytes.size()) {
    ssize_t n = ::write(Fd, Bytes.data() + done, Bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// A new, empty file beside the target, in its folder: its name with a dot
// and six random letters or digits, made with Mode (less the umask, or as
// the folder's default ACL says). -1 with errno set when none can be made.
int CreateBeside(const TFileInFolder& Target, mode_t Mode, std::string& TempName) {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::minstd_rand pick{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    TempName = Target.Name() + ".";
    for (int i = 0; i < 6; ++i) TempName += kChars[pick() % (sizeof kChars - 1)];
    const int fd = ::openat(Target.Folder(), TempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, Mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The directory itself said no to a new file; anything else (a full disk,
// no inodes left, a quota, an I/O error) would fail a write in place just as
// well, after it had cut the old file.
bool DirectoryRefusesNewFiles(int Error) { return Error == EACCES || Error == EPERM; }

// The rename alone was refused, where a write in place still works: a
// sticky folder that lets only a file's owner replace it (EPERM), a file
// mounted over the name (EBUSY), a name on another mount (EXDEV).
bool RenameRefused(int Error) { return Error == EPERM || Error == EACCES || Error == EBUSY || Error == EXDEV; }

// The space is taken before the old bytes are cut, so that a full disk
// fails the write while the file is still whole; where the file system
// cannot reserve space ahead, the write goes on without.
bool WriteInPlace(int Fd, const std::string& Bytes) {
  if (!Bytes.empty() && ::fallocate(Fd, FALLOC_FL_KEEP_SIZE, 0, off_t(Bytes.size())) != 0 &&
      errno != EOPNOTSUPP)
    return false;
  return ::ftruncate(Fd, 0) == 0 && ::lseek(Fd, 0, SEEK_SET) == 0 && WriteAll(Fd, Bytes) && ::fsync(Fd) == 0;
}

// So that the new name survives a power loss. The rename is done by then,
// and the file holds the new bytes whatever the flush answers: the save
// has succeeded. A folder this process may not read cannot be flushed.
void FlushFolder(int Folder) {
  const int fd = ::openat(Folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// Old is the status of Target.File(), or null for a file not there yet.
bool ReplaceBeside(const TFileInFolder& Target, const struct stat* Old, const std::string& Bytes) {
  std::string temp;
  // Until it has the old file's owner, group, mode and ACL, the new one is
  // its writer's alone; a file that is new is made as an open would make it.
  const int fd = CreateBeside(Target, Old != nullptr ? 0600 : 0666, temp);
  if (fd < 0) return Old != nullptr && DirectoryRefusesNewFiles(errno) && WriteInPlace(Target.File(), Bytes);
  // A file that cannot be handed on as it was is written in place, which
  // leaves owner, group and ACL untouched.
  const bool sameAccess = Old == nullptr || TakeOverAccess(Target.File(), *Old, fd);
  bool ok = sameAccess && WriteAll(fd, Bytes) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok && ::renameat(Target.Folder(), temp.c_str(), Target.Folder(), Target.Name().c_str()) == 0) {
    FlushFolder(Target.Folder());
    return true;
  }
  const bool renameRefused = ok && RenameRefused(errno);
  ::unlinkat(Target.Folder(), temp.c_str(), 0);
  return Old != nullptr && (!sameAccess || renameRefused) && WriteInPlace(Target.File(), Bytes);
}

}  // namespace

bool WriteFileWhole(const std::string& FileName, const std::string& Bytes) {
  std::string written;
  TFileInFolder target;
  if (!PrepareStoredFileToWrite(SystemName(FileName), written) || !target.Open(written)) return false;
  if (!target.Exists()) return ReplaceBeside(target, nullptr, Bytes);
  struct stat old {};
  const bool ok = ::fstat(target.File(), &old) == 0 && S_ISREG(old.st_mode) && ReplaceBeside(target, &old, Bytes);
  return target.CloseFile() && ok;
}

// Replacing a file whole or not at all, on a file system that fills up and
// in a directory that refuses new files; the file replaced is the one a
// write in place would reach, with its owner, group and mode.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "TempDir.h"
#include "platform/base/WholeFile.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/PermissionBits.h"

// Folder flushes fail while this is set, as a failing disk's would: the
// code under test is linked in, so its calls come here before the C library.
static std::atomic<bool> gFolderFlushFails{false};
extern "C" int fsync(int Fd) {
  struct stat info {};
  if (gFolderFlushFails && ::fstat(Fd, &info) == 0 && S_ISDIR(info.st_mode)) return errno = EIO, -1;
  return reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"))(Fd);
}

namespace {

// What this thread mounts from now on stays in a mount namespace of its own.
bool OwnMountNamespace() {
  return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

int EntriesIn(const std::string& Dir) {
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(Dir)) ++entries, (void)e;
  return entries;
}

// Writes Path until the file system refuses more, to its last page.
void FillUp(const std::string& Path) {
  const int fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  const std::string page(4096, 'f');
  while (::write(fd, page.data(), page.size()) == ssize_t(page.size())) {
  }
  ::close(fd);
}

// A small tmpfs of its own, in a mount namespace of this thread's own, that
// holds three files at most unless Options say otherwise.
class TSmallFileSystem {
 public:
  explicit TSmallFileSystem(const char* Options = "size=64k,nr_inodes=4") {
    if (!OwnMountNamespace()) return;
    FMounted = ::mount("tamblin", FDir.Path().c_str(), "tmpfs", 0, Options) == 0;
  }
  ~TSmallFileSystem() {
    if (FMounted) ::umount2(FDir.Path().c_str(), MNT_DETACH);
  }
  bool Mounted() const { return FMounted; }
  bool SetFiles(int Count) {
    const std::string options = "nr_inodes=" + std::to_string(Count + 1);
    return ::mount(nullptr, FDir.Path().c_str(), nullptr, MS_REMOUNT, options.c_str()) == 0;
  }
  std::string File(const std::string& Name) const { return FDir.File(Name); }
  const std::string& Path() const { return FDir.Path(); }

 private:
  TTempDir FDir;
  bool FMounted = false;
};

TEST(WholeFile, AFullFileSystemLeavesTheOldFileWhole) {
  if (::geteuid() != 0) GTEST_SKIP() << "a tmpfs of its own needs root";
  TSmallFileSystem fs;
  if (!fs.Mounted()) GTEST_SKIP() << "no tmpfs of its own: " << std::strerror(errno);
  const std::string file = fs.File("IPAddress.dat");
  const std::string old(6000, 'o'), longer(20000, 'n');
  WriteBytes(file, old);
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  ASSERT_TRUE(fs.SetFiles(2));
  FillUp(fs.File("filler"));

  // No file can be made beside it: written in place it would be cut.
  EXPECT_FALSE(WriteFileWhole(file, longer));
  EXPECT_EQ(ReadBytes(file), old);

  // One can, but the space runs out midway.
  ASSERT_TRUE(fs.SetFiles(3));
  EXPECT_FALSE(WriteFileWhole(file, longer));
  EXPECT_EQ(ReadBytes(file), old);
  EXPECT_EQ(EntriesIn(fs.Path()), 2);  // nothing left beside it

  std::filesystem::remove(fs.File("filler"));
  EXPECT_TRUE(WriteFileWhole(file, longer));
  EXPECT_EQ(ReadBytes(file), longer);
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(EntriesIn(fs.Path()), 1);
}

// A writable file in a directory the user may not write is updated where it
// lies, the one way left.
TEST(WholeFile, ADirectoryThatRefusesNewFilesHasItsFileWrittenInPlace) {
  TTempDir dir;
  const std::string file = dir.File("Settings.ini");
  WriteBytes(file, "old");
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
  {
    TPermissionBitsHold held;
    ASSERT_TRUE(held.Held());
    EXPECT_TRUE(WriteFileWhole(file, "new"));
    EXPECT_FALSE(WriteFileWhole(dir.File("Other.ini"), "x"));
  }
  ::chmod(dir.Path().c_str(), 0755);
  EXPECT_EQ(ReadBytes(file), "new");
  EXPECT_EQ(EntriesIn(dir.Path()), 1);
}

struct stat StatOf(const std::string& Path) {
  struct stat info {};
  EXPECT_EQ(::lstat(Path.c_str(), &info), 0) << Path;
  return info;
}

// Owner, group, mode and access ACL.
std::string AccessOf(const std::string& Path) {
  char acl[256], text[64];
  const ssize_t n = ::getxattr(Path.c_str(), "system.posix_acl_access", acl, sizeof acl);
  const struct stat info = StatOf(Path);
  std::snprintf(text, sizeof text, "%u:%u %o ", info.st_uid, info.st_gid, info.st_mode & 07777);
  return text + std::string(acl, size_t(std::max<ssize_t>(n, 0)));
}

// Through a symlink, to a file the user may not write, and over a file of
// another owner and group.
TEST(WholeFile, TheWriteGoesWhereAWriteInPlaceWouldGoAndKeepsWhatTheFileIs) {
  TTempDir dir;
  std::filesystem::create_directory(dir.File("shared"));
  const std::string real = dir.File("shared/IPAddress.dat");
  WriteBytes(real, "old");
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  const std::string link = dir.File("IPAddress.dat");
  ASSERT_EQ(::symlink("shared/IPAddress.dat", link.c_str()), 0);

  EXPECT_TRUE(WriteFileWhole(link, "new"));
  EXPECT_TRUE(S_ISLNK(StatOf(link).st_mode));
  EXPECT_EQ(std::filesystem::read_symlink(link), "shared/IPAddress.dat");
  EXPECT_EQ(ReadBytes(real), "new");
  EXPECT_EQ(StatOf(real).st_mode & 07777, 0640u);
  EXPECT_EQ(EntriesIn(dir.File("shared")), 1);

  // A link to a file not yet there makes the file and stays a link.
  const std::string dangling = dir.File("Settings.ini");
  ASSERT_EQ(::symlink(dir.File("shared/Settings.ini").c_str(), dangling.c_str()), 0);
  EXPECT_TRUE(WriteFileWhole(dangling, "[Settings]"));
  EXPECT_TRUE(S_ISLNK(StatOf(dangling).st_mode));
  EXPECT_EQ(ReadBytes(dir.File("shared/Settings.ini")), "[Settings]");

  // A read-only file in a folder anyone may write: replacing it would be
  // allowed, writing it is not, so it stays as it is.
  const std::string readOnly = dir.File("shared/ReadOnly.dat");
  WriteBytes(readOnly, "keep");
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  ASSERT_EQ(::chmod(dir.File("shared").c_str(), 0777), 0);
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  const struct stat before = StatOf(readOnly);
  const std::string access = AccessOf(readOnly);
  ASSERT_TRUE(RunAsOrdinaryUser([&] {
    ASSERT_EQ(ReadBytes(readOnly), "keep") << "the folder is out of the user's reach";
    EXPECT_FALSE(WriteFileWhole(readOnly, "lost"));
  }));
  const struct stat after = StatOf(readOnly);
  EXPECT_EQ(ReadBytes(readOnly), "keep");
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(AccessOf(readOnly), access);
  EXPECT_EQ(EntriesIn(dir.File("shared")), 3);  // nothing left beside it

  // Root replaces a file of another owner and group and gives it back to
  // them, with its mode.
  if (::geteuid() != 0) return;
  ASSERT_EQ(::chown(real.c_str(), 4321, 1234), 0);
  ASSERT_EQ(::chmod(real.c_str(), 02640), 0);
  EXPECT_TRUE(WriteFileWhole(link, "newer"));
  EXPECT_EQ(ReadBytes(real), "newer");
  EXPECT_EQ(AccessOf(real), "4321:1234 2640 ");
}

// Root saves through a link into another user's folder, which that user
// keeps swapping with a root-only one: each folder ends with its own file
// alone, owned as the folder is. TAMBLIN_RACE_SAVES sets a longer run.
TEST(WholeFile, AFolderSwappedDuringTheSaveGetsNoStrayFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "saving as root into another user's folder needs root";
  TSmallFileSystem dir("size=64m");  // where a save costs no disk flush
  if (!dir.Mounted()) GTEST_SKIP() << "no tmpfs of its own: " << std::strerror(errno);
  const std::string user = dir.File("user"), mine = user + "/mine", root = user + "/root";
  for (const std::string& folder : {mine, root}) std::filesystem::create_directories(folder), WriteBytes(folder + "/Settings.ini", "old");
  for (const std::string& path : {user, mine, mine + "/Settings.ini"}) ASSERT_EQ(::chown(path.c_str(), 4321, 4321), 0);
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755) | ::chmod(root.c_str(), 0700), 0);
  ASSERT_EQ(::symlink("user/mine/Settings.ini", dir.File("Settings.ini").c_str()), 0);
  const pid_t swapper = ::fork();
  if (swapper == 0) {
    if (::syscall(SYS_setresgid, 4321, 4321, 4321) == 0 && ::syscall(SYS_setresuid, 4321, 4321, 4321) == 0)
      while (::syscall(SYS_renameat2, AT_FDCWD, mine.c_str(), AT_FDCWD, root.c_str(), RENAME_EXCHANGE) == 0) {
      }
    ::_exit(1);
  }
  const int saves = std::getenv("TAMBLIN_RACE_SAVES") != nullptr ? std::atoi(std::getenv("TAMBLIN_RACE_SAVES")) : 20000;
  int failed = 0, stray = 0;
  for (int i = 0; i < saves; ++i) failed += !WriteFileWhole(dir.File("Settings.ini"), "new");
  ::kill(swapper, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(swapper, &status, 0), swapper);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the folders were not swapped throughout";
  for (const std::string& folder : {mine, root})
    for (const auto& e : std::filesystem::directory_iterator(folder))
      stray += e.path().filename() != "Settings.ini" || StatOf(e.path()).st_uid != StatOf(folder).st_uid;
  EXPECT_EQ(ReadBytes(mine + "/Settings.ini") + ReadBytes(root + "/Settings.ini"), "newnew") << "each folder saved into";
  EXPECT_EQ(failed + stray, 0) << failed << " failed and " << stray << " stray files in " << saves << " saves";
}

// An ACL in the kernel's form: rw for owner, group, mask and User, none for others.
bool SetAcl(const std::string& Path, const char* Kind, uint32_t User) {
  const uint32_t acl[11] = {2, 0x60001, ~0u, 0x60002, User, 0x60004, ~0u, 0x60010, ~0u, 0x20, ~0u};
  return ::setxattr(Path.c_str(), Kind, acl, sizeof acl, 0) == 0;
}

// A shared folder of another user, whose default ACL names a third one.
// Saved by nobody: a file of 1001:2000 mode 0660 that its ACL lets nobody
// write; by root: that file again, and one without an ACL; all while
// folder flushes fail. Then, the folder made sticky, by nobody again, with
// a file of its own; then a file mounted over the name. Each save is one,
// and everyone keeps exactly the access they had.
TEST(WholeFile, EveryoneKeepsTheAccessTheyHadAndASaveStandsOnceRenamed) {
  if (::geteuid() != 0) GTEST_SKIP() << "files of other owners and a bind mount need root";
  TTempDir dir;
  const std::string named = dir.File("IPAddress.dat"), plain = dir.File("Settings.ini"), own = dir.File("Own.ini");
  for (const std::string& file : {named, plain, own}) WriteBytes(file, "old");
  ASSERT_EQ(::chown(named.c_str(), 1001, 2000) | ::chown(own.c_str(), 65534, 65534) | ::chmod(plain.c_str(), 0640), 0);
  ASSERT_TRUE(SetAcl(named, "system.posix_acl_access", 65534));  // and mode 0660
  ASSERT_EQ(::chown(dir.Path().c_str(), 4321, 4321) | ::chmod(dir.Path().c_str(), 0777), 0);
  ASSERT_TRUE(SetAcl(dir.Path(), "system.posix_acl_default", 1234));
  const std::string access = AccessOf(named) + AccessOf(plain) + AccessOf(own);

  gFolderFlushFails = true;
  ASSERT_TRUE(RunAsOrdinaryUser([&] { EXPECT_TRUE(WriteFileWhole(named, "nobody's")); }));
  EXPECT_EQ(ReadBytes(named), "nobody's");
  EXPECT_TRUE(WriteFileWhole(named, "root's") && WriteFileWhole(plain, "root's"));
  gFolderFlushFails = false;
  EXPECT_EQ(ReadBytes(named) + ReadBytes(plain), "root'sroot's");
  ASSERT_EQ(::chmod(dir.Path().c_str(), 01777), 0);
  ASSERT_TRUE(RunAsOrdinaryUser([&] { EXPECT_TRUE(WriteFileWhole(named, "sticky") && WriteFileWhole(own, "own")); }));
  EXPECT_EQ(ReadBytes(named) + ReadBytes(own), "stickyown");
  EXPECT_EQ(AccessOf(named) + AccessOf(plain) + AccessOf(own), access);

  if (!OwnMountNamespace()) GTEST_SKIP() << "no mount namespace of its own: " << std::strerror(errno);
  ASSERT_EQ(::mount(named.c_str(), plain.c_str(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
  EXPECT_TRUE(WriteFileWhole(plain, "mounted"));
  ASSERT_EQ(::umount2(plain.c_str(), MNT_DETACH), 0);
  EXPECT_EQ(ReadBytes(named), "mounted");
  EXPECT_EQ(AccessOf(named) + AccessOf(plain) + AccessOf(own), access);
  EXPECT_EQ(EntriesIn(dir.Path()), 3);
}

}  // namespace

#include "platform/base/FileInFolder.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>

namespace {

// As many links in a row as the kernel follows before it gives up (ELOOP).
constexpr int kMaxLinks = 40;

}  // namespace

TFileInFolder::~TFileInFolder() {
  CloseFile();
  if (FFolder >= 0) ::close(FFolder);
}

bool TFileInFolder::CloseFile() {
  const int file = FFile;
  FFile = -1;
  return file < 0 || ::close(file) == 0;
}

// Opens the folder of Path, read from the folder open now (a link's own
// folder) or from the working directory at first, and keeps Path's last
// part as the name. The folders on the way are followed as an open
// follows them.
bool TFileInFolder::Enter(const std::string& Path) {
  const std::string::size_type slash = Path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : Path.substr(0, slash + 1);
  const int next = ::openat(FFolder >= 0 ? FFolder : AT_FDCWD, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  const int error = errno;
  if (FFolder >= 0) ::close(FFolder);
  FFolder = next;
  FName = slash == std::string::npos ? Path : Path.substr(slash + 1);
  errno = error;
  if (next < 0) return false;
  // A name that ends in a folder is no file to write.
  if (FName.empty() || FName == "." || FName == "..") {
    errno = EISDIR;
    return false;
  }
  return true;
}

bool TFileInFolder::ReadLink(std::string& Link) const {
  char link[PATH_MAX];
  const ssize_t n = ::readlinkat(FFolder, FName.c_str(), link, sizeof link);
  if (n < 0) return false;
  if (size_t(n) == sizeof link) {
    errno = ENAMETOOLONG;
    return false;
  }
  Link.assign(link, size_t(n));
  return true;
}

bool TFileInFolder::Open(const std::string& FileName) {
  if (!Enter(FileName)) return false;
  // The open itself tells a link from a file: no look at the name before
  // it that the open could disagree with.
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    FFile = ::openat(FFolder, FName.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    if (FFile >= 0 || errno == ENOENT) return true;
    if (errno != ELOOP) return false;
    std::string link;
    if (ReadLink(link)) {
      if (!Enter(link)) return false;
    } else if (errno != EINVAL) {  // EINVAL: the link was replaced by a file meanwhile
      return false;
    }
  }
  errno = ELOOP;
  return false;
}

#include "platform/base/UserStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "platform/base/SysUtils.h"
#include "platform/base/SystemText.h"
#include "platform/base/UserStoreSeam.h"

namespace {

struct TUserStore {
  std::string ProgramFolder;  // with its trailing '/'
  bool Protected = false;
  // With their trailing '/'; empty when no home is known, and the files
  // then stay where they are named.
  std::string ConfigFolder;
  std::string DataFolder;
};

// The FHS's static trees: no program writes there at run time.
const std::vector<std::string> kStaticTrees = {"/usr/", "/opt/"};

bool FolderProtected(const std::string& Folder, const std::vector<std::string>& StaticTrees) {
  if (Folder.empty()) return false;
  for (const std::string& tree : StaticTrees)
    if (Folder.compare(0, tree.size(), tree) == 0) return true;
  return ::faccessat(AT_FDCWD, Folder.c_str(), W_OK, AT_EACCESS) != 0;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  const struct passwd* user = ::getpwuid(::geteuid());
  return user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/' ? user->pw_dir : "";
}

// The XDG base folder Variable names, or Fallback under the home, with the
// delivery's own folder in it.
std::string StoreFolder(const char* Variable, const char* Fallback) {
  const char* value = std::getenv(Variable);
  std::string base;
  if (value != nullptr && value[0] == '/') {
    base = value;
  } else {
    const std::string home = HomeFolder();
    if (home.empty()) return "";
    base = IncludeTrailingPathDelimiter(home) + Fallback;
  }
  return IncludeTrailingPathDelimiter(base) + TAMBLIN_USER_STORE + PathDelim;
}

TUserStore Decide(const std::string& ProgramFolder, const std::vector<std::string>& StaticTrees) {
  TUserStore store;
  store.ProgramFolder = ProgramFolder;
  store.Protected = FolderProtected(ProgramFolder, StaticTrees);
  if (store.Protected) {
    store.ConfigFolder = StoreFolder("XDG_CONFIG_HOME", ".config");
    store.DataFolder = StoreFolder("XDG_DATA_HOME", ".local/share");
  }
  return store;
}

std::mutex gStoreLock;
std::optional<TUserStore> gStore;

TUserStore CurrentStore() {
  std::lock_guard<std::mutex> guard(gStoreLock);
  if (!gStore) gStore = Decide(SystemName(ExecutableDir()), kStaticTrees);
  return *gStore;
}

// The path in the store that FileName goes to; empty when it stays where it
// is named.
std::string StorePathOf(const std::string& FileName) {
  const TUserStore store = CurrentStore();
  if (!store.Protected || ExtractFilePath(FileName) != store.ProgramFolder) return "";
  const std::string name = ExtractFileName(FileName);
  if (name.empty() || name == "." || name == "..") return "";
  const std::string& folder = SameText(ExtractFileExt(name), ".ini") ? store.ConfigFolder : store.DataFolder;
  return folder.empty() ? "" : folder + name;
}

bool IsKind(const std::string& Name, mode_t Kind) {
  struct stat info {};
  return ::stat(Name.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == Kind;
}

bool ReadableDefault(const std::string& FileName) {
  return IsKind(FileName, S_IFREG) && ::faccessat(AT_FDCWD, FileName.c_str(), R_OK, AT_EACCESS) == 0;
}

// Every missing folder of Folder, made as XDG asks (0700); folders that
// exist keep their mode.
bool MakeFolders(const std::string& Folder) {
  for (std::string::size_type slash = Folder.find(PathDelim, 1);; slash = Folder.find(PathDelim, slash + 1)) {
    const std::string part = Folder.substr(0, slash);
    if (!IsKind(part, S_IFDIR) && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

}  // namespace

void DecideUserStore(const std::string& ProgramFolder, const std::vector<std::string>& StaticTrees) {
  TUserStore store = Decide(ProgramFolder, StaticTrees);
  std::lock_guard<std::mutex> guard(gStoreLock);
  gStore = std::move(store);
}

std::string StoredFileToRead(const std::string& FileName) {
  const std::string stored = StorePathOf(FileName);
  if (stored.empty()) return FileName;
  // Only a store that surely holds no copy lets the default through: one
  // that cannot be looked into may hold the user's own.
  struct stat info {};
  if (::lstat(stored.c_str(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR)) return stored;
  return ReadableDefault(FileName) ? FileName : stored;
}

std::string StoredFileToWrite(const std::string& FileName) {
  const std::string stored = StorePathOf(FileName);
  return stored.empty() ? FileName : stored;
}

bool PrepareStoredFileToWrite(const std::string& FileName, std::string& Path) {
  Path = StoredFileToWrite(FileName);
  return Path == FileName || MakeFolders(ExtractFileDir(Path));
}

std::string WrittenFileText(const std::string& FileName) {
  return ProgramText(StoredFileToWrite(SystemName(FileName)));
}

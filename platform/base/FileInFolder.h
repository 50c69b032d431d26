#pragma once
// A file named by a path, looked up once: the folder it is in stays open,
// and everything done to the file afterwards is done from that folder, so
// that a folder of the path swapped meanwhile cannot send one step here and
// the next one elsewhere.
#include <string>

class TFileInFolder {
 public:
  TFileInFolder() = default;
  ~TFileInFolder();
  TFileInFolder(const TFileInFolder&) = delete;
  TFileInFolder& operator=(const TFileInFolder&) = delete;

  // Follows FileName through every symlink, as an open follows it, to the
  // folder and name of the file a write in place would reach, and opens
  // that file for writing without cutting it. A missing file, or the
  // missing target of a dangling link, is where a new file goes: Exists()
  // is false then. False with errno set when the name cannot be followed,
  // its folder cannot be opened, or the file is there but the kernel does
  // not let this process write it.
  bool Open(const std::string& FileName);

  // The folder, opened for use as the base of *at calls (O_PATH).
  int Folder() const { return FFolder; }
  // The file's name in Folder(): one part, no slash.
  const std::string& Name() const { return FName; }
  bool Exists() const { return FFile >= 0; }
  // The file itself, opened for writing; -1 when it does not exist.
  int File() const { return FFile; }
  // Closes the file; false when the close reports an error.
  bool CloseFile();

 private:
  bool Enter(const std::string& Path);
  bool ReadLink(std::string& Link) const;

  int FFolder = -1;
  int FFile = -1;
  std::string FName;
};

#pragma once
// Files the user keeps (settings, contacts) are replaced whole or not at
// all: a full disk, a crash or a kill in the middle of a write must never
// leave half a file where the old one was.
#include <string>

// Replaces the contents of FileName, in the program's 8-bit text like every
// file name (SystemText.h), with Bytes (making the file when it is
// missing), where a write in place would have gone; a file of a protected
// program folder goes to the user's store first (UserStore.h):
// - through a symlink, the file the link names is replaced and the link
//   kept;
// - a file this user may not write (as the kernel judges an open for
//   writing: mode bits, ACLs, a read-only mount) is refused and left alone;
// - the name is looked up once; all that follows is done from the folder
//   found then, so a folder of the path swapped meanwhile changes nothing;
// - the bytes go to a new file beside the target, made readable by its
//   owner only until it has exactly the old file's owner, group, mode and
//   access ACL (nothing a default ACL of the folder would add), flushed to
//   disk and renamed over the target: the save has succeeded then. The
//   directory is flushed after, so the new name survives a power loss. A
//   file with more than one hard link comes out of it with this name
//   alone, as any replacement by rename does.
// The file is written in place, its space reserved first, where that is the
// one way left to update it and keep who may use it: the new file cannot
// carry the old access (only root may give a file away), the directory
// refuses new files, or the rename alone is refused (a sticky folder, a
// file mounted over the name).
// False when the file could not be replaced; the old file is then as it
// was, wherever a file beside it could be made, and nothing is left beside.
bool WriteFileWhole(const std::string& FileName, const std::string& Bytes);

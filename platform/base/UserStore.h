#pragma once
// The files a program keeps beside itself ("Settings.ini", "IPAddress.dat"),
// where its folder is not the user's to write: each user keeps their own.
//
// Once per run, with the program's folder (ExecutableDir), the host decides
// whether that folder is protected:
// - the user may not write it, as the kernel judges an access with the
//   process's effective ids (mode bits, ACLs, a read-only mount); or
// - it lies under /usr or /opt, also for root: those trees hold static,
//   shareable files that may be mounted read-only, and a package's files
//   there are never changed while the program runs.
// A folder the user may write anywhere else (a build folder, a copy in the
// home) is not protected, and every file stays beside the program.
//
// On a protected folder, a file named directly in it goes to the user's
// store instead:
// - a profile (a name ending in ".ini") to $XDG_CONFIG_HOME/<store>/, any
//   other file to $XDG_DATA_HOME/<store>/; a variable that is unset or not
//   an absolute path stands for ~/.config or ~/.local/share;
// - a write goes to the store, its missing folders made with mode 0700;
// - a read takes the user's own copy in the store once it exists (whatever
//   state it is in, so that a copy the user cannot read is reported, never
//   passed over and written over); until then a regular file beside the
//   program that the user may read (defaults an administrator shipped).
//   An administrator's file the user may not read is none of theirs: they
//   start as without one, and the file itself is never written.
// The program's own code keeps naming the file beside the program; file
// opening in the host (FileExists, file streams, profiles, whole-file
// writes) goes where these routines say, and its messages name that path.
//
// The store is worked out in the system's bytes: the program's folder as
// /proc/self/exe names it, $HOME and the XDG variables as they are. So the
// routines below take and give the system's names (SystemText.h), but for
// WrittenFileText, which speaks the program's text.
#include <string>

// The path a read of FileName opens.
std::string StoredFileToRead(const std::string& FileName);

// The path a write of FileName replaces.
std::string StoredFileToWrite(const std::string& FileName);

// The same, for a write about to happen: the store's missing folders are
// made first. False, with errno set, when they cannot be.
bool PrepareStoredFileToWrite(const std::string& FileName, std::string& Path);

// The file a write of the program's FileName replaces, in the program's
// text: what a message about a failed write names.
std::string WrittenFileText(const std::string& FileName);

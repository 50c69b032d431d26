#pragma once
// Who may use a file: its owner, group, mode and access ACL, which a file
// replaced by another must hand on whole.
#include <sys/stat.h>

// Gives the file To exactly the owner, group, mode (set-ID bits included)
// and access ACL of the file From, whose status is Old. Whatever To took
// from its folder's default ACL is dropped: it grants what From granted,
// no more. False when To cannot carry all of it (only root may give a file
// away or to a group it is not in; a file system may hold no ACL); To's
// access is then unfinished and To is to be thrown away.
bool TakeOverAccess(int From, const struct stat& Old, int To);

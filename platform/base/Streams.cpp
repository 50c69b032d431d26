/*
 * Byte streams: TStream builds position, size, exact-count reads and writes, and copying on the
 * virtual Read, Write and Seek alone. TMemoryStream keeps the bytes in one block grown by realloc,
 * and TFileStream works on a descriptor. A file stream chooses its file through UserStore.h, so
 * reads and writes may reach a path other than the name given, and its error messages name that
 * path.
 */
#include "platform/base/Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/base/Consts.h"
#include "platform/base/Exceptions.h"
#include "platform/base/SysUtils.h"
#include "platform/base/SystemText.h"
#include "platform/base/UserStore.h"

// ---- TStream --------------------------------------------------------------

std::int64_t TStream::Position() { return Seek(0, soFromCurrent); }

void TStream::SetPosition(std::int64_t Pos) { Seek(Pos, soFromBeginning); }

// Works for any stream through Seek alone: it seeks to the end for the size and then back, so the
// position is unchanged afterwards.
std::int64_t TStream::Size() {
  std::int64_t pos = Seek(0, soFromCurrent);
  std::int64_t size = Seek(0, soFromEnd);
  Seek(pos, soFromBeginning);
  return size;
}

// The base stream has no storage to resize and ignores the call.
void TStream::SetSize(std::int64_t) {}

void TStream::ReadBuffer(void* Buffer, int Count) {
  // A short read throws instead of returning a partial count; a Count of zero or less does
  // nothing.
  if (Count > 0 && Read(Buffer, Count) != Count) throw EReadError(SReadError);
}

void TStream::WriteBuffer(const void* Buffer, int Count) {
  if (Count > 0 && Write(Buffer, Count) != Count) throw EWriteError(SWriteError);
}

std::int64_t TStream::CopyFrom(TStream* Source, std::int64_t Count) {
  // Count 0 means the whole of Source from its start, not the rest from the current position:
  // Source is rewound first.
  if (Count == 0) {
    Source->SetPosition(0);
    Count = Source->Size();
  }
  const std::int64_t total = Count;
  // The chunk holds between 1 and 61440 bytes, so a large Count allocates no more than that; Count
  // 100000 copies as 61440 and then 38560.
  std::vector<unsigned char> chunk(size_t(std::min<std::int64_t>(std::max<std::int64_t>(Count, 1), 61440)));
  while (Count > 0) {
    int n = int(std::min<std::int64_t>(Count, std::int64_t(chunk.size())));
    Source->ReadBuffer(chunk.data(), n);
    WriteBuffer(chunk.data(), n);
    Count -= n;
  }
  return total;
}

// ---- TMemoryStream --------------------------------------------------------

TMemoryStream::~TMemoryStream() { std::free(FMemory); }

void TMemoryStream::SetCapacity(std::int64_t NewCapacity) {
  if (NewCapacity == FCapacity) return;
  if (NewCapacity == 0) {
    std::free(FMemory);
    FMemory = nullptr;
    FCapacity = 0;
    return;
  }
  // realloc on a null block allocates a new one; when it fails, the old block and FCapacity stay
  // as they were.
  void* grown = std::realloc(FMemory, size_t(NewCapacity));
  if (grown == nullptr) throw EOutOfMemory(SMemoryStreamError);
  FMemory = static_cast<unsigned char*>(grown);
  FCapacity = NewCapacity;
}

void TMemoryStream::SetSize(std::int64_t NewSize) {
  if (NewSize < 0) NewSize = 0;
  if (NewSize > FCapacity) {
    // Grow in steps so that writing byte by byte stays linear.
    std::int64_t capacity = std::max<std::int64_t>(NewSize, FCapacity + FCapacity / 4);
    capacity = (capacity + 8191) & ~std::int64_t(8191);
    SetCapacity(capacity);
  }
  // Bytes added by growing read as zero.
  if (NewSize > FSize) std::memset(FMemory + FSize, 0, size_t(NewSize - FSize));
  FSize = NewSize;
  if (FPosition > FSize) FPosition = FSize;
}

void TMemoryStream::Clear() {
  SetCapacity(0);
  FSize = 0;
  FPosition = 0;
}

int TMemoryStream::Read(void* Buffer, int Count) {
  // A position at or past the end, which Seek allows, reads nothing.
  if (Count <= 0 || FPosition >= FSize) return 0;
  std::int64_t n = std::min<std::int64_t>(Count, FSize - FPosition);
  std::memcpy(Buffer, FMemory + FPosition, size_t(n));
  FPosition += n;
  return int(n);
}

int TMemoryStream::Write(const void* Buffer, int Count) {
  if (Count <= 0) return 0;
  std::int64_t end = FPosition + Count;
  // A position beyond the end (after a Seek) leaves a zero-filled gap.
  if (end > FSize) SetSize(end);
  std::memmove(FMemory + FPosition, Buffer, size_t(Count));
  FPosition = end;
  return Count;
}

std::int64_t TMemoryStream::Seek(std::int64_t Offset, int Origin) {
  switch (Origin) {
    case soFromBeginning: FPosition = Offset; break;
    case soFromCurrent: FPosition += Offset; break;
    case soFromEnd: FPosition = FSize + Offset; break;
    default: break;
  }
  // Only a negative result is clamped, to 0; a position past FSize is kept, and an unknown Origin
  // leaves it as it was.
  if (FPosition < 0) FPosition = 0;
  return FPosition;
}

void TMemoryStream::LoadFromStream(TStream* Stream) {
  Stream->SetPosition(0);
  std::int64_t count = Stream->Size();
  // The block is sized once up front, then filled in pieces of at most 2^30 bytes so that each
  // count fits an int.
  SetSize(count);
  FPosition = 0;
  std::int64_t done = 0;
  while (done < count) {
    int n = int(std::min<std::int64_t>(count - done, 1 << 30));
    Stream->ReadBuffer(FMemory + done, n);
    done += n;
  }
}

void TMemoryStream::LoadFromFile(const std::string& FileName) {
  TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&file);
}

void TMemoryStream::SaveToStream(TStream* Stream) {
  std::int64_t done = 0;
  while (done < FSize) {
    int n = int(std::min<std::int64_t>(FSize - done, 1 << 30));
    Stream->WriteBuffer(FMemory + done, n);
    done += n;
  }
}

void TMemoryStream::SaveToFile(const std::string& FileName) {
  // fmCreate makes the file or cuts an existing one to zero length before the bytes are written.
  TFileStream file(FileName, fmCreate);
  SaveToStream(&file);
}

// ---- TFileStream ----------------------------------------------------------

// A stream that writes opens the file a write goes to, one that only reads
// the file a read takes (UserStore.h); its messages name that file.
TFileStream::TFileStream(const std::string& FileName, unsigned Mode) {
  const std::string name = SystemName(FileName);
  std::string opened = name;
  if (Mode == fmCreate) {
    // When no stored file can be prepared, no open is attempted and the constructor throws
    // EFCreateError.
    if (PrepareStoredFileToWrite(name, opened))
      FHandle = ::open(opened.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    FFileName = ProgramText(opened);
    if (FHandle < 0) throw EFCreateError(Format(SFCreateError, FFileName));
  } else {
    int flags = O_RDONLY;
    // The low two bits of Mode choose the access; any other value there opens for reading only.
    if ((Mode & 3) == fmOpenWrite) flags = O_WRONLY;
    if ((Mode & 3) == fmOpenReadWrite) flags = O_RDWR;
    // A file opened without being made is there already: no folders to make.
    opened = flags == O_RDONLY ? StoredFileToRead(name) : StoredFileToWrite(name);
    FHandle = ::open(opened.c_str(), flags | O_CLOEXEC);
    FFileName = ProgramText(opened);
    struct stat info {};
    // A folder opens read-only without error but cannot serve as a file stream, so it is closed
    // and reported as an open failure.
    if (FHandle >= 0 && (::fstat(FHandle, &info) != 0 || S_ISDIR(info.st_mode))) {
      ::close(FHandle);
      FHandle = -1;
    }
    if (FHandle < 0) throw EFOpenError(Format(SFOpenError, FFileName));
  }
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

int TFileStream::Read(void* Buffer, int Count) {
  int done = 0;
  // Retries interrupted and partial reads and stops at end of file or an error, so a result below
  // Count means a short read.
  while (done < Count) {
    ssize_t n = ::read(FHandle, static_cast<char*>(Buffer) + done, size_t(Count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += int(n);
  }
  return done;
}

int TFileStream::Write(const void* Buffer, int Count) {
  int done = 0;
  while (done < Count) {
    ssize_t n = ::write(FHandle, static_cast<const char*>(Buffer) + done, size_t(Count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += int(n);
  }
  return done;
}

std::int64_t TFileStream::Seek(std::int64_t Offset, int Origin) {
  // Any Origin that is neither current nor end counts as from the beginning.
  int whence = Origin == soFromCurrent ? SEEK_CUR : Origin == soFromEnd ? SEEK_END : SEEK_SET;
  off_t pos = ::lseek(FHandle, off_t(Offset), whence);
  return pos < 0 ? -1 : std::int64_t(pos);
}

void TFileStream::SetSize(std::int64_t NewSize) {
  std::int64_t pos = Position();
  if (::ftruncate(FHandle, off_t(NewSize)) != 0) throw EWriteError(SWriteError);
  // The position stays where it was unless it now lies past the new end, in which case it moves to
  // that end.
  if (pos > NewSize) Seek(NewSize, soFromBeginning);
}

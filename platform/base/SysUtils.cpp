/*
 * Implements the routines declared in SysUtils.h over plain 8-bit strings. FormatArgs walks the
 * format once and takes one TVarRec per directive, in order. It builds the text with the Digits,
 * MinDigits and Pad helpers, which IntToStr and IntToHex also use. StrToInt and StrToIntDef both
 * rest on TryStrToInt. Names passed to the system go through SystemName (for FileExists also
 * through StoredFileToRead), and paths coming back go through ProgramText. The argument list is
 * shared state behind one mutex and stays empty until SetCommandLine is called.
 */
#include "platform/base/SysUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <mutex>

#include "platform/base/Consts.h"
#include "platform/base/Exceptions.h"
#include "platform/base/SystemText.h"
#include "platform/base/UserStore.h"

namespace {

// Every malformed directive, missing argument or kind mismatch in FormatArgs ends here, quoting
// the whole format string.
[[noreturn]] void BadFormat(const std::string& fmt) {
  throw EConvertError("Format '" + fmt + "' invalid or incompatible with argument");
}

// Pads with spaces on the right when left is set, else on the left. Text that is already as wide
// or wider is never cut, and width 0 leaves it as is.
std::string Pad(std::string text, int width, bool left) {
  if (width > 0 && int(text.size()) < width) {
    std::string fill(size_t(width) - text.size(), ' ');
    text = left ? text + fill : fill + text;
  }
  return text;
}

// Builds digits from the least significant end by inserting at the front, and the do-while yields
// "0" for zero. Example: 255 in base 16 gives "F", then "FF".
std::string Digits(std::uint64_t value, unsigned base) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  do {
    out.insert(out.begin(), kDigits[value % base]);
    value /= base;
  } while (value != 0);
  return out;
}

// Prepends zeros up to precision digits, and the -1 FormatArgs uses for no precision never pads.
// Example: "7" with 3 gives "007".
std::string MinDigits(std::string digits, int precision) {
  if (precision > int(digits.size())) digits.insert(0, size_t(precision) - digits.size(), '0');
  return digits;
}

}  // namespace

// Directives use Args strictly left to right, and %% uses none. Surplus arguments are ignored,
// while too few raise.
std::string FormatArgs(const std::string& Fmt, const std::vector<TVarRec>& Args) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < Fmt.size(); ++i) {
    if (Fmt[i] != '%') {
      out += Fmt[i];
      continue;
    }
    // A lone '%' at the end of the format is an error, and so is a '-' with nothing after it.
    if (++i >= Fmt.size()) BadFormat(Fmt);
    if (Fmt[i] == '%') {
      out += '%';
      continue;
    }
    bool left = false;
    if (Fmt[i] == '-') {
      left = true;
      if (++i >= Fmt.size()) BadFormat(Fmt);
    }
    // Precision -1 means none was given, while "%.d" sets it to 0. Width and precision stop
    // growing at 100000, so a longer digit run leaves a digit where the letter belongs and ends in
    // BadFormat.
    int width = 0, precision = -1;
    while (i < Fmt.size() && Fmt[i] >= '0' && Fmt[i] <= '9' && width < 100000) width = width * 10 + (Fmt[i++] - '0');
    if (i < Fmt.size() && Fmt[i] == '.') {
      precision = 0;
      ++i;
      while (i < Fmt.size() && Fmt[i] >= '0' && Fmt[i] <= '9' && precision < 100000)
        precision = precision * 10 + (Fmt[i++] - '0');
    }
    if (i >= Fmt.size() || next >= Args.size()) BadFormat(Fmt);
    const TVarRec& arg = Args[next++];
    std::string text;
    switch (Fmt[i]) {
      case 'd': case 'D':
        if (arg.Kind == TVarRec::vtInteger) {
          // The magnitude is taken in unsigned arithmetic, so the most negative 64-bit value
          // negates without overflow. The sign goes before the zero padding, so "%.3d" of -7 gives
          // "-007".
          std::uint64_t magnitude = arg.Int < 0 ? 0 - std::uint64_t(arg.Int) : std::uint64_t(arg.Int);
          text = (arg.Int < 0 ? "-" : "") + MinDigits(Digits(magnitude, 10), precision);
        } else if (arg.Kind == TVarRec::vtUnsigned) {
          text = MinDigits(Digits(arg.UInt, 10), precision);
        } else {
          BadFormat(Fmt);
        }
        break;
      case 'u': case 'U':
        // A signed argument is taken as its low 32 bits, so -1 prints as 4294967295.
        if (arg.Kind == TVarRec::vtInteger) text = MinDigits(Digits(std::uint32_t(arg.Int), 10), precision);
        else if (arg.Kind == TVarRec::vtUnsigned) text = MinDigits(Digits(arg.UInt, 10), precision);
        else BadFormat(Fmt);
        break;
      case 'x': case 'X':
        // Negative 32-bit values print as their two's complement, as the host does.
        if (arg.Kind == TVarRec::vtInteger)
          text = MinDigits(Digits(arg.Int < 0 && arg.Int >= INT32_MIN ? std::uint32_t(arg.Int)
                                                                       : std::uint64_t(arg.Int), 16),
                           precision);
        else if (arg.Kind == TVarRec::vtUnsigned) text = MinDigits(Digits(arg.UInt, 16), precision);
        else BadFormat(Fmt);
        break;
      case 's': case 'S':
        if (arg.Kind != TVarRec::vtString) BadFormat(Fmt);
        // Precision cuts the text to that many chars; the width applied afterwards only pads.
        text = precision >= 0 && size_t(precision) < arg.Str.size() ? arg.Str.substr(0, size_t(precision)) : arg.Str;
        break;
      case 'f': case 'F': {
        if (arg.Kind != TVarRec::vtFloat) BadFormat(Fmt);
        char buffer[400];
        // With no precision two decimals are printed, and a larger precision is held to 18.
        // Example: "%f" of 3.14159 gives "3.14".
        std::snprintf(buffer, sizeof buffer, "%.*f", precision < 0 ? 2 : std::min(precision, 18), arg.Float);
        text = buffer;
        break;
      }
      default:
        BadFormat(Fmt);
    }
    out += Pad(std::move(text), width, left);
  }
  return out;
}

// The int64 reaches Format as vtInteger unchanged, so the whole 64-bit range prints.
std::string IntToStr(std::int64_t Value) { return Format("%d", Value); }

// Example: IntToHex(255, 4) gives "00FF", and Digits 0 adds no zeros.
std::string IntToHex(std::uint64_t Value, int Digits) { return MinDigits(::Digits(Value, 16), Digits); }

// After trimming it accepts an optional sign, then "$" or "0x"/"0X" for hex, then at least one
// digit. Since the sign comes first, "-$10" parses while "$-10" fails.
bool TryStrToInt(const std::string& S, int& Value) {
  std::string s = Trim(S);
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  unsigned base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= s.size()) return false;
  std::uint64_t value = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    unsigned digit;
    if (c >= '0' && c <= '9') digit = unsigned(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f') digit = unsigned(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F') digit = unsigned(c - 'A' + 10);
    else return false;
    value = value * base + digit;
    // The check runs after every digit, so the accumulator stays far below 64 bits and any value
    // wider than 32 bits fails at once.
    if (value > 0xFFFFFFFFull) return false;
  }
  // Example: "-2147483648" passes with value 0x80000000, while "2147483648" fails.
  if (base == 10) {
    // Decimal must fit a signed 32-bit integer.
    if (negative ? value > 0x80000000ull : value > 0x7FFFFFFFull) return false;
    Value = negative ? int(-std::int64_t(value)) : int(value);
  } else {
    // Hexadecimal covers all 32 bits ($FFFFFFFF is -1).
    std::int32_t bits = std::int32_t(std::uint32_t(value));
    Value = negative ? -bits : bits;
  }
  return true;
}

int StrToInt(const std::string& S) {
  int value = 0;
  if (!TryStrToInt(S, value)) throw EConvertError(Format(SInvalidInteger, S));
  return value;
}

int StrToIntDef(const std::string& S, int Default) {
  int value = 0;
  return TryStrToInt(S, value) ? value : Default;
}

// Any byte up to ' ' counts as a blank, tabs and line breaks included. Bytes from 0x80 up are kept
// thanks to the unsigned cast.
std::string TrimLeft(const std::string& S) {
  size_t first = 0;
  while (first < S.size() && static_cast<unsigned char>(S[first]) <= ' ') ++first;
  return S.substr(first);
}

std::string TrimRight(const std::string& S) {
  size_t end = S.size();
  while (end > 0 && static_cast<unsigned char>(S[end - 1]) <= ' ') --end;
  return S.substr(0, end);
}

std::string Trim(const std::string& S) { return TrimLeft(TrimRight(S)); }

std::string UpperCase(const std::string& S) {
  std::string out = S;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

std::string LowerCase(const std::string& S) {
  std::string out = S;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

int CompareText(const std::string& S1, const std::string& S2) {
  size_t n = std::min(S1.size(), S2.size());
  for (size_t i = 0; i < n; ++i) {
    int a = static_cast<unsigned char>(S1[i]), b = static_cast<unsigned char>(S2[i]);
    // Only ASCII letters are folded. The result is the difference of the first unequal folded
    // bytes, else of the lengths, so "abc" vs "ABD" and "ab" vs "abc" both give -1.
    if (a >= 'a' && a <= 'z') a -= 32;
    if (b >= 'a' && b <= 'z') b -= 32;
    if (a != b) return a - b;
  }
  return int(S1.size()) - int(S2.size());
}

bool SameText(const std::string& S1, const std::string& S2) { return CompareText(S1, S2) == 0; }

int CompareStr(const std::string& S1, const std::string& S2) {
  size_t n = std::min(S1.size(), S2.size());
  for (size_t i = 0; i < n; ++i) {
    int a = static_cast<unsigned char>(S1[i]), b = static_cast<unsigned char>(S2[i]);
    if (a != b) return a - b;
  }
  return int(S1.size()) - int(S2.size());
}

std::string ExtractFilePath(const std::string& FileName) {
  size_t slash = FileName.rfind(PathDelim);
  return slash == std::string::npos ? std::string() : FileName.substr(0, slash + 1);
}

std::string ExtractFileDir(const std::string& FileName) {
  size_t slash = FileName.rfind(PathDelim);
  if (slash == std::string::npos) return std::string();
  // A file directly under the root keeps "/" as its folder instead of an empty string.
  return slash == 0 ? std::string("/") : FileName.substr(0, slash);
}

std::string ExtractFileName(const std::string& FileName) {
  size_t slash = FileName.rfind(PathDelim);
  return slash == std::string::npos ? FileName : FileName.substr(slash + 1);
}

std::string ExtractFileExt(const std::string& FileName) {
  size_t dot = FileName.rfind('.');
  size_t slash = FileName.rfind(PathDelim);
  // A dot before the last '/' belongs to a folder, so "/a.b/c" has no extension, while
  // "/a/.bashrc" gives ".bashrc".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  return FileName.substr(dot);
}

std::string ChangeFileExt(const std::string& FileName, const std::string& Extension) {
  size_t dot = FileName.rfind('.');
  size_t slash = FileName.rfind(PathDelim);
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return FileName + Extension;
  return FileName.substr(0, dot) + Extension;
}

std::string IncludeTrailingPathDelimiter(const std::string& S) {
  return !S.empty() && S.back() == PathDelim ? S : S + PathDelim;
}

std::string ExcludeTrailingPathDelimiter(const std::string& S) {
  // A lone "/" is left alone so that the root stays a path.
  return S.size() > 1 && S.back() == PathDelim ? S.substr(0, S.size() - 1) : S;
}

bool FileExists(const std::string& FileName) {
  struct stat info {};
  // FileExists checks the path a read would open, which may be the user's store copy.
  // DirectoryExists and DeleteFile use the name as given.
  return !FileName.empty() && ::stat(StoredFileToRead(SystemName(FileName)).c_str(), &info) == 0 &&
         S_ISREG(info.st_mode);
}

bool DirectoryExists(const std::string& Name) {
  struct stat info {};
  return !Name.empty() && ::stat(SystemName(Name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool DeleteFile(const std::string& FileName) { return ::unlink(SystemName(FileName).c_str()) == 0; }

std::string ExecutablePath() {
  std::string path(256, '\0');
  for (;;) {
    // readlink adds no terminator and truncates silently, so a result that fills the buffer is
    // retried with twice the room. Only a shorter result is known to be whole.
    ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) return std::string();
    if (size_t(n) < path.size()) {
      path.resize(size_t(n));
      return ProgramText(path);
    }
    path.resize(path.size() * 2);
  }
}

std::string ExecutableDir() { return ExtractFilePath(ExecutablePath()); }

namespace {
std::mutex gArgsLock;
std::vector<std::string> gArgs;
}  // namespace

void SetCommandLine(int argc, char** argv) {
  std::lock_guard<std::mutex> guard(gArgsLock);
  gArgs.assign(argv, argv + argc);
}

int ParamCount() {
  std::lock_guard<std::mutex> guard(gArgsLock);
  // Entry 0 of the stored argv is the program and is not counted.
  return gArgs.empty() ? 0 : int(gArgs.size()) - 1;
}

std::string ParamStr(int Index) {
  // Index 0 comes from /proc/self/exe, not argv[0], and any index out of range gives an empty
  // string.
  if (Index == 0) return ExecutablePath();
  std::lock_guard<std::mutex> guard(gArgsLock);
  return Index > 0 && size_t(Index) < gArgs.size() ? ProgramText(gArgs[size_t(Index)]) : std::string();
}

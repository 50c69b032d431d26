/*
 * Each call reads or rewrites the named file on the spot through the profile functions, and the
 * object keeps nothing but the name. Integers travel as decimal text through the string calls, and
 * a failed write becomes an EIniFileException naming the file the write actually went to.
 */
#include "platform/base/IniFiles.h"

#include "platform/base/Consts.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Profile.h"
#include "platform/base/SysUtils.h"
#include "platform/base/UserStore.h"

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) const {
  return GetPrivateProfileString(Section, Ident, Default, FFileName, ProfileMaxChars);
}

int TIniFile::ReadInteger(const std::string& Section, const std::string& Ident, int Default) const {
  std::string text = ReadString(Section, Ident, "");
  // An empty value counts as missing, whether the key is absent or written as "Key=", so Default
  // comes back without any parse.
  return text.empty() ? Default : StrToIntDef(text, Default);
}

void TIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) {
  if (!WritePrivateProfileString(Section, Ident, Value, FFileName))
    throw EIniFileException(Format(SIniFileWriteError, WrittenFileText(FFileName)));
}

void TIniFile::WriteInteger(const std::string& Section, const std::string& Ident, int Value) {
  WriteString(Section, Ident, IntToStr(Value));
}

// The one conversion between the system's bytes and the program's 8-bit
// text: reversible for every byte sequence, and what it gives at the files.
#include <gtest/gtest.h>

#include <random>

#include "TempDir.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IniFiles.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "platform/base/SystemText.h"

namespace {

void ExpectRoundTrip(const std::string& Bytes) {
  ASSERT_EQ(SystemName(ProgramText(Bytes)), Bytes) << testing::PrintToString(Bytes);
}

TEST(SystemText, EveryByteSequenceComesBackAsItWas) {
  for (int a = 0; a < 256; ++a) {
    ExpectRoundTrip(std::string(1, char(a)));
    for (int b = 0; b < 256; ++b) ExpectRoundTrip({char(a), char(b)});
  }
  std::mt19937 random(31);
  for (int n = 0; n < 200000; ++n) {
    std::string bytes(random() % 12, '\0');
    // Mostly high bytes, where sequences begin, break and overlap.
    for (char& c : bytes) c = char(random() % 7 ? 0x80 | (random() & 0x7F) : random() & 0x7F);
    ExpectRoundTrip(bytes);
  }
}

TEST(SystemText, NamesTheTextHoldsReadAsWrittenOthersAsTheirBytes) {
  const std::pair<std::string, std::string> cases[] = {
      {"/home/ana/M\xc3\xbasica/tone.wav", "/home/ana/M\xfasica/tone.wav"},
      {"/home/\xc5\x81ukasz/tone.wav", "/home/\x84\x95\x80\x91ukasz/tone.wav"},
      {"\xff\xfe", "\x87\x9f\x87\x9e"},              // no UTF-8 at all
      {"\xc0\xaf", "\x84\x90\x82\x9f"},              // an overlong "/"
      {"a\x80z", "a\x80\x90z"},                      // a lone continuation byte
      {"next\xc2\x85line", "next\x84\x92\x80\x95line"},  // U+0085, a C1 control
      {"\xc2\xa0\xc3\xbf~", "\xa0\xff~"},
  };
  for (const auto& [system, text] : cases) {
    EXPECT_EQ(ProgramText(system), text);
    EXPECT_EQ(SystemName(text), system);
  }
  // A C1 byte of the program's own text that makes no pair is a character.
  EXPECT_EQ(SystemName("\x85\x80"), "\xc2\x85\xc2\x80");
}

TEST(SystemText, FilesAreReachedAndNamedByTheProgramsText) {
  TTempDir root;
  std::filesystem::create_directories(root.File("M\xc3\xbasica app/Settings.ini"));
  std::filesystem::create_directory(root.File("\xc5\x81ukasz"));
  const std::string folder = ProgramText(root.Path()) + "/M\xfasica app/";
  ASSERT_TRUE(DirectoryExists(folder));
  const std::string contacts = ProgramText(root.File("\xc5\x81ukasz/IPAddress.dat"));
  TStringList().SaveToFile(contacts);
  EXPECT_TRUE(FileExists(contacts));

  // A settings file that cannot be written: the message names it as shown.
  try {
    TIniFile(folder + "Settings.ini").WriteString("Settings", "RingTone", folder + "tone.wav");
    ADD_FAILURE() << "the write went through";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(e.Message(), "Unable to write to " + folder + "Settings.ini");
  }
  std::filesystem::remove(root.File("M\xc3\xbasica app/Settings.ini"));
  TIniFile(folder + "Settings.ini").WriteString("Settings", "RingTone", folder + "tone.wav");
  EXPECT_EQ(ReadBytes(root.File("M\xc3\xbasica app/Settings.ini")),
            "[Settings]\r\nRingTone=" + folder + "tone.wav\r\n");
}

}  // namespace

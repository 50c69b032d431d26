// A program folder the user may write keeps its files; a protected one
// sends them to the user's store and lends its own until the user has one.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "TempDir.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IniFiles.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "platform/base/UserStoreSeam.h"
#include "platform/base/WholeFile.h"
#include "tests/support/OrdinaryUser.h"

namespace {

class UserStore : public ::testing::Test {
 protected:
  UserStore() {
    ::mkdir(FProgram.c_str(), 0755);
    ::setenv("HOME", FRoot.Path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    ::setenv("XDG_DATA_HOME", (FRoot.Path() + "/data").c_str(), 1);
  }
  ~UserStore() override { DecideUserStore("", {}); }

  TTempDir FRoot;
  const std::string FProgram = FRoot.File("program") + "/";
  const std::string FConfigStore = FRoot.File(".config/tamblin/");
  const std::string FDataStore = FRoot.File("data/tamblin/");
};

TEST_F(UserStore, WritableFolderKeepsFilesBesideTheProgram) {
  DecideUserStore(FProgram, {});
  TIniFile(FProgram + "Settings.ini").WriteString("Settings", "Message", "away");
  ASSERT_TRUE(WriteFileWhole(FProgram + "IPAddress.dat", "Bob <10.0.0.2>\r\n"));
  EXPECT_EQ(ReadBytes(FProgram + "Settings.ini"), "[Settings]\r\nMessage=away\r\n");
  EXPECT_EQ(ReadBytes(FProgram + "IPAddress.dat"), "Bob <10.0.0.2>\r\n");
  EXPECT_FALSE(DirectoryExists(FRoot.File(".config")) || DirectoryExists(FRoot.File("data")));
}

TEST_F(UserStore, ProtectedFolderReadsTheDefaultsUntilTheUsersOwnCopyExists) {
  WriteBytes(FProgram + "Settings.ini", "[Settings]\r\nRingTime=7\r\n");
  DecideUserStore(FProgram, {FRoot.Path() + "/"});
  TIniFile settings(FProgram + "Settings.ini");
  EXPECT_EQ(settings.ReadInteger("Settings", "RingTime", 0), 7);
  EXPECT_FALSE(FileExists(FProgram + "IPAddress.dat"));

  settings.WriteString("Settings", "Message", "away");
  ASSERT_TRUE(WriteFileWhole(FProgram + "IPAddress.dat", "Bob <10.0.0.2>\r\n"));
  EXPECT_EQ(ReadBytes(FConfigStore + "Settings.ini"), "[Settings]\r\nRingTime=7\r\nMessage=away\r\n");
  EXPECT_EQ(ReadBytes(FProgram + "Settings.ini"), "[Settings]\r\nRingTime=7\r\n");
  EXPECT_FALSE(std::filesystem::exists(FProgram + "IPAddress.dat"));
  struct stat made {};
  ASSERT_EQ(::stat(FDataStore.c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 0777, 0700u);

  // From now on the user's own copies are the ones read.
  WriteBytes(FProgram + "Settings.ini", "[Settings]\r\nRingTime=9\r\n");
  EXPECT_EQ(settings.ReadInteger("Settings", "RingTime", 0), 7);
  TStringList contacts;
  ASSERT_TRUE(FileExists(FProgram + "IPAddress.dat"));
  contacts.LoadFromFile(FProgram + "IPAddress.dat");
  EXPECT_EQ(contacts.Text(), "Bob <10.0.0.2>\r\n");
}

TEST_F(UserStore, AFolderTheUserMayNotWriteIsProtectedAndAFailedWriteNamesTheStore) {
  ::chmod(FProgram.c_str(), 0555);
  WriteBytes(FRoot.File("data"), "a file where the store's folders would be");
  ::setenv("XDG_CONFIG_HOME", FRoot.File("data").c_str(), 1);
  ASSERT_TRUE(RunAsOrdinaryUser([&] { DecideUserStore(FProgram, {}); }));
  try {
    TStringList().SaveToFile(FProgram + "IPAddress.dat");
    ADD_FAILURE() << "written where no folder can be made";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Cannot create file " + FDataStore + "IPAddress.dat");
  }
  try {
    TIniFile(FProgram + "Settings.ini").WriteString("Settings", "Message", "away");
    ADD_FAILURE() << "written where no folder can be made";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(e.Message(), "Unable to write to " + FDataStore + "Settings.ini");
  }
}

}  // namespace

// A program folder the user may write keeps its files; a protected one
// sends them to the user's store and lends its own until the user has one.
#include <gtest/gtest.h>

#include <functional>

#include "TempDir.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IniFiles.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "platform/base/UserStoreSeam.h"
#include "platform/base/WholeFile.h"
#include "tests/support/OrdinaryUser.h"

namespace {

// Runs Work and returns the message of an Exception it throws, or "no error" if it returns
// normally, so each test can compare the whole message.
std::string ErrorOf(const std::function<void()>& Work) {
  try { Work(); } catch (const Exception& e) { return e.Message(); }
  return "no error";
}

class UserStore : public ::testing::Test {
 protected:
  // HOME points at the temporary root and XDG_DATA_HOME at its data folder; XDG_CONFIG_HOME is
  // relative, and the first test expects settings under HOME's .config instead.
  UserStore() {
    std::filesystem::create_directory(FProgram);
    ::setenv("HOME", FRoot.Path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    ::setenv("XDG_DATA_HOME", (FRoot.Path() + "/data").c_str(), 1);
  }
  // The store is chosen by a free function, so each test ends by deciding again with an empty
  // folder and no entries, keeping one test's choice out of the next.
  ~UserStore() override { DecideUserStore("", {}); }

  TTempDir FRoot;
  const std::string FProgram = FRoot.File("program") + "/";
  const std::string FDataStore = FRoot.File("data/tamblin/");
};

TEST_F(UserStore, AWritableFolderKeepsTheFilesAProtectedOneLendsThemUntilTheUserHasCopies) {
  DecideUserStore(FProgram, {});
  TIniFile settings(FProgram + "Settings.ini");
  settings.WriteString("Settings", "Message", "away");
  EXPECT_EQ(ReadBytes(FProgram + "Settings.ini"), "[Settings]\r\nMessage=away\r\n");

  // With the root listed, the folder counts as protected: the read still finds "away" in the
  // program's copy, but the writes below land in the store, and the settings file there holds both
  // keys.
  DecideUserStore(FProgram, {FRoot.Path() + "/"});
  EXPECT_EQ(settings.ReadString("Settings", "Message", ""), "away");
  settings.WriteString("Settings", "RingTime", "7");
  ASSERT_TRUE(WriteFileWhole(FProgram + "IPAddress.dat", "Bob <10.0.0.2>\r\n"));
  EXPECT_EQ(ReadBytes(FRoot.File(".config/tamblin/Settings.ini")), "[Settings]\r\nMessage=away\r\nRingTime=7\r\n");
  EXPECT_EQ(ReadBytes(FProgram + "Settings.ini"), "[Settings]\r\nMessage=away\r\n");
  EXPECT_FALSE(std::filesystem::exists(FProgram + "IPAddress.dat"));
  EXPECT_EQ(std::filesystem::status(FDataStore).permissions(), std::filesystem::perms::owner_all);

  // From now on the user's own copies are the ones read.
  WriteBytes(FProgram + "Settings.ini", "[Settings]\r\nMessage=back soon\r\n");
  EXPECT_EQ(settings.ReadString("Settings", "Message", ""), "away");
  TStringList contacts;
  // No data file was written to the program folder, yet the check and the load under its name
  // reach the store's copy.
  ASSERT_TRUE(FileExists(FProgram + "IPAddress.dat"));
  contacts.LoadFromFile(FProgram + "IPAddress.dat");
  EXPECT_EQ(contacts.Text(), "Bob <10.0.0.2>\r\n");
}

TEST_F(UserStore, AFolderTheUserMayNotWriteIsProtectedAndAFailedWriteNamesTheStore) {
  // With the folder read-only and a plain file where the store's folders would go, the store
  // cannot be made.
  std::filesystem::permissions(FProgram, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  WriteBytes(FRoot.File("data"), "a file where the store's folders would be");
  ::setenv("XDG_CONFIG_HOME", FRoot.File("data").c_str(), 1);
  // Run as an ordinary user, since the mode bits alone would not stop root.
  ASSERT_TRUE(RunAsOrdinaryUser([&] { DecideUserStore(FProgram, {}); }));
  // Both messages name the file under FDataStore, not the program path that was passed.
  EXPECT_EQ(ErrorOf([&] { TStringList().SaveToFile(FProgram + "IPAddress.dat"); }),
            "Cannot create file " + FDataStore + "IPAddress.dat");
  EXPECT_EQ(ErrorOf([&] { TIniFile(FProgram + "Settings.ini").WriteString("Settings", "Message", "x"); }),
            "Unable to write to " + FDataStore + "Settings.ini");
}

}  // namespace

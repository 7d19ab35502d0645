// What a sysop sets up stays as it was set up, run after run: the settings file kept as a link, a
// device named as the report, and a door node whose caller has gone while nobody sits at its console.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/door.h"
#include "tests/support/e2e.h"
#include "tests/support/mini_bbs.h"
#include "tools/bbs_writer.h"

namespace {

namespace fs = std::filesystem;

// Names of the temporary files a run makes beside what it writes.
std::vector<std::string> Temporaries(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.path().filename().string().find(".vtx-") != std::string::npos) out.push_back(e.path().string());
  return out;
}

// The editor saving VANTRIX.INI that is a link to the board's settings kept elsewhere (owned by the
// BBS's user, mode 0640, as root runs it): the link stays, the file it names gets the new settings
// and keeps its owner and mode.
TEST(SettingsLink, TheEditorSavesThroughItAndKeepsOwnerAndMode) {
  e2e::TempDir dir;
  minibbs::Small().Write(dir.path());
  fs::remove(dir / "VANTRIX.INI");
  fs::create_directories(dir / "CONF");
  const fs::path target = dir / "CONF" / "BOARD.INI";
  bbswriter::WriteFile(target, bbswriter::IniText());
  fs::create_symlink("CONF/BOARD.INI", dir / "VANTRIX.INI");
  const bool root = geteuid() == 0;
  const uid_t uid = root ? 65534 : geteuid();
  const gid_t gid = root ? 65534 : getegid();
  ASSERT_EQ(chown(target.c_str(), uid, gid), 0);
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);

  e2e::RunResult r = e2e::RunEditor(dir.path(), "F*");
  EXPECT_EQ(r.status, 0) << r.err;

  bbswriter::IniValues long_form;
  long_form.LongForm = 1;
  EXPECT_TRUE(fs::is_symlink(dir / "VANTRIX.INI"));
  EXPECT_EQ(fs::read_symlink(dir / "VANTRIX.INI"), "CONF/BOARD.INI");
  EXPECT_EQ(e2e::ReadFile(target), bbswriter::IniText(long_form));
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, uid);
  EXPECT_EQ(st.st_gid, gid);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_TRUE(Temporaries(dir.path()).empty());

  // The lister reads the settings through the link: the report is in the long form.
  minibbs::Outcome o = minibbs::RunIn(dir.path(), std::vector<std::string>{});
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(fs::is_symlink(dir / "VANTRIX.INI"));
  EXPECT_NE(o.written["VANTRIX.LST"].find(" d/l's]"), std::string::npos);
}

// A report named after a character device is written into the device, which stays what it is. Root
// makes a null device of its own in the BBS folder; anyone else names the system's through a link.
TEST(DeviceReport, IsWrittenInPlaceAndStaysADevice) {
  e2e::TempDir dir;
  minibbs::Small().Write(dir.path());
  const fs::path device = dir / "DEVICE.LST";
  if (geteuid() == 0)
    ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  else
    fs::create_symlink("/dev/null", device);
  minibbs::Outcome o = minibbs::RunIn(dir.path(), {"/ODEVICE.LST", "/FF"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(fs::status(device).type(), fs::file_type::character);
  EXPECT_NE(o.log.find("   Opening DEVICE.LST in create mode.\r\n"), std::string::npos) << o.log;
  EXPECT_TRUE(o.written.count("FILES/UP/FILES.BBS"));
  EXPECT_TRUE(Temporaries(dir.path()).empty());
}

// A door run whose caller hung up before it started, ending at its error screen with nobody at the
// console: the key wait ends by itself.
TEST(DoorNode, TheErrorScreenEndsByItselfWhenTheCallerHasHungUp) {
  e2e::TempDir dir;
  door::WriteBbs(dir.path(), 3);
  bbswriter::WriteFile(dir / "CHAIN.TXT", door::ChainFile("JOHN DOE", 0, 1));

  door::DoorRun run;
  run.args = {"/.", "/I"};
  run.env = {{"VANTRIX_COM1", "fd:3"}, {"VANTRIX_LINE_TIMEOUT", "1"}};
  run.hung_up = true;
  run.idle_stdin = true;  // a console where nobody presses a key, and which never ends
  run.give_up = std::chrono::seconds(30);
  door::DoorResult r = door::RunDoor(dir.path(), run);

  EXPECT_EQ(r.status, 16);
  EXPECT_NE(r.screens.find("Press any key!"), std::string::npos) << "the error screen was shown";
  const std::string log = e2e::LogWithoutTimes(e2e::ReadFile(dir / "VANTRIX.LOG"));
  EXPECT_NE(log.find("       Modem access is denied (no carrier)\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("!!! Shutting down: Reason #16 - /I switch (no filename specified)\r\n"
                     "[Log file closed (error): <time>]\r\n"),
            std::string::npos)
      << log;
}

}  // namespace

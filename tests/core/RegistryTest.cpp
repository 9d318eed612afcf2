#include <csignal>
#include <thread>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "core/platform/childprocess.h"
#include "core/platform/regfile.h"
#include "core/uRegistryFunctions.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

const std::string kKey = "\\Software\\TamarelLabs\\Brevand\\";
const std::string kHeader = "Windows Registry Editor Version 5.00\n\n";
const std::string kSection = "[HKEY_LOCAL_MACHINE\\Software\\TamarelLabs\\Brevand]\n";

class Registry : public ::testing::Test {
protected:
    void SetUp() override { environment.Set("XDG_CONFIG_HOME", folder / "config"); }

    std::string Store() const { return folder / "config/Brevand/HKEY_LOCAL_MACHINE.reg"; }

    TempFolder folder;
    ScopedEnvironment environment;
};

std::string Error(const std::function<void()> &action)
{
    try {
        action();
    } catch (const ERegistryException &error) {
        return error.what();
    }
    return "no error";
}

} // namespace

TEST_F(Registry, StoredStatesReadAsTheSettingsExpect)
{
    struct Case {
        const char *name;
        std::optional<std::string> file;
        bool exists;
        std::string read; // "yes", "no" or the error raised
    };
    const std::string both = kHeader + kSection;
    const Case cases[] = {
        {"no file", std::nullopt, false, "no"},
        {"no key", kHeader + "[HKEY_LOCAL_MACHINE\\Software]\n", false, "no"},
        {"no value", both + "\"other\"=dword:00000001\n", false, "no"},
        {"0", both + "\"cbMinimize\"=dword:00000000\n", true, "no"},
        {"1", both + "\"cbMinimize\"=dword:00000001\n", true, "yes"},
        {"2", both + "\"cbMinimize\"=dword:00000002\n", true, "yes"},
        {"name in another case", both + "\"CBMINIMIZE\"=dword:00000001\n", true, "yes"},
        {"string", both + "\"cbMinimize\"=\"1\"\n", true, "Invalid data type for 'cbMinimize'"},
        {"two-byte number", both + "\"cbMinimize\"=hex(4):02,00\n", true, "yes"},
        {"two-byte binary", both + "\"cbMinimize\"=hex:01,00\n", true,
         "Invalid data type for 'cbMinimize'"},
        {"eight-byte number", both + "\"cbMinimize\"=hex(4):01,00,00,00,00,00,00,00\n", true,
         "Failed to get data for 'cbMinimize'"},
        {"deleted", both + "\"cbMinimize\"=-\n", false, "no"},
        {"damaged file", std::string("\x00\x01garbage", 9), false, "no"},
    };
    for (const auto &c : cases) {
        fs::remove_all(folder / "config");
        if (c.file)
            WriteStore(*c.file);
        EXPECT_EQ(RegValueExists(HKEY_LOCAL_MACHINE, kKey, "cbMinimize"), c.exists) << c.name;
        std::string read = Error([&] {
            throw ERegistryException(RegReadBool(HKEY_LOCAL_MACHINE, kKey, "cbMinimize") ? "yes"
                                                                                         : "no");
        });
        EXPECT_EQ(read, c.read) << c.name;
    }
}

TEST_F(Registry, FirstWriteCreatesTheWholeKeyPath)
{
    RegWriteBool(HKEY_LOCAL_MACHINE, kKey, "cbMinimize", true);
    EXPECT_EQ(ReadFile(Store()), kHeader +
                                     "[HKEY_LOCAL_MACHINE]\n\n[HKEY_LOCAL_MACHINE\\Software]\n\n"
                                     "[HKEY_LOCAL_MACHINE\\Software\\TamarelLabs]\n\n" +
                                     kSection + "\"cbMinimize\"=dword:00000001\n");
    RegWriteBool(HKEY_LOCAL_MACHINE, kKey, "cbxNotifyOnNewVersion", false);
    RegWriteBool(HKEY_LOCAL_MACHINE, kKey, "cbMinimize", false);
    EXPECT_TRUE(ReadFile(Store()).ends_with(kSection +
                                            "\"cbMinimize\"=dword:00000000\n"
                                            "\"cbxNotifyOnNewVersion\"=dword:00000000\n"));
    EXPECT_TRUE(RegValueExists(HKEY_LOCAL_MACHINE, kKey, "cbxNotifyOnNewVersion"));
    EXPECT_FALSE(RegReadBool(HKEY_LOCAL_MACHINE, kKey, "cbMinimize"));
}

TEST_F(Registry, WritesKeepWhatTheProgramDoesNotKnow)
{
    const std::string before = "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
                               "; kept by hand\r\n"
                               "[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n"
                               "\"Path\"=\"C:\\\\Program Files\\\\x\"\r\n"
                               "\"Blob\"=hex:01,02,03,\\\r\n  04,05\r\n"
                               "@=\"default\"\r\n\r\n"
                               "[HKEY_LOCAL_MACHINE\\Software\\TamarelLabs\\Brevand]\r\n"
                               "\"cbMinimize\"=dword:00000002\r\n"
                               "\"Later\"=hex(b):01,00,00,00,00,00,00,00\r\n\r\n";
    WriteStore(before);
    RegWriteBool(HKEY_LOCAL_MACHINE, kKey, "cbMinimize", true);
    std::string expected = before.substr(3);
    expected.replace(expected.find("dword:00000002"), 14, "dword:00000001");
    EXPECT_EQ(ReadFile(Store()), expected);

    RegWriteBool(HKEY_LOCAL_MACHINE, kKey, "cbxNotifyOnNewVersion", true);
    auto file = RegFile::Parse(ReadFile(Store()));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Value("HKEY_LOCAL_MACHINE\\Software\\Other", "Blob")->bytes,
              (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(ReadFile(Store()).find("\"Later\"=hex(b):01,00,00,00,00,00,00,00\r\n"
                                       "\"cbxNotifyOnNewVersion\"=dword:00000001\r\n\r\n") !=
                std::string::npos);
}

TEST_F(Registry, StoreThatCannotBeWrittenRaisesAndKeepsTheFile)
{
    // Damaged: read as absent, never replaced.
    const std::string damaged = "this is not a registry file\n";
    WriteStore(damaged);
    EXPECT_EQ(Error([] { RegWriteBool(HKEY_LOCAL_MACHINE, kKey, "cbMinimize", true); }),
              "Failed to set data for 'cbMinimize'");
    EXPECT_EQ(ReadFile(Store()), damaged);

    // A configuration folder that cannot be made.
    WriteFile(folder / "plain file", "");
    environment.Set("XDG_CONFIG_HOME", folder / "plain file/config");
    EXPECT_EQ(Error([] { RegWriteBool(HKEY_LOCAL_MACHINE, kKey, "cbxNotifyOnNewVersion", true); }),
              "Failed to set data for 'cbxNotifyOnNewVersion'");
    EXPECT_FALSE(RegValueExists(HKEY_LOCAL_MACHINE, kKey, "cbxNotifyOnNewVersion"));
}

namespace {

const std::string kWriter = BREVAND_TEST_BIN "/registry_writer";

} // namespace

TEST_F(Registry, TwoProgramsWritingAtOnceKeepBothValues)
{
    ChildProcess first = ChildProcess::Start({kWriter, {"cbMinimize", "301"}, {}, {}});
    ChildProcess second = ChildProcess::Start({kWriter, {"cbxNotifyOnNewVersion", "300"}, {}, {}});
    ASSERT_TRUE(first.Started() && second.Started());
    EXPECT_TRUE(first.Wait().Succeeded());
    EXPECT_TRUE(second.Wait().Succeeded());
    EXPECT_TRUE(RegReadBool(HKEY_LOCAL_MACHINE, kKey, "cbMinimize"));
    EXPECT_TRUE(RegValueExists(HKEY_LOCAL_MACHINE, kKey, "cbxNotifyOnNewVersion"));
    EXPECT_FALSE(RegReadBool(HKEY_LOCAL_MACHINE, kKey, "cbxNotifyOnNewVersion"));
}

TEST_F(Registry, ProgramKilledMidWriteLeavesAFileThatParses)
{
    for (int delayMs : {5, 20, 60}) {
        ChildProcess writer = ChildProcess::Start({kWriter, {"cbMinimize", "100000"}, {}, {}});
        ASSERT_TRUE(writer.Started());
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        writer.Kill();
        writer.Wait();
        if (fs::exists(Store())) {
            EXPECT_TRUE(RegFile::Parse(ReadFile(Store()))) << delayMs;
            EXPECT_TRUE(RegValueExists(HKEY_LOCAL_MACHINE, kKey, "cbMinimize")) << delayMs;
        }
    }
    // What a killed writer left beside the store goes with the next write.
    RegWriteBool(HKEY_LOCAL_MACHINE, kKey, "cbMinimize", true);
    EXPECT_EQ(TempFolderEntries(folder / "config/Brevand"),
              (std::vector<std::string>{"HKEY_LOCAL_MACHINE.reg", "HKEY_LOCAL_MACHINE.reg.lock"}));
}

/*
 * Checks the registry calls against the .reg text file that backs them. A test puts a store in
 * place as raw text, or lets the calls or a child process make one, then compares what the calls
 * return with what is left on disk. The fixture points XDG_CONFIG_HOME into a temporary folder,
 * and the registry code, WriteStore and the child writers meet at that one path without being
 * handed it. The cases run from plain reads and writes through damaged files, rival and killed
 * writers, links and read-only folders to random text fed to RegFile::Parse.
 */
#include <csignal>
#include <random>
#include <thread>

#include <pwd.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/app/regfile.h"
#include "core/app/uRegistryFunctions.h"
#include "core/platform/childprocess.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The calls take the key with a backslash at both ends and the root as a separate argument;
// section names in the file, and the paths RegFile takes, start with the root and have no outer
// backslashes.
const std::string kKey = "\\Software\\TamarelLabs\\Brevand\\";
const std::string kHeader = "Windows Registry Editor Version 5.00\n\n";
// Ends in a single line end, so a test can append value lines to it directly.
const std::string kSection = "[HKEY_LOCAL_MACHINE\\Software\\TamarelLabs\\Brevand]\n";

// GoogleTest builds a new fixture for each test, so no test sees another's store or environment
// settings.
class Registry : public ::testing::Test {
protected:
    void SetUp() override { environment.Set("XDG_CONFIG_HOME", folder / "config"); }

    // Spelled out by hand rather than asked of TRegistry, so a store written anywhere else makes
    // the tests fail.
    std::string Store() const { return folder / "config/Brevand/HKEY_LOCAL_MACHINE.reg"; }

    TempFolder folder;
    // Declared after folder and so destroyed before it, while the TempFolder object its variable
    // points into is still alive.
    ScopedEnvironment environment;
};

// Turns the outcome into one string a test can compare. Only ERegistryException is caught; any
// other exception leaves here and fails the test.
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

// Existing and being readable are separate answers: a value of the wrong type or size exists, yet
// reading it raises. An absent value reads as false without an error.
TEST_F(Registry, StoredStatesReadAsTheSettingsExpect)
{
    struct Case {
        const char *name;
        std::optional<std::string> file;
        bool exists;
        std::string read; // "yes", "no" or the error raised
    };
    const std::string both = kHeader + kSection;
    // hex(4) is the number type written as little-endian bytes: 02,00 is 2, so it reads as yes,
    // while eight bytes are too many for a number and fail. Plain hex is binary and is refused for
    // its type, even with bytes that would make 1.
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
        // Without this the "no file" case, which writes nothing, could find a store left by
        // another case.
        fs::remove_all(folder / "config");
        if (c.file)
            WriteStore(*c.file);
        EXPECT_EQ(RegValueExists(HKEY_LOCAL_MACHINE, kKey, "cbMinimize"), c.exists) << c.name;
        // The answer is thrown as an exception too, so "yes", "no" and a real error message all
        // arrive through Error as one string.
        std::string read = Error([&] {
            throw ERegistryException(RegReadBool(HKEY_LOCAL_MACHINE, kKey, "cbMinimize") ? "yes"
                                                                                         : "no");
        });
        EXPECT_EQ(read, c.read) << c.name;
    }
}

TEST_F(Registry, FirstWriteCreatesTheWholeKeyPath)
{
    // Nothing exists yet, neither folder nor file. Each parent key must get a section of its own,
    // with a blank line after it.
    RegWriteBool(HKEY_LOCAL_MACHINE, kKey, "cbMinimize", true);
    EXPECT_EQ(ReadFile(Store()), kHeader +
                                     "[HKEY_LOCAL_MACHINE]\n\n[HKEY_LOCAL_MACHINE\\Software]\n\n"
                                     "[HKEY_LOCAL_MACHINE\\Software\\TamarelLabs]\n\n" +
                                     kSection + "\"cbMinimize\"=dword:00000001\n");
    // The second name is added before the first is changed: cbMinimize must be rewritten where it
    // stands, and the newcomer must stay below it.
    RegWriteBool(HKEY_LOCAL_MACHINE, kKey, "cbxNotifyOnNewVersion", false);
    RegWriteBool(HKEY_LOCAL_MACHINE, kKey, "cbMinimize", false);
    EXPECT_TRUE(ReadFile(Store()).ends_with(kSection +
                                            "\"cbMinimize\"=dword:00000000\n"
                                            "\"cbxNotifyOnNewVersion\"=dword:00000000\n"));
    // Reading could not show this, since an absent value also reads as false.
    EXPECT_TRUE(RegValueExists(HKEY_LOCAL_MACHINE, kKey, "cbxNotifyOnNewVersion"));
    EXPECT_FALSE(RegReadBool(HKEY_LOCAL_MACHINE, kKey, "cbMinimize"));
}

TEST_F(Registry, WritesKeepWhatTheProgramDoesNotKnow)
{
    // Everything a rewrite could lose: the byte-order mark, CRLF line ends, a comment, a foreign
    // key, a hex value continued on a second line, a default value and a type the settings don't
    // use.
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
    // The stored 2 already reads as true, but a write must still normalise it to 1.
    RegWriteBool(HKEY_LOCAL_MACHINE, kKey, "cbMinimize", true);
    std::string expected = before;
    // 14 is the length of "dword:00000002": six characters and eight digits. Nothing else in the
    // file may differ by a byte.
    expected.replace(expected.find("dword:00000002"), 14, "dword:00000001");
    EXPECT_EQ(ReadFile(Store()), expected);

    // This write adds a line instead of changing one. It must land after the key's last value,
    // before the blank line, and end in CRLF like its neighbours.
    RegWriteBool(HKEY_LOCAL_MACHINE, kKey, "cbxNotifyOnNewVersion", true);
    auto file = RegFile::Parse(ReadFile(Store()));
    ASSERT_TRUE(file);
    // The continued line must still be read as one value of five bytes.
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
    // Reading treats such a file as holding nothing, but writing must raise: starting afresh would
    // destroy text the user may want back.
    EXPECT_EQ(Error([] { RegWriteBool(HKEY_LOCAL_MACHINE, kKey, "cbMinimize", true); }),
              "Failed to set data for 'cbMinimize'");
    EXPECT_EQ(ReadFile(Store()), damaged);

    // A configuration folder that cannot be made.
    WriteFile(folder / "plain file", "");
    // The parent is a regular file, so making a folder below it fails even for root, whom
    // permission bits would not stop.
    environment.Set("XDG_CONFIG_HOME", folder / "plain file/config");
    EXPECT_EQ(Error([] { RegWriteBool(HKEY_LOCAL_MACHINE, kKey, "cbxNotifyOnNewVersion", true); }),
              "Failed to set data for 'cbxNotifyOnNewVersion'");
    // The same unreachable path is no error for a reader, only an absent value.
    EXPECT_FALSE(RegValueExists(HKEY_LOCAL_MACHINE, kKey, "cbxNotifyOnNewVersion"));
}

namespace {

// BREVAND_TEST_BIN must be a string literal, since it is joined to the name by literal
// concatenation.
const std::string kWriter = BREVAND_TEST_BIN "/registry_writer";

} // namespace

// Each write reads the whole file and puts it back, so without a lock one program could restore a
// text that lacks the other's value.
TEST_F(Registry, TwoProgramsWritingAtOnceKeepBothValues)
{
    // The last argument decides the expected end value: 301 must leave true and 300 false, as
    // checked below.
    ChildProcess first = ChildProcess::Start({kWriter, {"cbMinimize", "301"}, {}, {}});
    ChildProcess second = ChildProcess::Start({kWriter, {"cbxNotifyOnNewVersion", "300"}, {}, {}});
    // Both must be running before either is waited for, or the writes would not overlap.
    ASSERT_TRUE(first.Started() && second.Started());
    EXPECT_TRUE(first.Wait().Succeeded());
    EXPECT_TRUE(second.Wait().Succeeded());
    EXPECT_TRUE(RegReadBool(HKEY_LOCAL_MACHINE, kKey, "cbMinimize"));
    // Tells a stored false from a value lost to the other writer; the read on the next line gives
    // false for both.
    EXPECT_TRUE(RegValueExists(HKEY_LOCAL_MACHINE, kKey, "cbxNotifyOnNewVersion"));
    EXPECT_FALSE(RegReadBool(HKEY_LOCAL_MACHINE, kKey, "cbxNotifyOnNewVersion"));
}

TEST_F(Registry, ProgramKilledMidWriteLeavesAFileThatParses)
{
    // Different delays let the kill land at different points of the writer's work. The large count
    // is there to keep it busy until then.
    for (int delayMs : {5, 20, 60}) {
        ChildProcess writer = ChildProcess::Start({kWriter, {"cbMinimize", "100000"}, {}, {}});
        ASSERT_TRUE(writer.Started());
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        writer.Kill();
        // The process must be gone before the store is read, or it could still be changing it.
        writer.Wait();
        // A writer killed early may not have made the store yet, which is fine. Once the file is
        // there, it must be whole.
        if (fs::exists(Store())) {
            EXPECT_TRUE(RegFile::Parse(ReadFile(Store()))) << delayMs;
            EXPECT_TRUE(RegValueExists(HKEY_LOCAL_MACHINE, kKey, "cbMinimize")) << delayMs;
        }
    }
    // What a killed writer left beside the store goes with the next write.
    RegWriteBool(HKEY_LOCAL_MACHINE, kKey, "cbMinimize", true);
    // The lock file is expected to stay; a temporary file from a killed writer would show up as an
    // extra name.
    EXPECT_EQ(TempFolderEntries(folder / "config/Brevand"),
              (std::vector<std::string>{"HKEY_LOCAL_MACHINE.reg", "HKEY_LOCAL_MACHINE.reg.lock"}));
}

TEST_F(Registry, OddButLegalStoresKeepEveryValueAndTheirNeighbours)
{
    struct Case {
        const char *name;
        std::string file;
    };
    const std::string crlf = "Windows Registry Editor Version 5.00\r\n\r\n"
                             "[HKEY_LOCAL_MACHINE\\Software\\TamarelLabs\\Brevand]\r\n"
                             "\"cbMinimize\"=dword:00000001\r\n";
    // In the cases without a final line end, a new value simply appended would run into the last
    // line. The others check that odd spacing, an older header, foreign lines and an oversized
    // type survive a write.
    const Case cases[] = {
        {"no final line end", kHeader + kSection + "\"cbMinimize\"=dword:00000001"},
        {"CRLF line ends", crlf},
        {"CRLF, no final line end", crlf.substr(0, crlf.size() - 2)},
        {"a long hex type", kHeader + kSection + "\"Other\"=hex(10000000000000004):01,00,00,00\n"},
        {"a foreign key and comments",
         kHeader + "; written by hand\n[HKEY_LOCAL_MACHINE\\Software\\Other]\n\"x\"=\"y\"\n\n" +
             kSection + "; mine\n\"cbMinimize\"=dword:00000001\n"},
        {"a byte-order mark", "\xEF\xBB\xBF" + kHeader + kSection},
        {"edited by hand", "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\TamarelLabs\\Brevand]  \n"
                           "    \"cbMinimize\" = dword:1\n"},
        {"a line that means nothing", kHeader + kSection + "cbMinimize: yes please\n"},
    };
    for (const auto &c : cases) {
        fs::remove_all(folder / "config");
        WriteStore(c.file);
        // These names begin like the store's own, so clearing away a killed writer's leftovers
        // must not match them.
        WriteFile(Store() + ".backup", "my backup");
        WriteFile(Store() + ".old123", "an old one");
        WriteFile(Store() + ".2024-1", "a dated one");

        // The new name is written first, right after the file's original last line, which may lack
        // its line end.
        RegWriteBool(HKEY_LOCAL_MACHINE, kKey, "cbxNotifyOnNewVersion", false);
        RegWriteBool(HKEY_LOCAL_MACHINE, kKey, "cbMinimize", true);
        EXPECT_TRUE(RegValueExists(HKEY_LOCAL_MACHINE, kKey, "cbxNotifyOnNewVersion")) << c.name;
        EXPECT_FALSE(RegReadBool(HKEY_LOCAL_MACHINE, kKey, "cbxNotifyOnNewVersion")) << c.name;
        EXPECT_TRUE(RegReadBool(HKEY_LOCAL_MACHINE, kKey, "cbMinimize")) << c.name;
        const std::string text = ReadFile(Store());
        // A quote straight after the number means that the next value's name was glued to this
        // line.
        EXPECT_EQ(text.find("\"cbMinimize\"=dword:00000001\""), std::string::npos)
            << c.name << ": two values on one line";
        // The mark must be neither dropped nor added.
        EXPECT_EQ(text.starts_with("\xEF\xBB\xBF"), c.file.starts_with("\xEF\xBB\xBF")) << c.name;
        for (const char *kept : {"x\"=\"y\"", "; mine", "hex(10000000000000004)", "yes please"}) {
            // Each text is looked for only in the cases whose file held it.
            if (c.file.find(kept) != std::string::npos) {
                EXPECT_NE(text.find(kept), std::string::npos) << c.name << ": " << kept;
            }
        }
        EXPECT_EQ(ReadFile(Store() + ".backup"), "my backup") << c.name;
        EXPECT_EQ(ReadFile(Store() + ".old123"), "an old one") << c.name;
        EXPECT_EQ(ReadFile(Store() + ".2024-1"), "a dated one") << c.name;
    }
}

// 100000004 in hex is 2^32 + 4 and 10000000000000004 is 2^64 + 4. Cut to 32 or 64 bits, both
// become 4, the number type, and the bytes would read as true. The value must exist but be refused
// for its type.
TEST_F(Registry, LongTypeNumberIsNoNumberAndNoCrash)
{
    for (const char *type : {"10000000000000004", "100000004", "ffffffffffffffffffff4"}) {
        WriteStore(kHeader + kSection + "\"cbMinimize\"=hex(" + type + "):01,00,00,00\n");
        EXPECT_TRUE(RegValueExists(HKEY_LOCAL_MACHINE, kKey, "cbMinimize")) << type;
        EXPECT_EQ(Error([] { RegReadBool(HKEY_LOCAL_MACHINE, kKey, "cbMinimize"); }),
                  "Invalid data type for 'cbMinimize'")
            << type;
    }
}

TEST_F(Registry, StoreKeptAsALinkIsWrittenThrough)
{
    // As a dotfile manager keeps it: a link into its own repository, readable by all.
    fs::create_directories(folder / "dotfiles");
    WriteFile(folder / "dotfiles/brevand.reg", kHeader + kSection + "\"cbMinimize\"=dword:0\n");
    fs::permissions(folder / "dotfiles/brevand.reg", fs::perms(0644));
    fs::create_directories(folder / "config/Brevand");
    // A relative link is resolved from the folder that holds it, here config/Brevand, so two steps
    // up lead to the temporary folder.
    fs::create_symlink("../../dotfiles/brevand.reg", Store());

    RegWriteBool(HKEY_LOCAL_MACHINE, kKey, "cbMinimize", true);
    // A second write shows that the first left the link usable, rather than putting a file in its
    // place.
    RegWriteBool(HKEY_LOCAL_MACHINE, kKey, "cbxNotifyOnNewVersion", false);
    EXPECT_TRUE(fs::is_symlink(Store()));
    EXPECT_EQ(fs::read_symlink(Store()), "../../dotfiles/brevand.reg");
    const std::string target = ReadFile(folder / "dotfiles/brevand.reg");
    EXPECT_NE(target.find("\"cbMinimize\"=dword:00000001"), std::string::npos) << target;
    EXPECT_NE(target.find("\"cbxNotifyOnNewVersion\"=dword:00000000"), std::string::npos);
    // A target replaced by a new file would take the new file's mode, so 0644 has to be carried
    // over. The mask leaves out the set-id and sticky bits.
    EXPECT_EQ(fs::status(folder / "dotfiles/brevand.reg").permissions() & fs::perms::all,
              fs::perms(0644));
    // The lock sits beside the link's target, not beside the link, so programs reaching the file
    // by either path share it.
    EXPECT_EQ(TempFolderEntries(folder / "dotfiles"),
              (std::vector<std::string>{"brevand.reg", "brevand.reg.lock"}));
}

// Unlike a damaged store, one that is merely read-only makes a write do nothing: no error, and the
// old value stays.
TEST_F(Registry, StoreTheUserMayNotWriteIsLeftAloneSilently)
{
    WriteStore(kHeader + kSection + "\"cbMinimize\"=dword:00000001\n");
    const std::string before = ReadFile(Store());
    // Root may write anywhere but on a read-only medium; anyone else not in a folder
    // without write permission.
    const std::string config = folder / "config";
    // Binds the folder onto itself and then remounts it read-only, in two calls because the first
    // bind ignores the read-only flag. For anyone but root the first test already ends the chain
    // and nothing is mounted.
    const bool readOnlyMount =
        ::getuid() == 0 &&
        ::mount(config.c_str(), config.c_str(), nullptr, MS_BIND | MS_REC, nullptr) == 0 &&
        ::mount(nullptr, config.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    if (!readOnlyMount)
        fs::permissions(folder / "config/Brevand", fs::perms(0555));
    // Root ignores the permission bits just set, so without the mount there is nothing to test.
    if (::getuid() == 0 && !readOnlyMount)
        GTEST_SKIP() << "no read-only mount for root here";

    EXPECT_EQ(Error([] { RegWriteBool(HKEY_LOCAL_MACHINE, kKey, "cbMinimize", true); }),
              "no error");
    EXPECT_TRUE(RegReadBool(HKEY_LOCAL_MACHINE, kKey, "cbMinimize"));
    EXPECT_EQ(ReadFile(Store()), before);
    // Undone here because the temporary folder can't be removed while it is mounted or
    // write-protected. The checks above are EXPECT, so a failed one still gets this far.
    if (readOnlyMount)
        ::umount(config.c_str());
    else
        fs::permissions(folder / "config/Brevand", fs::perms(0755));
}

TEST_F(Registry, NoHomeMeansTheHomeOfTheUsersEntry)
{
    // Both variables must be absent, as either would be an answer before the user's entry is
    // consulted.
    environment.Set("XDG_CONFIG_HOME", std::nullopt);
    environment.Set("HOME", std::nullopt);
    const passwd *user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    // Only the path is asked for; no value is written to the real home.
    EXPECT_EQ(TRegistry::StorePath(HKEY_LOCAL_MACHINE),
              std::string(user->pw_dir) + "/.config/Brevand/HKEY_LOCAL_MACHINE.reg");
}

namespace {

// Stores as damage and hand edits leave them, made from a seed.
std::string MutatedStore(std::mt19937 &random)
{
    // Whole tokens beside fragments of them, so that random joins come close to valid lines. The
    // NUL is built by count because the literal "\0" would turn into an empty string.
    static const std::vector<std::string> pieces = {
        "Windows Registry Editor Version 5.00",
        "REGEDIT4",
        "\n",
        "\r\n",
        "\r",
        " ",
        "\t",
        "[HKEY_LOCAL_MACHINE\\Software\\TamarelLabs\\Brevand]",
        "[",
        "]",
        "[HKEY_LOCAL_MACHINE]",
        "\"cbMinimize\"",
        "\"cbxNotifyOnNewVersion\"",
        "\"other\"",
        "@",
        "=",
        "dword:",
        "00000001",
        "0",
        "ffffffffff",
        "hex:",
        "hex(",
        "4",
        "b",
        "10000000000000004",
        ")",
        ":",
        "01,",
        "00",
        ",",
        "\\",
        "\"",
        "-",
        ";",
        "\xEF\xBB\xBF",
        std::string(1, '\0'),
        "\xC3\xA9",
        "zz",
        "dword:0000000g"};
    std::string text;
    // Three stores in four start from a valid header and key, so the damage reaches the value
    // lines instead of being rejected at the top.
    if (random() % 4 != 0)
        text = "Windows Registry Editor Version 5.00\n\n"
               "[HKEY_LOCAL_MACHINE\\Software\\TamarelLabs\\Brevand]\n";
    const int count = static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) {
        const std::string &piece = pieces[random() % pieces.size()];
        // One piece in three goes to a random spot and may split a token; the others are appended.
        // The test for empty text also keeps the modulo from dividing by zero.
        if (!text.empty() && random() % 3 == 0)
            text.insert(random() % text.size(), piece);
        else
            text += piece;
    }
    return text;
}

} // namespace

// Refusing a text is always allowed. An accepted one must take a new value, parse again and keep
// its neighbours.
TEST_F(Registry, AnyFileIsReadAndWrittenWithoutHarm)
{
    // A fixed seed, and plain modulo instead of the library's distributions, make the same stores
    // everywhere, so a reported round can be repeated.
    std::mt19937 random(20261216);
    const std::string keyPath = "HKEY_LOCAL_MACHINE\\Software\\TamarelLabs\\Brevand";
    int understood = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::string text = MutatedStore(random);
        std::optional<RegFile> file;
        try {
            file = RegFile::Parse(text);
        } catch (...) {
            ADD_FAILURE() << "the parser threw on round " << round;
            continue;
        }
        if (!file)
            continue;
        // Counted because a parser that refused everything would otherwise pass this loop.
        ++understood;
        // Read before the change, as the same object is modified below.
        const auto otherBefore = file->Value(keyPath, "other");
        const auto notifyBefore = file->Value(keyPath, "cbxNotifyOnNewVersion");
        file->SetDword(keyPath, "cbMinimize", 1);
        // Parsed again from the text, so the check covers what would reach the disk and not just
        // the object in memory.
        auto reread = RegFile::Parse(file->Text());
        ASSERT_TRUE(reread) << "round " << round;
        auto written = reread->Value(keyPath, "cbMinimize");
        ASSERT_TRUE(written) << "round " << round;
        EXPECT_EQ(written->type, REG_DWORD) << "round " << round;
        // The number 1 as four little-endian bytes.
        EXPECT_EQ(written->bytes, (std::vector<std::uint8_t>{1, 0, 0, 0})) << "round " << round;
        // Equal means absent on both sides, or the same type and bytes on both. A neighbour that
        // appears or vanishes counts as a difference.
        auto same = [](const std::optional<RegData> &a, const std::optional<RegData> &b) {
            return a.has_value() == b.has_value() &&
                   (!a || (a->type == b->type && a->bytes == b->bytes));
        };
        EXPECT_TRUE(same(reread->Value(keyPath, "other"), otherBefore)) << "round " << round;
        EXPECT_TRUE(same(reread->Value(keyPath, "cbxNotifyOnNewVersion"), notifyBefore))
            << "round " << round;
    }
    // Most are damaged files that still hold a store, not noise that is thrown away.
    EXPECT_GT(understood, 400);
    // And through the store itself, with only the store's own errors.
    for (int round = 0; round < 200; ++round) {
        // The generator carries on from the loop above, so these are further stores, not the first
        // 200 again.
        WriteStore(MutatedStore(random));
        try {
            RegValueExists(HKEY_LOCAL_MACHINE, kKey, "cbMinimize");
            RegReadBool(HKEY_LOCAL_MACHINE, kKey, "cbxNotifyOnNewVersion");
            RegWriteBool(HKEY_LOCAL_MACHINE, kKey, "cbMinimize", true);
            // Reached only if no call before it raised. A write that reports success must then be
            // readable, whatever the file held.
            EXPECT_TRUE(RegReadBool(HKEY_LOCAL_MACHINE, kKey, "cbMinimize")) << round;
        } catch (const ERegistryException &) {
        } catch (...) {
            ADD_FAILURE() << "an error not the store's own on round " << round;
        }
    }
}

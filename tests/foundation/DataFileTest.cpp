/*
 * Tests how a game path is turned into bytes: first from a loose file on disk, then from archives
 * named after the folders in the path, and how the install path is chosen. Most tests write files
 * and archives into a scratch directory, open them through a DataFile bound to a FileSystem, and
 * compare the content or the error. The FileSystem keeps the archives it has opened, so lookups in
 * one test build on each other, and a test that needs an empty list makes its own FileSystem.
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "foundation/CommandLine.h"
#include "foundation/DataFile.h"
#include "foundation/FileSystem.h"
#include "foundation/PakArchiveWriter.h"
#include "platform/registry/Registry.h"
#include "support/CapturedLog.h"
#include "support/ScratchDirectory.h"

namespace {

// A size field changed alike in the local header and the directory, so only the size checks can object.
void SetSizeInBothRecords(std::string* bytes, size_t localField, size_t directoryField, uint32_t value) {
    // The value is stored low byte first: 0x00100000 becomes 00 00 10 00.
    for (size_t at : {localField, directoryField})
        for (size_t i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<char>(value >> (8 * i));
}

class DataFileTest : public ::testing::Test {
protected:
    // Reads the whole file through a DataFile; "<error N>" when it does not open.
    std::string Load(const char* path, int mode = 'r') {
        // Each call uses a new stream but the fixture's one FileSystem, so archives opened by an
        // earlier call are still listed in the next.
        DataFile file(&archives);
        file.Open(path, mode);
        // The error comes back as text, so a test can compare content and failure in the same way,
        // and an empty file ("") differs from one that did not open.
        if (file.GetError() != kStreamOk) return "<error " + std::to_string(file.GetError()) + ">";
        EXPECT_EQ(file.Tell(), 0);
        std::string bytes(static_cast<size_t>(file.Size()), '\0');
        file.Read(bytes.data(), file.Size());
        EXPECT_EQ(file.GetError(), kStreamOk);
        return bytes;
    }

    static void Pack(const char* archivePath, std::initializer_list<std::pair<const char*, const char*>> files) {
        PakArchiveWriter writer;
        for (const auto& [name, data] : files) writer.AddEntry(name, data);
        std::filesystem::path target(archivePath);
        // A bare name such as data.pak has no parent path, so there is no folder to make.
        if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
        ASSERT_TRUE(writer.WriteFile(archivePath));
    }

    // Members are destroyed in reverse order, so archives goes first, while the scratch directory
    // object still exists.
    ScratchDirectory scratch;
    FileSystem archives;
};

TEST_F(DataFileTest, LooseFilesAnyCaseAndStraySeparators) {
    ScratchDirectory::Write("data/Models/a.txt", "loose");
    EXPECT_EQ(Load("\\data\\\\models\\a.txt"), "loose");
    EXPECT_EQ(Load("DATA\\MODELS\\A.TXT"), "loose");
    EXPECT_EQ(Load("data/models/a.txt"), "loose");
    EXPECT_EQ(Load("data\\models\\b.txt"), "<error 25>");
    // Looking for archives that do not exist leaves nothing in the list.
    EXPECT_TRUE(archives.GetArchives().empty());
}

TEST_F(DataFileTest, ArchiveEntriesWhenNoLooseFile) {
    Pack("data.pak", {{"models/a.txt", "packed a"}, {"models/empty.txt", ""}, {"b.txt", "packed b"}});
    // b.txt now exists both on disk and in the archive, with different content to tell which one
    // was read.
    ScratchDirectory::Write("data/b.txt", "loose b");
    EXPECT_EQ(Load("data\\models\\A.TXT"), "packed a");
    EXPECT_EQ(Load("data\\b.txt"), "loose b");  // the disk wins
    EXPECT_EQ(Load("data\\models\\empty.txt"), "");
    EXPECT_EQ(Load("data\\models\\missing.txt"), "<error 25>");
    // Only mode 'r' looks into archives.
    EXPECT_EQ(Load("data\\models\\a.txt", 'R'), "<error 25>");
    EXPECT_EQ(Load("data\\models\\a.txt", 'w'), "<error 25>");
    // All the lookups above found the same archive, which is opened and listed once.
    ASSERT_EQ(archives.GetArchives().size(), 1u);

    // Two streams on one entry hold separate copies.
    DataFile first(&archives);
    DataFile second(&archives);
    first.Open("data\\models\\a.txt", 'r');
    second.Open("data\\models\\a.txt", 'r');
    char a[8];
    char b[8];
    first.Read(a, 8);
    // The first stream is closed before the second reads, so the second must not depend on
    // anything the first one held.
    first.Close();
    second.Read(b, 8);
    EXPECT_EQ(std::string(b, 8), "packed a");
    EXPECT_EQ(std::string(a, 8), "packed a");
}

TEST_F(DataFileTest, FolderArchiveEntriesAreRelativeToTheFolder) {
    Pack("data/models.pak", {{"a.txt", "folder a"}});
    // The archive's path without its extension stands for the folder: a.txt inside data/models.pak
    // answers to data\models\a.txt.
    EXPECT_EQ(Load("data\\models\\a.txt"), "folder a");
    EXPECT_EQ(archives.GetArchives().at(0)->GetPath(), "data\\models.pak");
    // Once data.pak exists it is the outermost archive: data\models.pak is not opened for this path.
    FileSystem fresh;
    // The fixture's FileSystem already lists data\models.pak, so only a new one shows which
    // archive is chosen from scratch.
    Pack("data.pak", {{"other.txt", "x"}});
    DataFile file(&fresh);
    file.Open("data\\models\\a.txt", 'r');
    // The open fails although data/models.pak still holds the file.
    EXPECT_EQ(file.GetError(), kStreamOpenFailed);
    ASSERT_EQ(fresh.GetArchives().size(), 1u);
    EXPECT_EQ(fresh.GetArchives()[0]->GetPath(), "data.pak");
}

TEST_F(DataFileTest, LaterVolumesWin) {
    Pack("data.pak", {{"a.txt", "base"}, {"b.txt", "base b"}});
    Pack("data.p01", {{"a.txt", "volume 1"}});
    Pack("data.p02", {{"a.txt", "volume 2"}});
    // All three volumes hold a.txt and the highest number wins. b.txt is only in the base archive
    // and is still found there.
    EXPECT_EQ(Load("data\\a.txt"), "volume 2");
    EXPECT_EQ(Load("data\\b.txt"), "base b");
    EXPECT_EQ(archives.GetArchives().size(), 3u);
}

TEST_F(DataFileTest, PathWithoutFolderDoesNotProbeArchives) {
    Pack("x.pak", {{"x", "no"}});
    // x.pak exists and has an entry x, but the path has no folder part to take an archive name
    // from.
    EXPECT_EQ(Load("x"), "<error 25>");
    EXPECT_TRUE(archives.GetArchives().empty());
}

TEST_F(DataFileTest, ArchivesUnderTheInstallPath) {
    Pack("cd/DATA.PAK", {{"one.txt", "1"}, {"two.txt", "2"}});
    // The archive lies under cd and has an upper-case name on disk, yet paths that start with data
    // find it.
    archives.SetCdPath("cd");
    EXPECT_EQ(Load("data\\one.txt"), "1");
    EXPECT_EQ(Load("data\\two.txt"), "2");
    ASSERT_EQ(archives.GetArchives().size(), 1u);
    // The listed path is the name looked for, without the install folder and without the spelling
    // on disk.
    EXPECT_EQ(archives.GetArchives()[0]->GetPath(), "data.pak");
}

TEST_F(DataFileTest, InstallPathFromSettingsAndCommandLine) {
    // The settings file lives under XDG_CONFIG_HOME: a scratch one, even when the test runs by hand.
    std::string config = (scratch.Path() / "config").string();
    const char* previousConfig = std::getenv("XDG_CONFIG_HOME");
    // The value is copied because setenv may invalidate the pointer from getenv. Afterwards the
    // pointer serves only to tell whether the variable was set.
    std::string kept = previousConfig ? previousConfig : "";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    std::optional<RegistryKey> key = RegistryKey::Open("Software\\Corvane\\Tarn", true);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->WriteString("CD", "/games/tarn"));
    archives.ReadCdPath();
    EXPECT_EQ(archives.GetCdPath(), "/games/tarn");
    // A -CD word with a value beats the settings. The option is accepted in upper and lower case,
    // as the next command line shows.
    const char* words[] = {"veltrane", "-CD", "/mnt/disc"};
    SetCommandLine(3, words);
    archives.ReadCdPath();
    EXPECT_EQ(archives.GetCdPath(), "/mnt/disc");
    // Here the option is the last word and has no value, so the path falls back to the one in the
    // settings.
    const char* dangling[] = {"veltrane", "-cd"};
    SetCommandLine(2, dangling);
    archives.ReadCdPath();
    EXPECT_EQ(archives.GetCdPath(), "/games/tarn");
    FreeCommandLine();
    // With the command line freed, the settings decide again. A value of 300 characters is refused
    // with a log entry, and the path becomes empty instead of keeping the earlier one.
    key->WriteString("CD", std::string(300, 'x'));
    CapturedLog log;
    archives.ReadCdPath();
    EXPECT_EQ(archives.GetCdPath(), "");
    EXPECT_NE(log.written.find("Install path ignored"), std::string::npos);
    // rfind with position 0 matches only at the start, so this proves that the settings went into
    // the scratch folder and not into the user's own.
    EXPECT_EQ(RegistryKey::SettingsFilePath().rfind(config, 0), 0u);
    // The environment belongs to the whole process. A variable that was not set before is removed,
    // since an empty one would not be the same.
    if (previousConfig)
        ::setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

TEST_F(DataFileTest, OverLongPathsAreRefused) {
    CapturedLog log;
    // The path is 265 characters long. The caller gets the same error as for a missing file, so
    // only the log gives the reason.
    std::string path = "data\\" + std::string(260, 'n');
    EXPECT_EQ(Load(path.c_str()), "<error 25>");
    EXPECT_NE(log.written.find("Path too long"), std::string::npos);
}

TEST_F(DataFileTest, FileThatIsNotAnArchiveIsNotAdded) {
    ScratchDirectory::Write("data.pak", "this is no archive");
    // data.pak exists under the right name, but its content is refused, and the lookup ends like
    // one without any archive.
    EXPECT_EQ(Load("data\\a.txt"), "<error 25>");
    EXPECT_TRUE(archives.GetArchives().empty());
}

// Damage in an entry fails the open and names the entry; the archive stays usable for other entries.
TEST_F(DataFileTest, DamagedEntriesFailTheOpen) {
    struct Case {
        const char* name;
        bool deflate;
        // Damage is done to the finished bytes. The layout tells where each entry's records and
        // data start, and index 0 is big.txt, the entry added first.
        void (*damage)(std::string* bytes, const PakArchiveWriter::Layout& layout);
        const char* logged;
    };
    const Case cases[] = {
        {"flipped data byte: checksum", false,
         [](std::string* bytes, const PakArchiveWriter::Layout& layout) { (*bytes)[layout.data[0] + 3] ^= 0x01; },
         "checksum mismatch"},
        {"deflate stream cut short", true,
         [](std::string* bytes, const PakArchiveWriter::Layout& layout) {
             // Sizes stay consistent but the compressed data ends early: a stored block header
             // claiming more bytes than remain.
             size_t at = layout.data[0];
             (*bytes)[at] = 0x00;  // not last, stored
             (*bytes)[at + 1] = static_cast<char>(0xFF);
             (*bytes)[at + 2] = static_cast<char>(0x7F);
             (*bytes)[at + 3] = 0x00;
             (*bytes)[at + 4] = static_cast<char>(0x80);
         },
         "entry data\\big.txt is damaged"},
        {"uncompressed size beyond any deflate ratio", true,
         [](std::string* bytes, const PakArchiveWriter::Layout& layout) {
             // The uncompressed size stands at offset 22 of the local header and at 24 of the
             // directory record.
             SetSizeInBothRecords(bytes, layout.localHeaders[0] + 22, layout.directoryRecords[0] + 24, 0x7FFF0000);
         },
         "cannot open entry data\\big.txt"},
        {"compressed size beyond the archive", true,
         [](std::string* bytes, const PakArchiveWriter::Layout& layout) {
             // The compressed size stands at offsets 18 and 20. 0x00100000 is 1048576 bytes, far
             // more than this archive, whose large entry is 48890 bytes even before compression.
             SetSizeInBothRecords(bytes, layout.localHeaders[0] + 18, layout.directoryRecords[0] + 20, 0x00100000);
         },
         "cannot open entry data\\big.txt"},
    };
    std::string big;
    for (int i = 0; i < 5000; ++i) big += "line " + std::to_string(i) + "\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PakArchiveWriter writer;
        PakArchiveWriter::EntryOptions options;
        options.deflate = c.deflate;
        writer.AddEntry("data/big.txt", big, options);
        writer.AddEntry("data/good.txt", "good");
        std::string bytes = writer.Build();
        // The offsets describe the bytes just built, so the layout is asked for after Build.
        c.damage(&bytes, writer.GetLayout());
        ScratchDirectory::Write("game.pak", bytes);
        FileSystem fresh;
        // Adding the archive succeeds in all the cases; the damage shows only when the entry is
        // opened.
        ASSERT_TRUE(fresh.AddArchive("game.pak"));
        CapturedLog log;
        DataFile file(&fresh);
        file.Open("game\\data\\big.txt", 'r');
        EXPECT_EQ(file.GetError(), kStreamOpenFailed);
        EXPECT_NE(log.written.find(c.logged), std::string::npos) << log.written;
        // The stream that has just failed is opened again, so a new Open must also replace the old
        // error.
        file.Open("game\\data\\good.txt", 'r');
        EXPECT_EQ(file.GetError(), kStreamOk);
    }
}

TEST(FileExistsTest, OnlyReadablePlainFiles) {
    ScratchDirectory scratch;
    ScratchDirectory::Write("Dir/File.txt", "x");
    EXPECT_TRUE(FileExists("dir\\file.TXT"));
    // A folder exists on disk but does not count as a file.
    EXPECT_FALSE(FileExists("dir"));
    EXPECT_FALSE(FileExists("dir\\none.txt"));
}

}  // namespace

/*
 * Reads zip archives from disk or memory and serves their entries by name. ZipFile handles the
 * format: it finds the end record, steps through the directory and unpacks one open entry at a
 * time. PakArchive sits on top, copies the directory into a list sorted by name at opening, and
 * later jumps straight to an entry's directory position. An entry goes through OpenEntry, repeated
 * Read calls and CloseEntry, where its checksum is compared. The ZipFile has one file position and
 * one reader, so opening a second entry ends the first.
 */
#include "foundation/PakArchive.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <zlib.h>

#include "base/CaseFold.h"
#include "foundation/Log.h"
#include "platform/files/PathResolver.h"

namespace {

// Signatures as Get32 returns them: 0x06054b50 stands in the file as the bytes 50 4B 05 06.
constexpr uint32_t kEndRecordSignature = 0x06054b50;
constexpr uint32_t kDirectoryRecordSignature = 0x02014b50;
constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr int kEndRecordSize = 22;
constexpr int kDirectoryRecordSize = 46;
constexpr int kLocalHeaderSize = 30;
// An archive comment has a 16-bit length, which bounds how far from the end the search looks.
constexpr int64_t kMaxEndRecordSearch = 65535;
constexpr uint32_t kFlagSizesFollowData = 8;
constexpr uint32_t kMethodStored = 0;
constexpr uint32_t kMethodDeflated = 8;
// Directory records may carry the method raised by this amount: 18 is read as 8 (deflated) and 10
// as 0 (stored).
constexpr uint32_t kMethodShift = 10;

// Builds the value byte by byte, lowest first, so neither alignment nor the machine's byte order
// matters: 34 12 gives 0x1234.
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

// The state of one entry being read. Bytes from inputPos up to inputCount in input are loaded but
// not yet used; compressedLeft counts those still to be fetched from the archive, and
// uncompressedLeft what the caller can still receive.
struct ZipFile::EntryReader {
    std::vector<uint8_t> input;
    z_stream inflater = {};
    bool inflaterReady = false;
    int64_t filePos = 0;  // of the next compressed byte
    size_t inputPos = 0;
    size_t inputCount = 0;
    uint32_t crc = 0;
    uint32_t expectedCrc = 0;
    uint32_t compressedLeft = 0;
    uint32_t uncompressedLeft = 0;
    uint32_t method = 0;
    bool ended = false;  // the deflate stream reached its end

    ~EntryReader() {
        // inflateEnd may only follow a successful inflateInit2, which inflaterReady records.
        if (inflaterReady) inflateEnd(&inflater);
    }
};

ZipFile::ZipFile() = default;

ZipFile::~ZipFile() { CloseEntry(); }

bool ZipFile::ReadAt(int64_t pos, void* dst, int n) {
    // The sum is formed in 64 bits, so a large offset from a damaged archive cannot wrap round and
    // pass the check.
    if (pos < 0 || pos + n > file.Size()) return false;
    file.Seek(static_cast<int>(pos));
    file.Read(dst, n);
    if (file.GetError() != kStreamOk) {
        // The error is cleared so that one failed read does not make later reads of the same file
        // look failed.
        file.ClearError();
        return false;
    }
    return true;
}

int ZipFile::Open(const char* path) {
    if (!path) return kBadArgument;
    file.Open(path, 'r');
    if (file.GetError() != kStreamOk) return kErrorIo;
    return Start();
}

int ZipFile::OpenMemory(const void* block, int size) {
    if (!block) return kBadArgument;
    file.OpenMemory(block, size);
    return Start();
}

int ZipFile::Start() {
    int64_t fileSize = file.Size();
    int64_t back = std::min(kMaxEndRecordSearch, fileSize);
    if (back < 4) return kDamaged;
    std::vector<uint8_t> tail(static_cast<size_t>(back));
    if (!ReadAt(fileSize - back, tail.data(), static_cast<int>(back))) return kErrorIo;
    // The last signature wins: an archive comment may hold anything.
    int64_t found = -1;
    // Runs backwards from the last place a signature fits, so the match nearest the end of the
    // file is taken.
    for (int64_t i = back - 4; i >= 0; --i) {
        if (Get32(&tail[static_cast<size_t>(i)]) == kEndRecordSignature) {
            found = fileSize - back + i;
            break;
        }
    }
    // A record at position 0 is refused as well, so an archive that consists of nothing but its
    // end record counts as damaged.
    if (found <= 0) return kDamaged;
    uint8_t record[kEndRecordSize];
    if (!ReadAt(found, record, kEndRecordSize)) return kDamaged;  // cut off inside its end record
    uint16_t disk = Get16(record + 4);
    uint16_t directoryDisk = Get16(record + 6);
    uint16_t entriesHere = Get16(record + 8);
    uint16_t entriesTotal = Get16(record + 10);
    dirSize = Get32(record + 12);
    dirOffset = Get32(record + 16);
    commentLength = Get16(record + 20);
    // Archives split over several disks are not supported.
    if (disk != 0 || directoryDisk != 0 || entriesHere != entriesTotal) return kDamaged;
    if (found < static_cast<int64_t>(dirOffset) + dirSize) return kDamaged;
    endRecordPos = found;
    // Data placed in front of the archive shifts all stored offsets. With the end record at 1000,
    // a directory of 200 bytes and a stored offset of 700, 100 bytes come before, and 100 is added
    // to each offset read from the archive.
    bytesBefore = found - dirOffset - dirSize;
    numEntries = entriesTotal;
    // A bad first record does not fail the opening: currentValid stays false and GetEntryInfo
    // reports it to the caller.
    FirstEntry();
    return kOk;
}

// Reads the directory record at dirPos. current and currentName are replaced only at the end, once
// the record and its name have been read; the callers set currentValid from the result.
int ZipFile::ReadDirectoryRecord() {
    uint8_t record[kDirectoryRecordSize];
    int64_t pos = static_cast<int64_t>(dirPos) + bytesBefore;
    if (!ReadAt(pos, record, kDirectoryRecordSize)) return kErrorIo;
    if (Get32(record) != kDirectoryRecordSignature) return kDamaged;
    ZipEntryInfo info;
    info.versionMadeBy = Get16(record + 4);
    info.versionNeeded = Get16(record + 6);
    info.flags = Get16(record + 8);
    info.method = Get16(record + 10);
    if (info.method >= kMethodShift) info.method -= kMethodShift;
    info.dosDateTime = Get32(record + 12);
    info.crc = Get32(record + 16);
    info.compressedSize = Get32(record + 20);
    info.uncompressedSize = Get32(record + 24);
    info.nameLength = Get16(record + 28);
    info.extraLength = Get16(record + 30);
    info.commentLength = Get16(record + 32);
    info.diskNumberStart = Get16(record + 34);
    info.internalAttributes = Get16(record + 36);
    info.externalAttributes = Get32(record + 38);
    // The low half holds the time and the high half the date. Seconds are stored in steps of two
    // and the month is made zero-based: a date of 0x5862 gives year 2024, month 2 (March), day 2.
    uint32_t time = info.dosDateTime & 0xFFFF;
    uint32_t date = info.dosDateTime >> 16;
    info.seconds = static_cast<int>((time & 0x1F) * 2);
    info.minutes = static_cast<int>((time >> 5) & 0x3F);
    info.hours = static_cast<int>(time >> 11);
    info.day = static_cast<int>(date & 0x1F);
    info.month = static_cast<int>(((date >> 5) & 0x0F)) - 1;
    info.year = static_cast<int>(date >> 9) + 1980;
    localHeaderOffset = Get32(record + 42);

    std::string name(info.nameLength, '\0');
    if (info.nameLength > 0 && !ReadAt(pos + kDirectoryRecordSize, name.data(), static_cast<int>(info.nameLength)))
        return kErrorIo;
    // A first byte of 0x80 or more marks a scrambled name. The same amount is then subtracted from
    // every byte, wrapping within 8 bits.
    if (!name.empty() && static_cast<uint8_t>(name[0]) >= 0x80) {
        for (char& c : name) c = static_cast<char>(static_cast<uint8_t>(c) - kNameScramble);
    }
    current = info;
    currentName = std::move(name);
    return kOk;
}

int ZipFile::FirstEntry() {
    currentIndex = 0;
    dirPos = dirOffset;
    int result = numEntries > 0 ? ReadDirectoryRecord() : kEndOfList;
    currentValid = result == kOk;
    return result;
}

int ZipFile::NextEntry() {
    // Running off the end leaves the current entry valid, so it can still be queried or opened.
    if (!currentValid || currentIndex + 1 >= static_cast<uint32_t>(numEntries)) return kEndOfList;
    // Directory records have variable length: one with a 10-byte name and no extra field or
    // comment ends 56 bytes on, where the next begins.
    uint64_t next = static_cast<uint64_t>(dirPos) + kDirectoryRecordSize + current.nameLength + current.extraLength +
                    current.commentLength;
    if (next > UINT32_MAX) {
        currentValid = false;
        return kDamaged;
    }
    dirPos = static_cast<uint32_t>(next);
    ++currentIndex;
    int result = ReadDirectoryRecord();
    currentValid = result == kOk;
    return result;
}

// Jumps to a record without walking the directory. The pair must come from an earlier walk, since
// index is taken over without being checked against the position.
int ZipFile::SetDirPos(uint32_t position, uint32_t index) {
    dirPos = position;
    currentIndex = index;
    int result = ReadDirectoryRecord();
    currentValid = result == kOk;
    return result;
}

int ZipFile::GetEntryInfo(ZipEntryInfo* info, std::string* name) {
    if (!currentValid) return kBadArgument;
    if (info) *info = current;
    if (name) *name = currentName;
    return kOk;
}

// Prepares the current entry for ReadEntry. The local header is checked against the directory
// record first, and reader is set only after every step has succeeded, so a failure leaves no
// entry open.
int ZipFile::OpenEntry() {
    if (!currentValid) return kBadArgument;
    // The previous entry's checksum result is dropped here; a caller who needs it closes the entry
    // first.
    CloseEntry();
    uint8_t header[kLocalHeaderSize];
    int64_t headerPos = static_cast<int64_t>(localHeaderOffset) + bytesBefore;
    if (!ReadAt(headerPos, header, kLocalHeaderSize)) return kErrorIo;
    uint32_t flags = Get16(header + 6);
    uint32_t method = Get16(header + 8);
    if (Get32(header) != kLocalHeaderSignature) return kDamaged;
    if (method != current.method || (method != kMethodStored && method != kMethodDeflated)) return kDamaged;
    // With this flag the local header need not hold the checksum and sizes, so only the
    // directory's values are used.
    if (!(flags & kFlagSizesFollowData) &&
        (Get32(header + 14) != current.crc || Get32(header + 18) != current.compressedSize ||
         Get32(header + 22) != current.uncompressedSize))
        return kDamaged;
    if (Get16(header + 26) != current.nameLength) return kDamaged;
    // The extra field's length comes from the local header because it may differ from the one in
    // the directory.
    int64_t dataPos = headerPos + kLocalHeaderSize + current.nameLength + Get16(header + 28);

    // The directory's sizes decide what callers allocate: they must fit the archive and the format.
    if (dataPos + current.compressedSize > file.Size()) return kDamaged;
    // ReadEntry reports byte counts as int, so a larger entry could not be delivered in one call.
    if (current.uncompressedSize > static_cast<uint32_t>(INT_MAX)) return kDamaged;
    if (method == kMethodStored && current.compressedSize != current.uncompressedSize) return kDamaged;
    // Bounds the claimed size by what the compressed bytes could expand to, so a small damaged
    // entry cannot cause a huge allocation.
    if (method == kMethodDeflated && static_cast<uint64_t>(current.uncompressedSize) >
                                         static_cast<uint64_t>(current.compressedSize) * kMaxDeflateRatio)
        return kDamaged;

    auto entry = std::unique_ptr<EntryReader>(new (std::nothrow) EntryReader);
    if (!entry) return kNoMemory;
    try {
        // Small entries get a buffer of just their size, large ones kReadChunk; an empty entry
        // still gets one byte.
        entry->input.resize(std::min<uint32_t>(kReadChunk, std::max<uint32_t>(current.compressedSize, 1)));
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    if (method == kMethodDeflated) {
        // Negative window bits select raw deflate data without the zlib header and trailer, which
        // is the form zip entries use.
        if (inflateInit2(&entry->inflater, -MAX_WBITS) != Z_OK) return kNoMemory;
        entry->inflaterReady = true;
    }
    entry->method = method;
    entry->filePos = dataPos;
    entry->crc = static_cast<uint32_t>(crc32(0, nullptr, 0));
    entry->expectedCrc = current.crc;
    entry->compressedLeft = current.compressedSize;
    entry->uncompressedLeft = current.uncompressedSize;
    reader = std::move(entry);
    return kOk;
}

// Delivers up to n unpacked bytes and returns how many, which is fewer at the entry's end or when
// its data runs out. Successive calls continue where the last one stopped.
int ZipFile::ReadEntry(void* dstVoid, int n) {
    if (!reader) return kBadArgument;
    if (!dstVoid || n < 0) return kBadArgument;
    EntryReader& in = *reader;
    uint8_t* dst = static_cast<uint8_t*>(dstVoid);
    // Never asks for more than the entry has left: with 100 bytes remaining, a request for 4096
    // gives 100.
    uint32_t want = std::min(static_cast<uint32_t>(n), in.uncompressedLeft);
    uint32_t delivered = 0;
    while (delivered < want && !in.ended) {
        // Refills only when every loaded byte has been used, because the new chunk overwrites the
        // buffer from its start.
        if (in.inputPos == in.inputCount && in.compressedLeft > 0) {
            int chunk = static_cast<int>(std::min<uint32_t>(static_cast<uint32_t>(in.input.size()), in.compressedLeft));
            if (!ReadAt(in.filePos, in.input.data(), chunk)) return kErrorIo;
            in.filePos += chunk;
            in.compressedLeft -= static_cast<uint32_t>(chunk);
            in.inputPos = 0;
            in.inputCount = static_cast<size_t>(chunk);
        }
        size_t available = in.inputCount - in.inputPos;
        if (in.method == kMethodStored) {
            uint32_t take = static_cast<uint32_t>(std::min<size_t>(want - delivered, available));
            if (take == 0) break;  // the data ends early
            std::memcpy(dst + delivered, in.input.data() + in.inputPos, take);
            in.inputPos += take;
            delivered += take;
            continue;
        }
        z_stream& z = in.inflater;
        // The pointers are set anew on each turn, since the caller's buffer changes between calls
        // and the input may just have been refilled.
        z.next_in = in.input.data() + in.inputPos;
        z.avail_in = static_cast<uInt>(available);
        z.next_out = dst + delivered;
        z.avail_out = want - delivered;
        int status = inflate(&z, Z_SYNC_FLUSH);
        // zlib lowers avail_in and avail_out as it works, so the differences are what this turn
        // used and produced.
        size_t consumed = available - z.avail_in;
        uint32_t produced = (want - delivered) - z.avail_out;
        in.inputPos += consumed;
        delivered += produced;
        if (status == Z_STREAM_END) {
            in.ended = true;
            break;
        }
        if (status == Z_BUF_ERROR || (consumed == 0 && produced == 0)) {
            // No progress: the compressed data ran out before the entry's end.
            if (in.inputPos == in.inputCount && in.compressedLeft == 0) break;
            // Input remains but nothing moved; another turn would do the same for ever. After any
            // progress the loop simply goes on.
            if (consumed == 0 && produced == 0) return kDamaged;
        } else if (status != Z_OK) {
            return kDamaged;
        }
    }
    // The checksum runs over the unpacked bytes and carries on from call to call, so the size of
    // the caller's reads does not affect it.
    in.crc = static_cast<uint32_t>(crc32(in.crc, dst, delivered));
    in.uncompressedLeft -= delivered;
    return static_cast<int>(delivered);
}

int ZipFile::CloseEntry() {
    if (!reader) return kOk;
    int result = kOk;
    // The checksum says something only about a whole entry, so closing one after a partial read
    // gives kOk.
    if (reader->uncompressedLeft == 0 && reader->crc != reader->expectedCrc) result = kCrcMismatch;
    reader.reset();
    return result;
}

bool PakArchive::Open(const char* archivePath) {
    // Drops the previous archive first, so a failed opening leaves this object empty, not with the
    // old entries.
    Close();
    if (!archivePath || std::strlen(archivePath) > kMaxPath) return false;
    zip = std::make_unique<ZipFile>();
    if (int result = zip->Open(archivePath); result != ZipFile::kOk) {
        LogUnreadable(archivePath, result);
        zip.reset();
        return false;
    }
    path = archivePath;
    return ReadDirectory();
}

bool PakArchive::OpenMemory(const void* block, int size, const char* name) {
    Close();
    zip = std::make_unique<ZipFile>();
    if (int result = zip->OpenMemory(block, size); result != ZipFile::kOk) {
        LogUnreadable(name ? name : "", result);
        zip.reset();
        return false;
    }
    path = name ? name : "";
    return ReadDirectory();
}

// A file that is missing says nothing here (the caller knows what it looked for); one that is there but
// is no readable archive would otherwise vanish without a trace.
void PakArchive::LogUnreadable(const char* name, int result) {
    if (result == ZipFile::kDamaged)
        appLog->Printf("Archive %s is damaged or truncated (no valid end record): none of its files are used\n", name);
    else if (result != ZipFile::kErrorIo && result != ZipFile::kBadArgument)
        appLog->Printf("Archive %s cannot be read (error %d)\n", name, result);
}

// Walks the directory once and keeps each entry's position for later jumps. Damage part-way ends
// the walk, but the entries collected so far are still sorted and usable.
bool PakArchive::ReadDirectory() {
    int count = zip->EntryCount();
    for (int i = 0; i < count; ++i) {
        auto entry = std::make_unique<PakEntry>();
        if (int result = zip->GetEntryInfo(&entry->info, &entry->name); result != ZipFile::kOk) {
            appLog->Printf(
                "Archive %s: directory damaged at entry %d of %d (error %d); the entries from there on "
                "are not used\n",
                path.c_str(), i, count, result);
            break;
        }
        // Only this entry is left out; the walk goes on below to the next record.
        if (entry->name.size() > kMaxEntryName) {
            appLog->Printf("Archive %s: skipped entry %d, its name is longer than %zu characters\n", path.c_str(), i,
                           kMaxEntryName);
        } else {
            std::replace(entry->name.begin(), entry->name.end(), '/', '\\');
            // Taken before NextEntry moves on, so position and index belong to the record just
            // read.
            entry->dirPos = zip->GetDirPos();
            entry->index = static_cast<uint32_t>(i);
            entries.push_back(std::move(entry));
        }
        // Not advancing past the last entry keeps the normal end of the list from being logged as
        // damage.
        if (i + 1 < count) {
            if (int result = zip->NextEntry(); result != ZipFile::kOk) {
                appLog->Printf(
                    "Archive %s: directory damaged after entry %d of %d (error %d); the entries from "
                    "there on are not used\n",
                    path.c_str(), i, count, result);
                break;
            }
        }
    }
    // Stable, so of two names equal but for case the one earlier in the directory is found.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return CompareNoCase(a->name, b->name) < 0; });
    // True even after directory damage: the archive counts as open with the entries that could be
    // read.
    return true;
}

void PakArchive::Close() {
    entries.clear();
    zip.reset();
    currentEntry = -1;
}

// Finds the entry by binary search with the comparison the list was sorted by. Stored names have
// backslashes in place of slashes, and the name asked for is not converted here.
bool PakArchive::OpenEntry(const char* name) {
    if (!zip || !name) return false;
    std::string_view key(name);
    auto found = std::lower_bound(entries.begin(), entries.end(), key, [](const auto& entry, std::string_view k) {
        return CompareNoCase(entry->name, k) < 0;
    });
    if (found == entries.end() || CompareNoCase((*found)->name, key) != 0) return false;
    // Stays set after CloseEntry, so EntrySize and CurrentEntryName keep describing the entry last
    // looked up until another is found or the archive is closed.
    currentEntry = static_cast<int>(found - entries.begin());
    const PakEntry& entry = **found;
    if (zip->SetDirPos(entry.dirPos, entry.index) != ZipFile::kOk) return false;
    int result = zip->OpenEntry();
    if (result != ZipFile::kOk) {
        appLog->Printf("Archive %s: cannot open entry %s (error %d)\n", path.c_str(), entry.name.c_str(), result);
        return false;
    }
    return true;
}

int PakArchive::Read(void* dst, int n) {
    if (!zip || n <= 0) return 0;
    return zip->ReadEntry(dst, n);
}

// Passes on the checksum verdict; with no archive open there is nothing to close and the result is
// kOk.
int PakArchive::CloseEntry() { return zip ? zip->CloseEntry() : ZipFile::kOk; }

uint32_t PakArchive::EntrySize() const {
    // The range check covers the time before the first lookup and after Close, when currentEntry
    // is -1.
    if (currentEntry < 0 || currentEntry >= static_cast<int>(entries.size())) return 0;
    return entries[static_cast<size_t>(currentEntry)]->info.uncompressedSize;
}

const char* PakArchive::CurrentEntryName() const {
    if (currentEntry < 0 || currentEntry >= static_cast<int>(entries.size())) return "";
    return entries[static_cast<size_t>(currentEntry)]->name.c_str();
}

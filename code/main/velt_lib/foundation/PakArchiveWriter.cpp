/*
 * Builds a ZIP-style archive in memory and can write it to disk. AddEntry does the per-entry work
 * up front, turning name and data into their stored form, so Build only lays out bytes: local
 * headers with data, then the directory, then the end record. Entries stay in the object, so Build
 * may run again after more are added; each run replaces the layout offsets.
 */
#include "foundation/PakArchiveWriter.h"

#include <algorithm>
#include <cstdio>
#include <zlib.h>

#include "foundation/Exception.h"
#include "foundation/FileStream.h"
#include "foundation/PakArchive.h"

namespace {

void Put16(std::string* out, uint32_t value) {
    out->push_back(static_cast<char>(value & 0xFF));
    out->push_back(static_cast<char>((value >> 8) & 0xFF));
}

// Low half first, which makes the value little-endian: 0x04034b50 comes out as the bytes 50 4B 03
// 04.
void Put32(std::string* out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// One fixed stamp for all entries keeps the clock out of the archive's bytes. The fields pack to
// 0x63C0 here and 0x2EB1 for the date.
constexpr uint32_t kDosTime = (12u << 11) | (30u << 5);                  // 12:30:00
constexpr uint32_t kDosDate = ((2003u - 1980u) << 9) | (5u << 5) | 17u;  // 17 May 2003

// Negative window bits give a bare deflate stream without zlib header or checksum, as ZIP entries
// need. The buffer has deflateBound's size, so a single Z_FINISH call can complete the stream; it
// is then cut to total_out.
std::string RawDeflate(std::string_view data, int level) {
    z_stream z = {};
    if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) Fatal("deflateInit2 failed");
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int status = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (status != Z_STREAM_END) Fatal("deflate failed");
    return out;
}

}  // namespace

bool PakArchiveWriter::AddEntry(std::string_view name, std::string_view data, const EntryOptions& options) {
    if (name.empty() || static_cast<uint8_t>(name[0]) >= 0x80 || name.size() > 0xFFFF) return false;
    Entry entry;
    entry.storedName.assign(name);
    // Must come before scrambling, which would turn "\" (0x5C) into 0xDC and hide it from this
    // search.
    std::replace(entry.storedName.begin(), entry.storedName.end(), '\\', '/');
    if (options.scrambleName)
        for (char& c : entry.storedName) c = static_cast<char>(static_cast<uint8_t>(c) + ZipFile::kNameScramble);
    // Taken over the original data, not the compressed bytes, so a reader checks it after
    // inflating.
    entry.crc =
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    entry.uncompressedSize = static_cast<uint32_t>(data.size());
    entry.method = options.deflate ? 8 : 0;
    entry.data = options.deflate ? RawDeflate(data, options.level) : std::string(data);
    entries.push_back(std::move(entry));
    return true;
}

// The fields the local header and the directory record share, from "version needed" to the extra length.
void PakArchiveWriter::PutSharedFields(std::string* out, const Entry& entry, uint32_t method) {
    Put16(out, 20);  // version needed
    Put16(out, 0);   // flags
    Put16(out, method);
    Put16(out, kDosTime);
    Put16(out, kDosDate);
    Put32(out, entry.crc);
    Put32(out, static_cast<uint32_t>(entry.data.size()));
    Put32(out, entry.uncompressedSize);
    Put16(out, static_cast<uint32_t>(entry.storedName.size()));
    Put16(out, 0);  // extra length
}

// Layout offsets count from the start of the result, while offsets stored in the archive count
// from the end of the prefix. With a 100-byte prefix and one stored entry "ab" of 5 bytes, the
// header is at 100, data at 132 and directory at 137, but the archive records 0 and 37.
std::string PakArchiveWriter::Build(std::string_view prefix, std::string_view comment) {
    layout = Layout();
    std::string out(prefix);
    std::vector<uint32_t> localOffsets;
    for (const Entry& entry : entries) {
        layout.localHeaders.push_back(out.size());
        localOffsets.push_back(static_cast<uint32_t>(out.size() - prefix.size()));
        Put32(&out, 0x04034b50);
        PutSharedFields(&out, entry, entry.method);
        out += entry.storedName;
        layout.data.push_back(out.size());
        out += entry.data;
    }
    size_t directoryStart = out.size();
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        layout.directoryRecords.push_back(out.size());
        Put32(&out, 0x02014b50);
        Put16(&out, 20);                                   // made by
        // Only the directory gets the shift: deflated is 18 here and 8 in the local header.
        PutSharedFields(&out, entry, entry.method + 10u);  // the archives' own method numbering
        Put16(&out, 0);                                    // comment
        Put16(&out, 0);                                    // disk
        Put16(&out, 0);                                    // internal attributes
        Put32(&out, 0);                                    // external attributes
        Put32(&out, localOffsets[i]);
        out += entry.storedName;
    }
    size_t directorySize = out.size() - directoryStart;
    layout.endRecord = out.size();
    Put32(&out, 0x06054b50);
    Put16(&out, 0);
    Put16(&out, 0);
    Put16(&out, static_cast<uint32_t>(entries.size()));
    Put16(&out, static_cast<uint32_t>(entries.size()));
    Put32(&out, static_cast<uint32_t>(directorySize));
    Put32(&out, static_cast<uint32_t>(directoryStart - prefix.size()));
    Put16(&out, static_cast<uint32_t>(comment.size()));
    out += comment;
    return out;
}

bool PakArchiveWriter::WriteFile(const char* path, std::string_view prefix, std::string_view comment) {
    std::string bytes = Build(prefix, comment);
    FileStream file;
    file.Open(path, 'c');
    file.Write(bytes.data(), static_cast<int>(bytes.size()));
    file.Flush();
    bool written = file.GetError() == kStreamOk;
    file.Close();
    return written;
}

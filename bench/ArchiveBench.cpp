// Reading every entry of a large archive through DataFile, side by side with plain zlib inflating the
// same entries from the same file: the archive layer should cost little beyond the decompression itself.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "foundation/DataFile.h"
#include "foundation/FileSystem.h"
#include "foundation/PakArchiveWriter.h"

namespace {

constexpr int kEntries = 240;
constexpr size_t kEntrySize = 320 * 1024;

struct BenchArchive {
    std::string folder;  // working folder holding bench.pak
    std::vector<std::string> names;
    std::vector<uint64_t> dataOffsets;
    std::vector<uint32_t> compressedSizes;
    uint64_t totalBytes = 0;
    uint64_t archiveBytes = 0;

    BenchArchive() {
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
        char pattern[] = "/tmp/velt-archive-bench-XXXXXX";
        if (!::mkdtemp(pattern)) std::abort();
        folder = pattern;
        // Text-like runs that deflate well, between runs of noise that does not: about half the size.
        std::mt19937 random(7);
        static const char* const kWords[] = {"actor ", "model ", "texture ", "0.250 ", "{ ", "} ", "\"door\" ", "\n"};
        PakArchiveWriter writer;
        for (int i = 0; i < kEntries; ++i) {
            std::string data;
            // The fixed seed gives the same bytes on every run. Whole passes of words and noise
            // overshoot the size, and the resize below cuts the entry to exactly 327,680 bytes,
            // which the raw side's output block relies on.
            while (data.size() < kEntrySize) {
                for (int w = 0; w < 300; ++w) data += kWords[random() % 8];
                for (int b = 0; b < 2500; ++b) data += static_cast<char>(random());
            }
            data.resize(kEntrySize);
            // The name to open starts with the archive's stem, bench, which the stored name lacks:
            // bench\entries\entry0.dat against entries/entry0.dat.
            names.push_back("bench\\entries\\entry" + std::to_string(i) + ".dat");
            writer.AddEntry("entries/entry" + std::to_string(i) + ".dat", data);
            totalBytes += data.size();
        }
        std::string bytes = writer.Build();
        archiveBytes = bytes.size();
        for (size_t i = 0; i < writer.GetLayout().data.size(); ++i) {
            dataOffsets.push_back(writer.GetLayout().data[i]);
            // The compressed size is the gap from an entry's data to the next local header, or to
            // the first directory record for the last entry: data at 100 and a header at 900 give
            // 800. This holds only while the writer puts nothing else between them.
            size_t end = i + 1 < writer.GetLayout().localHeaders.size() ? writer.GetLayout().localHeaders[i + 1]
                                                                        : writer.GetLayout().directoryRecords[0];
            compressedSizes.push_back(static_cast<uint32_t>(end - writer.GetLayout().data[i]));
        }
        std::FILE* out = std::fopen((folder + "/bench.pak").c_str(), "wb");
        if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) std::abort();
        std::fclose(out);
        std::filesystem::current_path(folder);
    }
    ~BenchArchive() { std::filesystem::remove_all(folder); }
};

BenchArchive& Archive() {
    static BenchArchive archive;
    return archive;
}

void BM_DataFileEveryEntry(benchmark::State& state) {
    BenchArchive& archive = Archive();
    for (auto _ : state) {
        FileSystem archives;  // the directory is read again every round
        for (const std::string& name : archive.names) {
            DataFile file(&archives);
            file.Open(name.c_str(), 'r');
            if (file.GetError() != kStreamOk) state.SkipWithError("entry did not open");
            benchmark::DoNotOptimize(file.Size());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * archive.totalBytes));
    state.counters["archiveMB"] = static_cast<double>(archive.archiveBytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_DataFileEveryEntry)->Unit(benchmark::kMillisecond);

void BM_RawInflateEveryEntry(benchmark::State& state) {
    BenchArchive& archive = Archive();
    int fd = ::open((archive.folder + "/bench.pak").c_str(), O_RDONLY);
    std::vector<unsigned char> input;
    for (auto _ : state) {
        for (size_t i = 0; i < archive.names.size(); ++i) {
            input.resize(archive.compressedSizes[i]);
            if (::pread(fd, input.data(), input.size(), static_cast<off_t>(archive.dataOffsets[i])) !=
                static_cast<ssize_t>(input.size()))
                state.SkipWithError("short read");
            // malloc leaves the block unset, so no time goes into zero-filling it as a sized
            // vector would.
            unsigned char* output = static_cast<unsigned char*>(std::malloc(kEntrySize));
            z_stream z = {};
            // Negative window bits make zlib expect raw deflate data, with no zlib header or
            // checksum around it.
            inflateInit2(&z, -MAX_WBITS);
            z.next_in = input.data();
            z.avail_in = static_cast<uInt>(input.size());
            z.next_out = output;
            z.avail_out = kEntrySize;
            // Z_FINISH asks for the whole entry in one call, which works because the output block
            // is exactly as large as the entry.
            if (inflate(&z, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate failed");
            inflateEnd(&z);
            benchmark::DoNotOptimize(output[0]);
            std::free(output);
        }
    }
    ::close(fd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * archive.totalBytes));
}
BENCHMARK(BM_RawInflateEveryEntry)->Unit(benchmark::kMillisecond);

}  // namespace

/*
 * Saves and loads whole files in one call. Both save functions end in ReplaceGameFile, while
 * loading goes through DataFile.
 */
#include "foundation/WholeFile.h"

#include "foundation/DataFile.h"
#include "foundation/GameFileWriter.h"

bool SaveGameFile(const char* gamePath, const std::function<void(DataStream*)>& write, std::string* writtenPath) {
    // The callback has to report a bool but write returns nothing, so the adapter answers true.
    auto writeAll = [&write](DataStream* stream) {
        write(stream);
        return true;
    };
    return ReplaceGameFile(gamePath, writeAll, writtenPath) == GameWrite::kWritten;
}

bool SaveTextFile(const char* gamePath, const std::string& text) {
    return SaveGameFile(
        gamePath, [&](DataStream* stream) { stream->Write(text.data(), static_cast<int>(text.size())); }, nullptr);
}

bool LoadTextFile(const char* gamePath, std::string* text, size_t maxBytes) {
    DataFile file;
    file.Open(gamePath, 'r');
    if (file.GetError() != 0) return false;
    int size = file.Size();
    // Checked before assign, so an oversized file costs no memory and text stays untouched.
    if (size < 0 || static_cast<size_t>(size) > maxBytes) {
        file.Close();
        return false;
    }
    text->assign(static_cast<size_t>(size), '\0');
    if (size > 0) file.Read(text->data(), size);
    // Sampled before Close, so the result speaks of the read itself.
    bool read = file.GetError() == 0;
    file.Close();
    return read;
}

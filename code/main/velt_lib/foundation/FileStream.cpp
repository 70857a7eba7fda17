/*
 * Moves bytes between callers and a regular file or a memory block, keeping its own 32-bit
 * position and size. Files share one buffer, which is read-ahead in mode 'r' and pending output in
 * mode 'w'. Disk access uses explicit offsets, so the descriptor's own position plays no part. An
 * error sticks: later transfers move nothing until the stream is reopened or the error cleared.
 * Pending output reaches the file on Flush, on Close or when the buffer must make room.
 */
#include "foundation/FileStream.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/PathResolver.h"

FileStream::~FileStream() { FileStream::Close(); }

void FileStream::Open(const char* name, int openMode) {
    Close();
    if (!name) {
        SetError(kStreamOpenFailed, name);
        return;
    }
    std::string realPath = pathResolver.Resolve(name);
    int flags;
    int newMode;
    if (openMode == 'c' || openMode == 'C') {
        flags = O_WRONLY | O_CREAT | O_TRUNC;
        newMode = 'w';
    } else if (openMode == 'w' || openMode == 'W') {
        flags = O_WRONLY;
        newMode = 'w';
    } else {
        flags = O_RDONLY;
        newMode = 'r';
    }
    // Only plain files open (Windows refuses folders; a FIFO or device would block or never end), and
    // positions are 32-bit.
    int handle = OpenRegularFile(realPath.c_str(), flags);
    if (handle < 0) {
        SetError(kStreamOpenFailed, name);
        return;
    }
    if (flags & O_CREAT) pathResolver.ForgetParent(realPath);
    struct stat info;
    if (::fstat(handle, &info) != 0 || info.st_size > INT_MAX) {
        ::close(handle);
        SetError(kStreamOpenFailed, name);
        return;
    }
    Adopt(handle, newMode, static_cast<int>(info.st_size));
}

void FileStream::OpenForWriting(int handle) {
    Close();
    if (handle < 0) {
        SetError(kStreamOpenFailed, nullptr);
        return;
    }
    Adopt(handle, 'w', 0);
}

void FileStream::Adopt(int handle, int newMode, int fileSize) {
    fd = handle;
    mode = newMode;
    size = fileSize;
    position = 0;
    bufferStart = 0;
    bufferCount = 0;
    // The buffer outlives Close, so reopening reuses it, and a failed allocation is tried again at
    // the next open. Without it, Read and Write go straight to the file.
    if (!buffer) buffer.reset(new (std::nothrow) char[kBufferSize]);
    error = kStreamOk;
}

void FileStream::OpenMemory(const void* block, int blockSize) {
    Close();
    // A null block leaves the stream closed, with error 20 rather than a failure code.
    if (!block) return;
    mode = 'r';
    memory = static_cast<const char*>(block);
    size = std::max(blockSize, 0);
    position = 0;
    error = kStreamOk;
}

void FileStream::Close() {
    if (error == kStreamClosed) return;
    // Flush skips a stream already in error, and the code set below replaces a failure from here.
    // A caller who must know that the last bytes arrived calls Flush and tests GetError before
    // closing.
    Flush();
    if (fd >= 0) ::close(fd);
    fd = -1;
    bufferStart = 0;
    bufferCount = 0;
    position = 0;
    size = 0;
    mode = 0;
    memory = nullptr;
    error = kStreamClosed;
}

int FileStream::ReadAt(int pos, char* dst, int n) {
    int done = 0;
    while (done < n) {
        // pread may deliver less than asked, so the loop continues where it stopped; zero means
        // the end of the file.
        ssize_t got = ::pread(fd, dst + done, static_cast<size_t>(n - done), static_cast<off_t>(pos) + done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<int>(got);
    }
    return done;
}

bool FileStream::WriteAt(int pos, const char* src, int n) {
    int done = 0;
    while (done < n) {
        ssize_t put = ::pwrite(fd, src + done, static_cast<size_t>(n - done), static_cast<off_t>(pos) + done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<int>(put);
    }
    return true;
}

void FileStream::FailRead(char* dst, int n) {
    SetError(kStreamReadError, nullptr);
    if (n > 0) std::memset(dst, 0, static_cast<size_t>(n));
}

void FileStream::Read(void* dstVoid, int n) {
    char* dst = static_cast<char*>(dstVoid);
    if (n < 0) {
        // A negative count (a damaged length field) moves nothing.
        SetError(kStreamReadError, nullptr);
        return;
    }
    if (error != kStreamOk) {
        if (n > 0) std::memset(dst, 0, static_cast<size_t>(n));
        return;
    }
    // Seek accepts any value, so the range is checked here. The sum is 64-bit because position
    // 2000000000 plus 500000000 would overflow an int. A read that runs past the end delivers only
    // zeros, not the part that exists, and leaves the position alone.
    if (mode == 'w' || position < 0 || position > size || static_cast<long long>(position) + n > size) {
        FailRead(dst, n);
        return;
    }
    if (n == 0) return;
    if (memory) {
        std::memcpy(dst, memory + position, static_cast<size_t>(n));
        position += n;
        return;
    }
    if (!buffer) {
        int got = ReadAt(position, dst, n);
        if (got < n) {
            FailRead(dst + got, n - got);
            return;
        }
        position += n;
        return;
    }
    int p = position;
    int left = n;
    char* out = dst;
    // Serves what the buffer already holds. With bytes 0 to 16383 buffered, a read of 100 at 16350
    // takes 34 here and leaves 66 to be read from 16384 on.
    if (p >= bufferStart && p < bufferStart + bufferCount) {
        int take = std::min(left, bufferStart + bufferCount - p);
        std::memcpy(out, buffer.get() + (p - bufferStart), static_cast<size_t>(take));
        out += take;
        left -= take;
        p += take;
        if (left == 0) {
            position = p;
            return;
        }
    }
    if (left < kBufferSize) {
        int want = std::min(kBufferSize, size - p);
        int got = ReadAt(p, buffer.get(), want);
        if (got < left) {
            // The refill may have overwritten the buffer while bufferStart still describes the old
            // contents, so it is marked empty.
            bufferCount = 0;
            FailRead(out, left);
            return;
        }
        bufferStart = p;
        bufferCount = got;
        std::memcpy(out, buffer.get(), static_cast<size_t>(left));
    } else {
        int got = ReadAt(p, out, left);
        if (got < left) {
            bufferCount = 0;
            FailRead(out + got, left - got);
            return;
        }
    }
    position = p + left;
}

void FileStream::Write(const void* srcVoid, int n) {
    const char* src = static_cast<const char*>(srcVoid);
    if (error != kStreamOk) return;
    // A write may start at the end but not beyond it, so it cannot leave a gap: with size 100,
    // position 100 appends and 101 fails.
    if (n < 0 || mode != 'w' || position < 0 || position > size || static_cast<long long>(position) + n > INT_MAX) {
        SetError(kStreamWriteError, nullptr);
        return;
    }
    if (n == 0 || fd < 0) return;
    if (!buffer) {
        if (!WriteAt(position, src, n)) {
            SetError(kStreamWriteError, nullptr);
            return;
        }
        position += n;
        size = std::max(size, position);
        return;
    }
    int p = position;
    int left = n;
    const char* in = src;
    if (bufferCount > 0) {
        // Only a write that directly follows the pending bytes can join them. With 16380 pending,
        // a write of 10 puts 4 in the buffer, the full 16384 go to the file, and the other 6 start
        // a new buffer.
        if (bufferCount < kBufferSize && p == bufferStart + bufferCount) {
            int take = std::min(left, kBufferSize - bufferCount);
            std::memcpy(buffer.get() + bufferCount, in, static_cast<size_t>(take));
            bufferCount += take;
            in += take;
            left -= take;
            p += take;
            if (left == 0) {
                position = p;
                size = std::max(size, position);
                return;
            }
        }
        if (!WriteAt(bufferStart, buffer.get(), bufferCount)) {
            SetError(kStreamWriteError, nullptr);
            return;
        }
        bufferCount = 0;
    }
    if (left < kBufferSize) {
        bufferStart = p;
        bufferCount = left;
        std::memcpy(buffer.get(), in, static_cast<size_t>(left));
    } else if (!WriteAt(p, in, left)) {
        SetError(kStreamWriteError, nullptr);
        return;
    }
    position = p + left;
    size = std::max(size, position);
}

void FileStream::Flush() {
    if (error != kStreamOk || !buffer || fd < 0) return;
    if (mode == 'w' && bufferCount > 0 && !WriteAt(bufferStart, buffer.get(), bufferCount))
        SetError(kStreamWriteError, nullptr);
    // In read mode this drops the read-ahead, so the next Read goes to the file again.
    bufferStart = position;
    bufferCount = 0;
}

void FileStream::Truncate() {
    if (mode != 'w' || fd < 0 || error != kStreamOk) return;
    // Pending bytes go out before the cut; left in the buffer, those beyond it would be written
    // back by a later flush.
    Flush();
    if (::ftruncate(fd, position) == 0) {
        size = position;
        return;
    }
    int restored = ::ftruncate(fd, size);  // put the old length back; the error tells the caller either way
    (void)restored;
    SetError(kStreamWriteError, nullptr);
}

// Pending output can stay where it is: the next Write sees that the position no longer follows it
// and writes it out first.
void FileStream::Seek(int pos) { position = pos; }

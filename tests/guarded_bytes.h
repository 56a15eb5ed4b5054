// Bytes that end right where a page the process may not read begins: a read
// one byte past them stops the test with SIGSEGV in every build, the plain
// one included, where a buffer of the same bytes followed by more memory
// would hide the read (only AddressSanitizer or valgrind would see it). For
// the functions whose contract is to read nothing past the length they are
// given.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>

class GuardedBytes {
public:
    // A copy of `bytes` (at most one page), its last byte the last readable one.
    explicit GuardedBytes(const std::string& bytes) {
        page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        if (bytes.size() > page_) throw std::length_error("GuardedBytes holds one page at most");
        void* pages = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED) throw std::runtime_error("mmap failed");
        base_ = static_cast<unsigned char*>(pages);
        if (mprotect(base_ + page_, page_, PROT_NONE) != 0) {
            munmap(base_, 2 * page_);
            throw std::runtime_error("mprotect failed");
        }
        size_ = bytes.size();
        data_ = base_ + page_ - size_;
        std::memcpy(data_, bytes.data(), size_);
    }
    ~GuardedBytes() { munmap(base_, 2 * page_); }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    const unsigned char* bytes() const { return data_; }
    const char* chars() const { return reinterpret_cast<const char*>(data_); }
    std::size_t size() const { return size_; }

private:
    std::size_t page_ = 0;
    unsigned char* base_ = nullptr;
    unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
};

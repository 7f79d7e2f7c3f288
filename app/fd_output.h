// An output stream onto a file descriptor that keeps the system's reason for its first failed
// write, so that "cannot write ..." can say why (a full disk, a closed pipe), which a standard
// file stream forgets. Buffered; a flush (std::flush, std::endl) writes everything out.
#pragma once

#include <unistd.h>

#include <array>
#include <cerrno>
#include <ostream>
#include <streambuf>

namespace zeb {

class FdOutputBuffer : public std::streambuf {
public:
    explicit FdOutputBuffer(int descriptor) : fd(descriptor)
    {
        setp(buffer.data(), buffer.data() + buffer.size());
    }
    FdOutputBuffer(const FdOutputBuffer&) = delete;
    FdOutputBuffer& operator=(const FdOutputBuffer&) = delete;
    // errno of the first write that failed; 0 while all went out.
    int firstError() const { return failure; }

protected:
    int_type overflow(int_type c) override
    {
        if (!writeOut()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return writeOut() ? 0 : -1; }

private:
    bool writeOut()
    {
        const char* at = pbase();
        while (at < pptr()) {
            const ssize_t n = ::write(fd, at, static_cast<size_t>(pptr() - at));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (failure == 0) failure = n < 0 ? errno : EIO;
                break;
            }
            at += n;
        }
        setp(buffer.data(), buffer.data() + buffer.size());
        return failure == 0;
    }

    int fd;
    int failure = 0;
    std::array<char, 8192> buffer{};
};

} // namespace zeb

/*
 * Reads a whole file into a string or byte vector through one shared template, returning false
 * with errno set on failure.
 */
#include "platform/core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

template <class Bytes>
bool readInto(const std::string& path, Bytes& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  std::size_t size = 0;
  // The reported size is only a first guess; the loop reads until end of file.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) size = static_cast<std::size_t>(st.st_size);
  bytes.resize(size);
  std::size_t got = 0;
  for (;;) {
    // A full buffer must grow even when the size was exact, since a zero-length read would look
    // like end of file.
    if (got == bytes.size()) bytes.resize(got + 65536);  // longer than it said, or no size given
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // close may overwrite errno, so the read's error is kept for the caller.
      const int e = errno;
      ::close(fd);
      errno = e;
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  ::close(fd);
  return true;
}

}  // namespace

bool readWholeFile(const std::string& path, std::string& bytes) { return readInto(path, bytes); }
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) { return readInto(path, bytes); }

}  // namespace platform

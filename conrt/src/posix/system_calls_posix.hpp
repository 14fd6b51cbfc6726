// The system calls of the POSIX platform layer, called through one table so
// that tests can put a failure, a short count or an interruption in the
// place of any of them. Outside tests the table holds the system's own
// functions.
#pragma once

#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace conrt::platform {

struct SystemCalls {
    ssize_t (*read)(int fd, void* data, size_t n);
    ssize_t (*write)(int fd, const void* data, size_t n);
    int (*open)(const char* name, int flags, mode_t mode);
    int (*close)(int fd);
    int (*flock)(int fd, int operation);
    int (*ftruncate)(int fd, off_t length);
    int (*fstat)(int fd, struct stat* st);
    int (*poll)(pollfd* fds, nfds_t count, int timeout_ms);
};

extern SystemCalls system_calls;

}  // namespace conrt::platform

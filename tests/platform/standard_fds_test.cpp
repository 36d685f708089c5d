// Closed standard descriptors are reopened on /dev/null before anything else
// can take their numbers, still failing as closed ones do; open ones are
// left alone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "standard_fds.h"

namespace {

bool IsDevNull(int fd) {
    struct stat null {}, seen {};
    return stat("/dev/null", &null) == 0 && fstat(fd, &seen) == 0 && S_ISCHR(seen.st_mode) &&
           seen.st_rdev == null.st_rdev;
}

int AccessMode(int fd) { return fcntl(fd, F_GETFL) & O_ACCMODE; }

// Runs in a child, whose descriptors may be closed: the exit code says
// which check failed (0 when all held).
int CheckInChild(const std::vector<int>& closed, int keptFd) {
    for (int fd : closed) close(fd);
    if (!pc::EnsureStandardDescriptors()) return 10;
    for (int fd = 0; fd <= 2; ++fd) {
        const bool wasClosed = std::find(closed.begin(), closed.end(), fd) != closed.end();
        if (fcntl(fd, F_GETFD) == -1) return 20 + fd;
        if (wasClosed && !IsDevNull(fd)) return 30 + fd;
        if (wasClosed && AccessMode(fd) != (fd == 0 ? O_WRONLY : O_RDONLY)) return 40 + fd;
        // Reading the closed input or writing a closed output fails as before.
        if (wasClosed) {
            char byte = 'x';
            errno = 0;
            const ssize_t done = fd == 0 ? read(fd, &byte, 1) : write(fd, &byte, 1);
            if (done != -1 || errno != EBADF) return 80 + fd;
        }
        // An open descriptor is the one the parent gave, not replaced.
        if (!wasClosed && IsDevNull(fd)) return 50 + fd;
    }
    // What the process opens next takes a number above the three.
    const int next = open("/dev/zero", O_RDONLY);
    if (next <= 2) return 60;
    // A descriptor above the three was not touched.
    if (fcntl(keptFd, F_GETFD) == -1) return 70;
    return 0;
}

int RunChild(const std::vector<int>& closed) {
    // Standard descriptors that are not /dev/null, so that a replaced open one shows.
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        for (int fd = 0; fd <= 2; ++fd) dup2(fd == 0 ? pipeFds[0] : pipeFds[1], fd);
        _exit(CheckInChild(closed, pipeFds[0]));
    }
    close(pipeFds[0]);
    close(pipeFds[1]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(StandardDescriptors, ClosedOnesAreTakenByDevNullAndStillFail) {
    const std::vector<std::vector<int>> cases{{}, {0}, {1}, {2}, {0, 1}, {1, 2}, {0, 2}, {0, 1, 2}};
    for (const std::vector<int>& closed : cases) {
        std::string name;
        for (int fd : closed) name += std::to_string(fd) + " ";
        EXPECT_EQ(RunChild(closed), 0) << "closed: " << name;
    }
}

}  // namespace

// The queue towards the caller: all or nothing up to its capacity, written
// as far as the connection takes it without waiting, and the time since the
// caller last took something.
#include "output_queue.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>

namespace {

TEST(OutputQueue, TakesAllOrNothingAndWritesWhatTheLineTakes) {
    int line[2];
    ASSERT_EQ(::pipe2(line, O_CLOEXEC), 0);
    ::fcntl(line[0], F_SETPIPE_SZ, 4096);
    {
        pc::OutputQueue queue(line[1], 10'000);
        EXPECT_TRUE(queue.Append(std::string(6'000, 'a'), 1));
        EXPECT_FALSE(queue.Append(std::string(5'000, 'b'), 2));   // over the capacity: nothing of it
        EXPECT_EQ(queue.size(), 6'000u);
        EXPECT_EQ(queue.stalledSinceNs(), 1);
        EXPECT_TRUE(queue.Flush(5));   // the pipe takes a page, and does not wait for the rest
        EXPECT_EQ(queue.size(), 6'000u - 4'096u);
        EXPECT_EQ(queue.stalledSinceNs(), 5);
        EXPECT_EQ(queue.Backlog(), 4'096u);
        EXPECT_TRUE(queue.Flush(9));   // full: nothing taken, and still no wait
        EXPECT_EQ(queue.stalledSinceNs(), 5);
        char buffer[8192];
        EXPECT_EQ(::read(line[0], buffer, sizeof buffer), 4'096);
        EXPECT_TRUE(queue.Flush(12));
        EXPECT_TRUE(queue.empty());
        EXPECT_EQ(::read(line[0], buffer, sizeof buffer), 6'000 - 4'096);
        EXPECT_EQ(std::string(buffer, 6'000 - 4'096), std::string(6'000 - 4'096, 'a'));
        // The reader gone: a failed line, not a wait (SIGPIPE ignored, as the programs have it).
        ::close(line[0]);
        ASSERT_TRUE(queue.Append("gone", 13));
        void (*before)(int) = std::signal(SIGPIPE, SIG_IGN);
        EXPECT_FALSE(queue.Flush(14));
        std::signal(SIGPIPE, before);
    }
    EXPECT_EQ(::fcntl(line[1], F_GETFL) & O_NONBLOCK, 0);
    ::close(line[1]);
}

}  // namespace

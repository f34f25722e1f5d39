// serial_line_test.cpp -- the serial line handle on a pseudo-terminal: settings, reads, writes, close.
#include <pairreg/serline.h>

#include <gtest/gtest.h>
#include <termios.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "pseudo_terminal.h"
#include "temp_dir.h"

namespace {

using pairreg_test::IsClosed;
using pairreg_test::PseudoTerminal;

// Not a real handle; only checked to be overwritten.
SBallCommHandle Sentinel() {
  // The address of a static is never null, so a nullptr seen after a failed open can only have
  // been written by sball_comm_open.
  static int place;
  return reinterpret_cast<SBallCommHandle>(&place);
}

// Each test gets its own pseudo-terminal with the handle open on its slave side. pty_ is a member
// and so outlives TearDown, which means the handle is closed while the master side still exists.
class SerialLine : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(0, sball_comm_open(pty_.slave_path().c_str(), &handle_)); }
  // The result is ignored on purpose: a test that has closed the handle itself leaves nullptr
  // here, and this close then returns -1.
  void TearDown() override { sball_comm_close(&handle_); }

  PseudoTerminal pty_;
  SBallCommHandle handle_ = nullptr;
};

TEST(SerialLineOpen, MissingPathFailsAndLeavesNoHandle) {
  pairreg_test::TempDir dir;
  SBallCommHandle handle = Sentinel();
  EXPECT_EQ(-1, sball_comm_open(dir.File("no-such-port").c_str(), &handle));
  EXPECT_EQ(nullptr, handle);
}

TEST(SerialLineNullHandle, RefusedWithoutTouchingTheBuffer) {
  char buf[8] = "abcdefg";
  EXPECT_EQ(-1, sball_comm_read(nullptr, buf, 4));
  EXPECT_EQ(-1, sball_comm_write(nullptr, "hm"));
  EXPECT_STREQ("abcdefg", buf);
  EXPECT_EQ(-1, sball_comm_fd(nullptr));
  // Two different nulls are refused: a valid place holding no handle, and no place at all.
  SBallCommHandle none = nullptr;
  EXPECT_EQ(-1, sball_comm_close(&none));
  EXPECT_EQ(-1, sball_comm_close(nullptr));
}

TEST_F(SerialLine, OpenAppliesTheLineSettings) {
  ASSERT_NE(nullptr, handle_);
  const int fd = sball_comm_fd(handle_);
  ASSERT_GE(fd, 0);
  const int flags = fcntl(fd, F_GETFL);
  EXPECT_EQ(O_RDWR, flags & O_ACCMODE);
  EXPECT_NE(0, flags & O_NONBLOCK);

  struct termios term;
  ASSERT_EQ(0, tcgetattr(fd, &term));
  EXPECT_EQ(B9600, cfgetispeed(&term));
  EXPECT_EQ(B9600, cfgetospeed(&term));
  EXPECT_EQ(static_cast<tcflag_t>(CS8), term.c_cflag & CSIZE);
  EXPECT_EQ(0u, term.c_cflag & PARENB);
  EXPECT_EQ(0u, term.c_cflag & CSTOPB);
  // On Linux the speed is kept in c_cflag too, so its bits are masked out. What remains must match
  // exactly, so any further flag fails the test.
  EXPECT_EQ(static_cast<tcflag_t>(CS8 | CREAD | HUPCL | CLOCAL), term.c_cflag & ~(CBAUD | CIBAUD));
  EXPECT_EQ(static_cast<tcflag_t>(IGNBRK | IGNPAR), term.c_iflag);
  // The same field as a plain number: IGNBRK is 1 and IGNPAR is 4 on Linux.
  EXPECT_EQ(5u, term.c_iflag);
  EXPECT_EQ(0u, term.c_oflag);
  EXPECT_EQ(0u, term.c_lflag);
  EXPECT_EQ(0, term.c_cc[VMIN]);
  EXPECT_EQ(0, term.c_cc[VTIME]);
  EXPECT_EQ(13, term.c_cc[VEOL]);
  EXPECT_EQ(0, term.c_cc[VERASE]);
  EXPECT_EQ(0, term.c_cc[VKILL]);
}

TEST_F(SerialLine, ReadWithNothingWaitingReturnsWithoutData) {
  char buf[16];
  std::memset(buf, '#', sizeof buf);
  // Cleared so that an EAGAIN left by an earlier call cannot satisfy the check below.
  errno = 0;
  const int got = sball_comm_read(handle_, buf, sizeof buf);
  // Both 0 and -1 count as no data; errno has a meaning only after -1.
  EXPECT_LE(got, 0);
  if (got == -1) {
    EXPECT_EQ(EAGAIN, errno);
  }
  EXPECT_EQ(std::string(sizeof buf, '#'), std::string(buf, sizeof buf));
}

TEST_F(SerialLine, WriteSendsExactlyTheStringBytes) {
  EXPECT_EQ(2, sball_comm_write(handle_, "hm"));
  EXPECT_EQ("hm", pty_.ReceiveUntil("hm"));
}

TEST_F(SerialLine, ReadReturnsWhatArrivedAndAppendsNothing) {
  ASSERT_TRUE(pty_.Send("x\ry"));
  struct pollfd watched = {sball_comm_fd(handle_), POLLIN, 0};
  // The descriptor does not block, so a read made before the bytes arrive would come back without
  // them.
  ASSERT_EQ(1, poll(&watched, 1, 60000));  // a guard against a hang only
  char buf[8];
  std::memset(buf, '#', sizeof buf);
  ASSERT_EQ(3, sball_comm_read(handle_, buf, 3));
  // The carriage return is neither translated nor treated as the end of the read, and the first #
  // after y shows that no terminator was added.
  EXPECT_EQ(std::string("x\ry#####", 8), std::string(buf, 8));
}

TEST_F(SerialLine, NegativeSizeIsRefused) {
  char buf[4] = "abc";
  EXPECT_EQ(-1, sball_comm_read(handle_, buf, -1));
  EXPECT_STREQ("abc", buf);
}

TEST_F(SerialLine, CloseClearsTheHandleAndASecondCloseFails) {
  // Taken before the close, because the cleared handle can no longer give it.
  const int fd = sball_comm_fd(handle_);
  EXPECT_EQ(0, sball_comm_close(&handle_));
  EXPECT_EQ(nullptr, handle_);
  EXPECT_TRUE(IsClosed(fd));
  EXPECT_EQ(-1, sball_comm_close(&handle_));
}

}  // namespace

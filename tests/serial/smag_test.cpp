// smag_test.cpp -- the smag serial primitives on a pseudo-terminal: port set-up, waiting read, commands.
#include <pairreg/smag.h>

#include <gtest/gtest.h>
#include <termios.h>

#include <cstring>
#include <string>

#include "pseudo_terminal.h"
#include "simulated_magellan.h"
#include "temp_dir.h"

namespace {

using pairreg_test::PseudoTerminal;
using pairreg_test::SimulatedMagellan;

// An open descriptor of a pseudo-terminal's slave, closed at the end.
class OpenPort {
 public:
  // A failed open leaves -1 in fd_, which the destructor skips; tests check fd() before they use
  // the port.
  explicit OpenPort(const std::string &path) : fd_(smag_open_device(path.c_str())) {}
  ~OpenPort() {
    if (fd_ != -1) close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

TEST(SmagOpen, MissingPathFails) {
  pairreg_test::TempDir dir;
  EXPECT_EQ(-1, smag_open_device(dir.File("no-such-port").c_str()));
}

TEST(SmagPort, SetUpRefusedForANonTerminal) {
  // /dev/null opens like any file but has no terminal settings, so the refusal comes from the
  // set-up and not from the open.
  OpenPort null_device("/dev/null");
  ASSERT_NE(-1, null_device.fd());
  EXPECT_EQ(-1, smag_set_port_spaceball(null_device.fd()));
  EXPECT_EQ(-1, smag_set_port_magellan(null_device.fd()));
}

// One table drives both modes, as they differ only in the expected stop bits: 0 stands for one
// stop bit, CSTOPB for two.
TEST(SmagPort, BothModesAreRaw9600With8DataBitsAndTheirStopBits) {
  struct Case {
    const char *name;
    int (*set_up)(int);
    tcflag_t stop_bits;
  };
  const Case cases[] = {{"spaceball", smag_set_port_spaceball, 0},
                        {"magellan", smag_set_port_magellan, CSTOPB}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A new pseudo-terminal for each case, so that settings made by the first mode cannot make the
    // second one pass.
    PseudoTerminal pty;
    OpenPort port(pty.slave_path());
    ASSERT_NE(-1, port.fd());
    ASSERT_EQ(0, c.set_up(port.fd()));
    struct termios term;
    ASSERT_EQ(0, tcgetattr(port.fd(), &term));
    EXPECT_EQ(B9600, cfgetispeed(&term));
    EXPECT_EQ(B9600, cfgetospeed(&term));
    // Compared whole apart from the speed bits, so parity or a wrong stop bit shows up here
    // without a check of its own.
    EXPECT_EQ(static_cast<tcflag_t>(CS8 | CREAD | CLOCAL) | c.stop_bits,
              term.c_cflag & ~(CBAUD | CIBAUD));
    EXPECT_EQ(static_cast<tcflag_t>(IGNBRK | IGNPAR), term.c_iflag);
    EXPECT_EQ(0u, term.c_oflag & OPOST);
    EXPECT_EQ(0u, term.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_EQ(0, term.c_cc[VMIN]);
    EXPECT_EQ(0, term.c_cc[VTIME]);
  }
}

// The order of the members matters: port_ opens the path that pty_ provides, so pty_ must be
// declared first. Destruction runs the other way and closes the slave before the master.
class SmagLine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(-1, port_.fd());
    ASSERT_EQ(0, smag_set_port_spaceball(port_.fd()));
  }
  PseudoTerminal pty_;
  OpenPort port_{pty_.slave_path()};
};

TEST_F(SmagLine, WaitReadOnASilentLineGivesNothing) {
  char buf[8] = "abcdefg";
  EXPECT_EQ(0, smag_wait_read(port_.fd(), buf, 7, 1));
  EXPECT_STREQ("abcdefg", buf);
}

TEST_F(SmagLine, WaitReadWithNoRoomReadsNothing) {
  // With bytes on their way, the zeros below must come from the lack of room and not from a silent
  // line.
  ASSERT_TRUE(pty_.Send("xyz"));
  char buf[4] = "abc";
  EXPECT_EQ(0, smag_wait_read(port_.fd(), buf, 0, 1));
  EXPECT_EQ(0, smag_wait_read(port_.fd(), buf, -3, 1));
  EXPECT_STREQ("abc", buf);
}

TEST_F(SmagLine, WaitReadNeverGivesMoreThanTheRoom) {
  ASSERT_TRUE(pty_.Send("0123456789\r"));
  char buf[16];
  std::memset(buf, '#', sizeof buf);
  // Of the 11 bytes sent, 4 fit; the other 7 must stay in the line for later reads.
  ASSERT_EQ(4, smag_wait_read(port_.fd(), buf, 4, 10));
  EXPECT_EQ("0123####", std::string(buf, 8));
  std::string rest;
  // The rest may arrive in several pieces, so reads are joined until one gives nothing.
  for (int got; (got = smag_wait_read(port_.fd(), buf, sizeof buf, 1)) > 0;) rest.append(buf, got);
  EXPECT_EQ("456789\r", rest);
}

TEST_F(SmagLine, WriteSendsEveryByte) {
  EXPECT_EQ(3, smag_write(port_.fd(), "hm\"", 3));
  EXPECT_EQ("hm\"", pty_.ReceiveUntil("hm\""));
}

TEST(SmagCommands, InitialisationSendsM3AndVersionQueryReadsTheAnswer) {
  SimulatedMagellan device("v  MAGELLAN  Version 6.60\r");
  OpenPort port(device.port());
  ASSERT_NE(-1, port.fd());
  ASSERT_EQ(0, smag_set_port_magellan(port.fd()));
  EXPECT_EQ(0, smag_init_device(port.fd()));
  char buf[64];
  // The count takes in the carriage return but not the terminator: 25 characters of text and the
  // \r make 26.
  EXPECT_EQ(26, get_version_string(port.fd(), buf, sizeof buf));
  EXPECT_STREQ("v  MAGELLAN  Version 6.60\r", buf);
  // The device records bytes before it answers them, so once the version text has been read both
  // commands are sure to be in Received().
  EXPECT_EQ("m3\rvQ\r", device.Received());
}

TEST(SmagCommands, VersionTextIsCutToTheBufferWithItsTerminator) {
  SimulatedMagellan device("v  MAGELLAN  Version 6.60\r");
  OpenPort port(device.port());
  ASSERT_NE(-1, port.fd());
  ASSERT_EQ(0, smag_set_port_magellan(port.fd()));
  char buf[16];
  std::memset(buf, '#', sizeof buf);
  // A size of 8 leaves room for 7 characters, "v  MAGE", and the terminator; the 7 returned counts
  // the characters only.
  EXPECT_EQ(7, get_version_string(port.fd(), buf, 8));
  // The length is given because the expected text holds a zero byte, at which a plain literal
  // would end.
  EXPECT_EQ(std::string("v  MAGE\0########", 16), std::string(buf, 16));
}

TEST(SmagCommands, VersionQueryRefusesAnEmptyBuffer) {
  char buf[4] = "abc";
  // A size of 0 has no room even for the terminator, so buf must stay as it was.
  EXPECT_EQ(-1, get_version_string(-1, buf, 0));
  EXPECT_STREQ("abc", buf);
}

}  // namespace

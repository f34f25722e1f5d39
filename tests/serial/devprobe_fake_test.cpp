// devprobe_fake_test.cpp -- the device probe against scripted primitives: results, messages, buffer, descriptors.
#include <pairreg/devprobe.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_smag.h"
#include "pseudo_terminal.h"

namespace {

using fake_smag::Script;

// Runs devprobe once for each row of a table, against scripted serial primitives, and compares
// everything observable with that row. A row pairs a Script, which sets the fake device's
// behaviour, with the expected return value, standard error, buffer and call counts; small helpers
// build the scripts and texts. The fake keeps its script and record in shared state, so Reset has
// to come before each probe and the record is read once the probe has returned.
constexpr char kPort[] = "/dev/ttyFAKE0";
constexpr std::size_t kBufferBytes = 1024;  // sz never exceeds it; the rest is a guard band

// `n` bytes of `fill` ending in a carriage return, starting with `head`.
std::string DeviceText(const std::string &head, char fill, std::size_t n) {
  // n covers the head and the carriage return too: "Hm" with n = 30 is 2 + 27 + 1 bytes. The head
  // must be shorter than n, or the unsigned subtraction wraps round to a huge count.
  std::string text = head + std::string(n - head.size() - 1, fill) + "\r";
  return text;
}

std::string Printable(std::string text) {
  // One character replaces one, so lengths stay the same and CR LF turns into two newlines.
  for (char &c : text) {
    if (c == '\r') c = '\n';
  }
  return text;
}

// `text` copied into `sz` bytes as strncpy does.
std::string Padded(const std::string &text, int sz) {
  // A text of sz bytes or more fills the result with no terminator; a shorter one is filled up
  // with NULs to sz. Comparing all sz bytes therefore also checks the padding.
  std::string out = text.substr(0, static_cast<std::size_t>(sz));
  out.resize(static_cast<std::size_t>(sz), '\0');
  return out;
}

// '#' is what the test fills buf with before each probe.
std::string Untouched(int sz) { return std::string(static_cast<std::size_t>(sz), '#'); }

const std::string kGreeting = DeviceText("@1 Spaceball alive", 'a', 50);
const std::string kAnswerHm = DeviceText("Hm", 'b', 30);
const std::string kAnswerQuote = DeviceText("\"", 'c', 20);
// Globals in one source file are initialised from top to bottom, so this must stay below the three
// parts it joins. Their lengths add up to 50 + 30 + 20 = 100.
const std::string kAnswer100 = kGreeting + kAnswerHm + kAnswerQuote;
const std::string kVersion = "MAGELLAN  Version 6.60  3Dconnexion\r";

// Silent in Spaceball mode only: the greeting and both answers stay empty, while the version is
// still there for Magellan mode.
Script Silent(const std::string &version) {
  Script s;
  s.version = version;
  return s;
}

Script Answering() {
  Script s = Silent(kVersion);
  s.greeting = kGreeting;
  s.answer_hm = kAnswerHm;
  s.answer_quote = kAnswerQuote;
  return s;
}

Script FailingOpen(Script s, int which) {
  s.failing_open = which;
  return s;
}

Script Flooding(char fill, int chunk, bool overclaims) {
  // The second open fails so that the probe ends with the flood still in buf; a successful
  // Magellan pass would replace it with the version text.
  Script s = FailingOpen(Silent(kVersion), 2);
  s.greeting = std::string(600, fill);
  s.chunk = chunk;
  s.overclaims = overclaims;
  return s;
}

struct Case {
  const char *name;
  Script script;
  int sz;
  int result;
  std::string message;  // all of standard error
  std::string buf;      // the first sz bytes of buf afterwards
  int opens;
  // One second per mode reached: 0 if the first open or set-up fails, 1 if the probe gets no
  // further than the Magellan port, 2 once that port is set up.
  unsigned slept;
  std::string sent_spaceball;
};

std::vector<Case> Cases() {
  Script no_spaceball_port = Silent(kVersion);
  no_spaceball_port.spaceball_setup_fails = true;
  Script no_magellan_port = Silent(kVersion);
  no_magellan_port.magellan_setup_fails = true;
  Script exactly64 = Silent(kVersion);
  exactly64.greeting = DeviceText("@", 'e', 64);
  Script unterminated = Silent(kVersion);
  unterminated.version_unterminated = true;
  // Chosen around sz = 20: 19 bytes leave room for the terminator, 20 do not.
  const std::string v19 = "MAGELLAN Version 6\r";
  const std::string v20 = "MAGELLAN Version 66\r";
  // Both commands go out whenever a greeting arrived, even if they get no answer, as in the
  // 64-byte case; after silence nothing is sent.
  const std::string hm_quote = "hm\"";

  // A text of exactly sz bytes is already an overrun, because the terminator no longer fits; buf
  // then holds the first sz bytes unterminated. With sz 0 the same message comes and nothing is
  // written. After a full Magellan pass the version replaces the Spaceball answer, but a failed
  // reopen leaves that answer in place.
  return {
      {"device file cannot be opened", FailingOpen(Silent(kVersion), 1), 64, -1,
       "devprobe: couldn't open device file: /dev/ttyFAKE0\n", Untouched(64), 1, 0, ""},
      {"spaceball port set-up fails", no_spaceball_port, 64, -1,
       "devprobe: couldn't setup port\n", Untouched(64), 1, 0, ""},
      {"silent in spaceball mode", Silent(kVersion), 64, 0, "",
       Padded(Printable(kVersion), 64), 2, 2, ""},
      {"100-byte answer with sz 64", Answering(), 64, -1, "devprobe: buffer overrun\n",
       Printable(kAnswer100).substr(0, 64), 1, 1, hm_quote},
      {"64-byte answer with sz 64", exactly64, 64, -1, "devprobe: buffer overrun\n",
       Printable(exactly64.greeting), 1, 1, hm_quote},
      {"100-byte answer with sz 256", Answering(), 256, 0, "",
       Padded(Printable(kVersion), 256), 2, 2, hm_quote},
      {"version text with CR LF", Silent("v6.60\r\nok\r"), 32, 0, "",
       Padded("v6.60\n\nok\n", 32), 2, 2, ""},
      {"empty version text", Silent(""), 16, 0, "", Padded("", 16), 2, 2, ""},
      {"version text of sz - 1 bytes", Silent(v19), 20, 0, "", Padded(Printable(v19), 20), 2,
       2, ""},
      {"version text of sz bytes", Silent(v20), 20, -1, "devprobe: buffer overrun\n",
       Printable(v20), 2, 2, ""},
      {"sz 0", Silent("x"), 0, -1, "devprobe: buffer overrun\n", "", 2, 2, ""},
      {"version text without terminator", unterminated, 600, 0, "",
       Padded(std::string(512, 'u'), 600), 2, 2, ""},
      {"magellan reopen fails after silence", FailingOpen(Silent(kVersion), 2), 64, -1, "",
       Untouched(64), 2, 1, ""},
      {"magellan reopen fails after an answer", FailingOpen(Answering(), 2), 256, -1, "",
       Padded(Printable(kAnswer100), 256), 2, 1, hm_quote},
      {"magellan port set-up fails", no_magellan_port, 64, -1, "", Untouched(64), 2, 1, ""},
      {"600-byte flood kept to 512", Flooding('f', 40, false), 600, -1, "",
       Padded(std::string(512, 'f'), 600), 2, 1, hm_quote},
      {"read claiming more than its room", Flooding('g', 1000, true), 600, -1, "",
       Padded(std::string(512, 'g'), 600), 2, 1, hm_quote},
  };
}

TEST(Devprobe, EdgeCasesOfTheProbe) {
  for (const Case &c : Cases()) {
    SCOPED_TRACE(c.name);
    fake_smag::Reset(c.script);
    std::string buf(kBufferBytes, '#');

    testing::internal::CaptureStderr();
    const int result = devprobe(kPort, buf.data(), c.sz);
    const fake_smag::Record record = fake_smag::Recorded();
    // Descriptors are checked before the captured text is fetched: reading it back opens a file,
    // which could take over a number the probe had just freed and make it look open.
    for (int fd : record.opened_fds) {
      EXPECT_TRUE(pairreg_test::IsClosed(fd)) << "descriptor " << fd;
    }
    const std::string message = testing::internal::GetCapturedStderr();

    EXPECT_EQ(c.result, result);
    EXPECT_EQ(c.message, message);
    EXPECT_EQ(c.buf, buf.substr(0, static_cast<std::size_t>(c.sz)));
    // Everything from sz onwards must still be '#', so a single byte written past the caller's
    // size fails here.
    EXPECT_EQ(std::string(kBufferBytes - static_cast<std::size_t>(c.sz), '#'),
              buf.substr(static_cast<std::size_t>(c.sz)));
    EXPECT_EQ(c.opens, record.opens);
    EXPECT_EQ(c.slept, record.slept);
    EXPECT_EQ(c.sent_spaceball, record.sent_spaceball);
    EXPECT_EQ("", record.sent_magellan);
    // most_room bounds one read, delivered bounds the sum of the Spaceball-mode reads; both are
    // needed to show that the probe's intake stops at 512.
    EXPECT_LE(record.most_room, 512);
    EXPECT_LE(record.delivered, 512);
    for (int limit : record.wait_limits) EXPECT_EQ(1, limit);
    for (int size : record.version_sizes) EXPECT_EQ(512, size);
    // The Magellan-mode probe initialises the device once it has the port.
    const bool magellan_ran = c.slept == 2;
    EXPECT_EQ(magellan_ran ? 1 : 0, record.inits);
    EXPECT_EQ(magellan_ran ? 1u : 0u, record.version_sizes.size());
  }
}

}  // namespace

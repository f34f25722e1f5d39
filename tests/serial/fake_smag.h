// fake_smag.h -- a scripted stand-in for the smag serial primitives, linked in their place.
#ifndef PAIRREG_TESTS_FAKE_SMAG_H
#define PAIRREG_TESTS_FAKE_SMAG_H

#include <string>
#include <vector>

namespace fake_smag {

// How the fake device behaves during one probe.
struct Script {
  int failing_open = 0;            // which open fails (1 or 2); 0 none
  bool spaceball_setup_fails = false;
  bool magellan_setup_fails = false;
  std::string greeting;            // waiting once the Spaceball-mode port is set up
  std::string answer_hm;           // arrives after "hm" in Spaceball mode
  std::string answer_quote;        // arrives after '"' in Spaceball mode
  std::string version;             // the Magellan-mode version text
  bool version_unterminated = false;  // fill the whole buffer, no terminator
  bool overclaims = false;         // a read that fills its room claims 5 bytes more
  int chunk = 40;                  // the most bytes one read delivers
};

// What the probe did with the fake device.
struct Record {
  int opens = 0;
  std::vector<int> opened_fds;     // real descriptors, so closing them is checked
  std::string sent_spaceball;      // bytes written in Spaceball mode
  std::string sent_magellan;       // bytes written in Magellan mode
  int inits = 0;
  std::vector<int> version_sizes;  // sz of each get_version_string call
  std::vector<int> wait_limits;    // wait limit of each smag_wait_read call
  int most_room = 0;               // the largest room any read was offered
  int delivered = 0;               // bytes delivered by reads in Spaceball mode
  unsigned slept = 0;              // seconds asked of sleep
};

// Starts a probe with `script`; the record is cleared.
void Reset(const Script &script);
const Record &Recorded();

}  // namespace fake_smag

#endif  // PAIRREG_TESTS_FAKE_SMAG_H

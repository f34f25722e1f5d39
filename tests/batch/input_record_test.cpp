// input_record_test.cpp -- what a resume finds changed between the record of a result's inputs and today's.
#include <gtest/gtest.h>

#include <string>

#include "input_record.h"

namespace {

InputRecord Of(const std::string &text) { return RecordFromText(text); }

TEST(InputRecord, ReadsBackWhatItWrites) {
  InputRecord record;
  record.Add("image", "12:34:00ff");
  // The name and the value are joined by "=" and the parts by ";", in the order added, so the text
  // holds "--range=-" last.
  record.Add("--range", "-");
  EXPECT_EQ(RecordText(record), "image=12:34:00ff;--range=-");
  EXPECT_EQ(RecordText(Of(RecordText(record))), RecordText(record));
  // Text without any "=" parses to a record with no parts instead of failing.
  EXPECT_TRUE(Of("no parts here").parts.empty());
}

TEST(InputRecord, SaysWhyAResultIsStale) {
  struct Case {
    const char *name, *then, *now, *why;
  };
  // An empty earlier record gets its own reason rather than a list of changed parts. Parts are
  // compared both ways, so one present on either side alone counts as changed. "unreadable" counts
  // as changed even when both sides say it, since equal marks don't show equal contents. Of six
  // changed parts four are named, and the other 6 - 4 = 2 are only counted.
  const Case cases[] = {
      {"nothing changed", "image=1;mask=-", "image=1;mask=-", ""},
      {"no record", "", "image=1", "no record of its inputs"},
      {"a value", "image=1;mask=-", "image=1;mask=2", "changed: mask"},
      {"a part added", "image=1", "image=1;initial map z 0-1=3", "changed: initial map z 0-1"},
      {"a part gone", "image=1;initial map z 0-1=3", "image=1", "changed: initial map z 0-1"},
      {"an unreadable file", "image=unreadable", "image=unreadable", "changed: image"},
      {"many", "a=1;b=1;c=1;d=1;e=1;f=1", "a=2;b=2;c=2;d=2;e=2;f=2",
       "changed: a, b, c, d and 2 more"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WhyStale(Of(c.then), Of(c.now)), c.why);
  }
}

}  // namespace

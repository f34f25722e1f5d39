// event_pool_test.cpp -- reuse, order and the keep limit of the event record pool.
#include <pairreg/motionrec.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The pool lives for the process. Every test returns all it takes, so at
// the start of each test every existing record waits on the free list:
// taking n records, n at least evpool_size, leaves exactly n in existence.
std::vector<struct motionrec *> Take(int n) {
  std::vector<struct motionrec *> taken;
  for (int i = 0; i < n; ++i) {
    struct motionrec *ev = alloc_event();
    if (ev == nullptr) break;
    taken.push_back(ev);
  }
  return taken;
}

void GiveBack(const std::vector<struct motionrec *> &taken) {
  for (struct motionrec *ev : taken) free_event(ev);
}

TEST(EventPool, NewRecordOnEmptyPoolRaisesCountAndIsReusedUnchanged) {
  const int before = evpool_size;
  const std::vector<struct motionrec *> waiting = Take(before);  // empties the free list
  ASSERT_EQ(before, evpool_size);

  struct motionrec *fresh = alloc_event();
  ASSERT_NE(nullptr, fresh);
  EXPECT_EQ(before + 1, evpool_size);
  fresh->data.type = 2;
  fresh->data.idx = 4;
  fresh->data.val = -17;
  free_event(fresh);
  EXPECT_EQ(before + 1, evpool_size);

  struct motionrec *again = alloc_event();
  EXPECT_EQ(fresh, again);
  EXPECT_EQ(before + 1, evpool_size);
  // Handed out as its last user left it.
  EXPECT_EQ(2, again->data.type);
  EXPECT_EQ(4, again->data.idx);
  EXPECT_EQ(-17, again->data.val);
  free_event(again);
  GiveBack(waiting);
}

TEST(EventPool, ReturnsRecordsLastInFirstOut) {
  struct motionrec *a = alloc_event();
  struct motionrec *b = alloc_event();
  ASSERT_NE(nullptr, a);
  ASSERT_NE(nullptr, b);
  const int count = evpool_size;
  free_event(a);
  free_event(b);
  EXPECT_EQ(b, alloc_event());
  EXPECT_EQ(a, alloc_event());
  EXPECT_EQ(count, evpool_size);
  free_event(a);
  free_event(b);
}

TEST(EventPool, NullRecordIsIgnored) {
  const int count = evpool_size;
  free_event(nullptr);
  EXPECT_EQ(count, evpool_size);
  struct motionrec *ev = alloc_event();
  ASSERT_NE(nullptr, ev);
  free_event(ev);
}

TEST(EventPool, KeepsEveryRecordWhileExactly512Exist) {
  ASSERT_LE(evpool_size, 512);
  const std::vector<struct motionrec *> taken = Take(512);
  ASSERT_EQ(512u, taken.size());
  ASSERT_EQ(512, evpool_size);
  free_event(taken.back());
  EXPECT_EQ(512, evpool_size);
  EXPECT_EQ(taken.back(), alloc_event());
  GiveBack(taken);
  EXPECT_EQ(512, evpool_size);
}

TEST(EventPool, ReleasesTheFirstReturnedOf513AndKeeps512) {
  ASSERT_LE(evpool_size, 513);
  const std::vector<struct motionrec *> taken = Take(513);
  ASSERT_EQ(513u, taken.size());
  ASSERT_EQ(513, evpool_size);

  free_event(taken[0]);
  EXPECT_EQ(512, evpool_size);
  for (int i = 1; i < 513; ++i) free_event(taken[i]);
  EXPECT_EQ(512, evpool_size);

  // The free list holds exactly the other 512, most recently returned first.
  const std::vector<struct motionrec *> kept = Take(512);
  EXPECT_EQ(512, evpool_size);
  ASSERT_EQ(512u, kept.size());
  for (int i = 0; i < 512; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(taken[512 - i], kept[i]);
  }
  GiveBack(kept);
  EXPECT_EQ(512, evpool_size);
}

}  // namespace

// client_registry_test.cpp -- adding, walking and removing clients of the process-wide registry.
#include <gtest/gtest.h>

// After gtest: <X11/X.h> defines macros (None among them) that gtest's own
// names would collide with.
#include <pairreg/client.h>

#include <climits>
#include <vector>

namespace {

// The registry lives for the process: every test starts from an empty
// list, which also leaves the cursor unset (the emptying walk ends on NULL).
class Registry : public ::testing::Test {
 protected:
  void SetUp() override { RemoveAll(); }
  void TearDown() override { RemoveAll(); }

  static void RemoveAll() {
    // Asks for the head again after each removal instead of calling next_client, so the loop never
    // steps on from a record that has just been removed.
    for (struct client *c = first_client(); c != nullptr; c = first_client()) remove_client(c);
  }

  // Passes the address of a parameter that is gone when this returns, which works only because the
  // registry copies the identifier.
  static struct client *AddSocket(int sock) { return add_client(CLIENT_UNIX, &sock); }

  // The whole list, walked with first_client and next_client.
  static std::vector<struct client *> Walk() {
    // Walking moves the registry's one shared cursor and leaves it at the end, so a test that
    // checks next_client on its own must not call this in between.
    std::vector<struct client *> seen;
    for (struct client *c = first_client(); c != nullptr; c = next_client()) seen.push_back(c);
    return seen;
  }
};

TEST_F(Registry, RejectsUnknownKindsAndNullIdentifier) {
  // One client is registered first, so each refused call can be shown to leave the list as it was
  // and not merely to return null.
  struct client *existing = AddSocket(3);
  ASSERT_NE(nullptr, existing);
  int id = 9;
  struct Case {
    const char *name;
    int type;
    void *cdata;
  };
  // The unknown kinds come with a valid identifier and the null identifiers with a known kind, so
  // each case has a single cause for refusal.
  const Case cases[] = {
      {"kind 2", 2, &id},
      {"kind -1", -1, &id},
      {"kind INT_MIN", INT_MIN, &id},
      {"kind INT_MAX", INT_MAX, &id},
      {"unix with null identifier", CLIENT_UNIX, nullptr},
      {"x11 with null identifier", CLIENT_X11, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(nullptr, add_client(c.type, c.cdata));
    EXPECT_EQ(std::vector<struct client *>{existing}, Walk());
  }
}

TEST_F(Registry, NewSocketClientHasDefaultsAndACopiedIdentifier) {
  int sock = 42;
  struct client *c = add_client(CLIENT_UNIX, &sock);
  ASSERT_NE(nullptr, c);
  sock = 7;  // the registry keeps its own copy
  EXPECT_EQ(CLIENT_UNIX, get_client_type(c));
  EXPECT_EQ(42, get_client_socket(c));
  EXPECT_EQ(1.0f, get_client_sensitivity(c));
  EXPECT_EQ(0, get_client_device_index(c));
}

TEST_F(Registry, NewWindowClientKeepsAllWindowBits) {
  // Both halves of the value carry set bits. Where Window has 64 bits, storing it through an int
  // would drop the upper 0xFEDCBA98 and fail the comparison below.
  Window win = static_cast<Window>(0xFEDCBA9876543210ull);
  struct client *c = add_client(CLIENT_X11, &win);
  ASSERT_NE(nullptr, c);
  win = 0;
  EXPECT_EQ(CLIENT_X11, get_client_type(c));
  EXPECT_EQ(static_cast<Window>(0xFEDCBA9876543210ull), get_client_window(c));
  EXPECT_EQ(1.0f, get_client_sensitivity(c));
  EXPECT_EQ(0, get_client_device_index(c));
}

TEST_F(Registry, SettersStoreOnlyTheirField) {
  struct client *c = AddSocket(5);
  ASSERT_NE(nullptr, c);
  // 0.25 has an exact float representation, so comparing with EXPECT_EQ is sound. Each setter is
  // followed by a look at the other fields, which would show a write to the wrong one.
  set_client_sensitivity(c, 0.25f);
  EXPECT_EQ(0.25f, get_client_sensitivity(c));
  EXPECT_EQ(0, get_client_device_index(c));
  set_client_device_index(c, 3);
  EXPECT_EQ(3, get_client_device_index(c));
  EXPECT_EQ(0.25f, get_client_sensitivity(c));
  EXPECT_EQ(5, get_client_socket(c));
  EXPECT_EQ(CLIENT_UNIX, get_client_type(c));
}

// Relies on SetUp having left the cursor unset. Adding a client does not set it; only first_client
// starts a walk.
TEST_F(Registry, NextClientBeforeFirstClientReturnsNull) {
  struct client *a = AddSocket(1);
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(nullptr, next_client());
  EXPECT_EQ(nullptr, next_client());
  EXPECT_EQ(a, first_client());
}

// New clients go in at the head, so b, added last, comes out first. The second null at the end
// shows that the walk does not wrap round to the newest client.
TEST_F(Registry, WalkRunsFromNewestToOldestThenStaysNull) {
  struct client *a = AddSocket(1);
  struct client *b = AddSocket(2);
  ASSERT_NE(nullptr, a);
  ASSERT_NE(nullptr, b);
  EXPECT_EQ(b, first_client());
  EXPECT_EQ(a, next_client());
  EXPECT_EQ(nullptr, next_client());
  EXPECT_EQ(nullptr, next_client());
}

TEST_F(Registry, EmptyRegistryHasNoFirstClient) { EXPECT_EQ(nullptr, first_client()); }

TEST_F(Registry, RemovingTheOnlyClientEmptiesTheList) {
  struct client *only = AddSocket(1);
  ASSERT_NE(nullptr, only);
  remove_client(only);
  EXPECT_EQ(nullptr, first_client());
  EXPECT_EQ(nullptr, next_client());
}

TEST_F(Registry, RemovingOneOfThreeKeepsTheOthersInOrder) {
  struct Case {
    const char *name;
    int removed;  // position in the walk: 0 is the newest
  };
  const Case cases[] = {{"first (newest)", 0}, {"middle", 1}, {"last (oldest)", 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case left two clients behind; emptying the list gives each case exactly its own
    // three.
    RemoveAll();
    AddSocket(10);
    AddSocket(11);
    AddSocket(12);
    // The walk yields the clients with sockets 12, 11 and 10. Removing position 1 takes out the
    // one with socket 11 and must leave 12 and 10 in that order.
    std::vector<struct client *> expected = Walk();
    ASSERT_EQ(3u, expected.size());
    struct client *gone = expected[c.removed];
    expected.erase(expected.begin() + c.removed);
    // The removed record's pointer is not used after this call; the expected list was already
    // shortened and holds only the two that remain.
    remove_client(gone);
    EXPECT_EQ(expected, Walk());
  }
}

TEST_F(Registry, RemovingAnUnregisteredRecordChangesNothing) {
  AddSocket(1);
  AddSocket(2);
  const std::vector<struct client *> before = Walk();
  // Only compared, never dereferenced: the registry looks for it and misses.
  int not_a_record = 0;
  // With two clients registered, the search has to pass both and reach the end of the list without
  // a match.
  remove_client(reinterpret_cast<struct client *>(&not_a_record));
  remove_client(nullptr);
  EXPECT_EQ(before, Walk());
}

// The same miss with no head to start from: the search must cope with a null list, and the list
// must stay empty.
TEST_F(Registry, RemovingFromAnEmptyListDoesNothing) {
  int not_a_record = 0;
  remove_client(reinterpret_cast<struct client *>(&not_a_record));
  EXPECT_EQ(nullptr, first_client());
}

}  // namespace

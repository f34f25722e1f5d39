// usb_device_list_test.cpp -- the one-line format of a USB device record and freeing a whole list.
#include <pairreg/buslist.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "free_counter.h"

namespace {

// The copy has to come from malloc because free_usb_devices_list hands it to free; the extra byte
// holds the terminating zero.
char *HeapText(const char *text) {
  char *copy = static_cast<char *>(std::malloc(std::strlen(text) + 1));
  std::strcpy(copy, text);
  return copy;
}

// A record as a list builder makes it: everything on the heap.
struct usb_device_info *NewRecord(const char *name, const std::vector<const char *> &files,
                                  int vendor, int product) {
  // Zeroed memory leaves next and the unused devfiles slots null, so a new record is already a
  // list of one.
  auto *info = static_cast<struct usb_device_info *>(std::calloc(1, sizeof(struct usb_device_info)));
  info->name = name != nullptr ? HeapText(name) : nullptr;
  info->num_devfiles = static_cast<int>(files.size());
  // There is no bounds check here: a caller may pass at most USB_MAX_DEVFILES files.
  for (std::size_t i = 0; i < files.size(); ++i) info->devfiles[i] = HeapText(files[i]);
  info->vendorid = vendor;
  info->productid = product;
  return info;
}

// The printer writes to stdout, so its text is captured there. gtest allows one stdout capture at
// a time, so calls must not nest.
std::string Printed(struct usb_device_info *info) {
  testing::internal::CaptureStdout();
  print_usb_device_info(info);
  return testing::internal::GetCapturedStdout();
}

TEST(PrintUsbDeviceInfo, LineFormats) {
  struct Case {
    const char *name;
    const char *device_name;
    std::vector<const char *> files;
    int vendor, product;
    const char *line;
  };
  // Each device file is followed by a space, the last one too, hence the blank before the closing
  // bracket. Identifiers print as bare hex: 0x0ab gives ab and 10 gives a.
  const Case cases[] = {
      {"null name, no device files", nullptr, {}, 0x46d, 0xc626, "[46d:c626]: \"unknown\" ()\n"},
      {"no leading zeros, lowercase", "SpaceBall 5000", {}, 0x0ab, 10,
       "[ab:a]: \"SpaceBall 5000\" ()\n"},
      {"one device file", "SpaceNavigator", {"/dev/input/event5"}, 0x46D, 0xC626,
       "[46d:c626]: \"SpaceNavigator\" (/dev/input/event5 )\n"},
      {"two device files", "SpacePilot", {"/dev/input/event3", "/dev/hidraw1"}, 0x256f, 0xc635,
       "[256f:c635]: \"SpacePilot\" (/dev/input/event3 /dev/hidraw1 )\n"},
      {"zero identifiers, empty name", "", {}, 0, 0, "[0:0]: \"\" ()\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    struct usb_device_info *info = NewRecord(c.device_name, c.files, c.vendor, c.product);
    EXPECT_EQ(c.line, Printed(info));
    free_usb_devices_list(info);
  }
}

TEST(PrintUsbDeviceInfo, CountAboveSixteenPrintsOnlyTheArray) {
  std::vector<std::string> names;
  std::vector<const char *> files;
  std::string expected = "[1:2]: \"many\" (";
  for (int i = 0; i < USB_MAX_DEVFILES; ++i) names.push_back("/dev/f" + std::to_string(i));
  // Pointers are taken only once names is complete: a growing vector moves its strings, which
  // would leave earlier c_str() results dangling.
  for (const std::string &n : names) {
    files.push_back(n.c_str());
    expected += n + " ";
  }
  expected += ")\n";
  struct usb_device_info *info = NewRecord("many", files, 1, 2);
  // Raised only after NewRecord has filled the array, since passing 17 files would write past its
  // end. The record now claims 17 paths and holds 16, and both printing and freeing have to stop
  // at the array.
  info->num_devfiles = USB_MAX_DEVFILES + 1;
  EXPECT_EQ(expected, Printed(info));

  // Recording starts after the print check, so the strings freed by that check are not counted.
  free_counter::Start();
  free_usb_devices_list(info);
  EXPECT_EQ(USB_MAX_DEVFILES + 2u, free_counter::Stop().size());  // the name, 16 paths, the record
}

TEST(FreeUsbDevicesList, NullListFreesNothing) {
  free_counter::Start();
  free_usb_devices_list(nullptr);
  EXPECT_TRUE(free_counter::Stop().empty());
}

TEST(FreeUsbDevicesList, FreesEveryBlockOfThreeRecordsExactlyOnceInOrder) {
  struct usb_device_info *first = NewRecord("first", {"/dev/a", "/dev/b"}, 1, 2);
  struct usb_device_info *second = NewRecord(nullptr, {}, 3, 4);
  struct usb_device_info *third = NewRecord("third", {"/dev/c"}, 5, 6);
  first->next = second;
  second->next = third;
  // Pointers past num_devfiles are not the list's: they must stay untouched.
  static char not_owned[] = "stale";
  third->devfiles[1] = not_owned;

  // Each record: its name (free(NULL) for a missing one), its paths, itself.
  const std::vector<void *> expected = {first->name, first->devfiles[0], first->devfiles[1], first,
                                        nullptr,     second,             third->name,
                                        third->devfiles[0], third};
  // The expected pointers were collected beforehand because the records cannot be read once freed,
  // and so that building the vector stays out of the recording. Nine entries are due: four for the
  // first record, two for the second, three for the third. Afterwards the pointers are only
  // compared, not followed.
  free_counter::Start();
  free_usb_devices_list(first);
  EXPECT_EQ(expected, free_counter::Stop());
}

}  // namespace

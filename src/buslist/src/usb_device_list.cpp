// usb_device_list.cpp -- prints one USB device record as a line and frees a whole list.
#include <pairreg/buslist.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The entries of devfiles that may be touched: a count outside 0..16
// would otherwise walk past the array.
int valid_devfiles(const struct usb_device_info *devinfo) {
  if (devinfo->num_devfiles < 0) return 0;
  return devinfo->num_devfiles > USB_MAX_DEVFILES ? USB_MAX_DEVFILES : devinfo->num_devfiles;
}

}  // namespace

extern "C" void free_usb_devices_list(struct usb_device_info *list) {
  while (list != nullptr) {
    struct usb_device_info *next = list->next;
    std::free(list->name);
    const int count = valid_devfiles(list);
    for (int i = 0; i < count; ++i) std::free(list->devfiles[i]);
    std::free(list);
    list = next;
  }
}

extern "C" void print_usb_device_info(struct usb_device_info *devinfo) {
  std::printf("[%x:%x]: \"%s\" (", static_cast<unsigned>(devinfo->vendorid),
              static_cast<unsigned>(devinfo->productid),
              devinfo->name != nullptr ? devinfo->name : "unknown");
  const int count = valid_devfiles(devinfo);
  for (int i = 0; i < count; ++i) std::printf("%s ", devinfo->devfiles[i]);
  std::printf(")\n");
}

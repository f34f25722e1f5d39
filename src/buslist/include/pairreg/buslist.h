/* buslist.h -- printing and freeing the list of USB devices that the service found.
 *
 * Whoever builds a list allocates every record, every name and every valid
 * device file path with malloc; the list then owns them all and
 * free_usb_devices_list releases them. A list must not be printed or freed
 * while another thread changes or frees it.
 */
#ifndef PAIRREG_BUSLIST_H
#define PAIRREG_BUSLIST_H

#ifdef __cplusplus
extern "C" {
#endif

/* The most device files one device has. */
#define USB_MAX_DEVFILES 16

/* One USB device of a singly linked list. */
struct usb_device_info {
  char *name;                          /* may be NULL */
  int num_devfiles;                    /* valid entries of devfiles, 0 to 16 */
  char *devfiles[USB_MAX_DEVFILES];    /* device file paths */
  int vendorid;
  int productid;
  struct usb_device_info *next;        /* NULL at the end of the list */
};

/* Frees every record of `list` (NULL does nothing) with its name and its
 * valid device file paths. A num_devfiles above 16 counts as 16, a
 * negative one as 0. */
void free_usb_devices_list(struct usb_device_info *list);

/* Prints `devinfo` (not NULL) as one line on standard output:
 *   [<vendor>:<product>]: "<name>" (<path> <path> ... )
 * with the identifiers in lowercase hexadecimal without leading zeros,
 * "unknown" for a NULL name, and each valid device file path followed by
 * one space (a device without files prints "()"). A num_devfiles above 16
 * counts as 16. */
void print_usb_device_info(struct usb_device_info *devinfo);

#ifdef __cplusplus
}
#endif

#endif /* PAIRREG_BUSLIST_H */

// The library's one connection per process to the hive of the handset
// directory it attached to (attached_dir()). Opened at first use and kept;
// replaced when the process moves to another handset or is a forked child
// (a connection is never used across fork). While there is no hive yet,
// every use tries to open it again, so that a hive made by a boot after
// this process started is found.
//
// Lock: one mutex per process serialises every use of the connection (its
// prepared statements are not shared between threads). Take it with
// attached_hive_lock() for the whole of a registry call.
#ifndef ZEL_PLATFORM_LINUX_REGISTRY_PROCESS_H
#define ZEL_PLATFORM_LINUX_REGISTRY_PROCESS_H

#include "emu/registry/registry_hive.h"

#include <mutex>

namespace zel {

std::unique_lock<std::mutex> attached_hive_lock();

// With the lock held: the connection, or null with `code` ERROR_FILE_NOT_FOUND
// (no hive in the directory yet), ERROR_BADDB or ERROR_REGISTRY_IO_FAILED.
hive* attached_hive(uint32_t& code);

// With the lock held: a number that changes whenever the connection is
// replaced or closed, so that what was opened on an old one is known stale.
uint32_t attached_hive_epoch();

// Closes the connection (tests do so before they fork).
void attached_hive_close();

// Takes the lock and runs body(hive) on the connection; without a hive
// returns the code of attached_hive and does not run body.
uint32_t with_attached_hive(const std::function<uint32_t(hive&)>& body);

} // namespace zel

#endif

/* The host's CORE_BOUND_SLOT: the slots share one section of their own,
 * which the move to another handset zeroes (platform/host/attach.cpp). */
#ifndef ZEL_PLATFORM_HOST_CORE_BOUND_SLOT_H
#define ZEL_PLATFORM_HOST_CORE_BOUND_SLOT_H

#define CORE_BOUND_SLOT __attribute__((section("zel_bound_slots")))

#endif

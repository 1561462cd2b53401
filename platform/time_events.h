/*
 * The named events of the handset that the time service waits on, as every
 * process names them to signal one: the library's time event thread and
 * network time, and whoever drives the handset from outside. The names are
 * narrow literals; a wide name is u"" NAME.
 */
#ifndef ZEL_PLATFORM_TIME_EVENTS_H
#define ZEL_PLATFORM_TIME_EVENTS_H

/* The time settings in the registry changed: read them, send the notice. */
#define TIME_EVENT_NAME_REGISTRY_UPDATED "TimeRegistryUpdatedEvent"
/* Flush HKEY_CURRENT_USER. */
#define TIME_EVENT_NAME_REGISTRY_FLUSH "RegistryFlushEvent"
/* The user (or network time) set the platform clock: hand it to the modem. */
#define TIME_EVENT_NAME_SET_USER_TIME "TimeAtomSetUserTimeEvent"

#endif

// The notification services scripts reach: the received local and remote
// notifications, the registered types, the push device token and the last
// registration error, filled once a frame from the shell's notification framework.
#pragma once

#include <optional>
#include <string>
#include <vector>
#include "Platform/App/NotificationKit.h"

// The calendar table's index of an identifier (0 when it has none), and the
// identifier of an index (null beyond the table).
int CalendarIndexOfIdentifier(const std::string& identifier);
const char* CalendarIdentifierAtIndex(int index);

// The frame's delivery: local notifications that came due, push payloads, the
// token or error of a registration, then wrappers released off the main thread;
// then the frame's other script callbacks.
void DeliverReceivedNotifications();
void DeliverNotificationsAndCallbacks();

// Wrappers of script objects not yet released (for tests of the release queue).
int LiveNotificationWrappers();
void ResetNotificationServices();

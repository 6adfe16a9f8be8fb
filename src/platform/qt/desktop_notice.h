// A notice through the desktop's notification service (the freedesktop.org
// Notifications interface on the session bus), as desktop programs send when
// something the user waited for is done.
#pragma once

#include <QString>

namespace tarvik {

// Asks the service to show |body| under |summary|, with the program's icon.
// Returns at once: false when there is no session bus or nothing serves
// notifications on it, true when the request went out. The GUI thread's.
bool SendDesktopNotice(const QString& summary, const QString& body);

}  // namespace tarvik

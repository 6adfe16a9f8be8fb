#include "platform/qt/desktop_notice.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace tarvik {
namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
// The menu entry's name: the service shows its icon and name with the notice.
constexpr char kDesktopEntry[] = "org.tarvik.Tarvik";

}  // namespace

bool SendDesktopNotice(const QString& summary, const QString& body) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  // Running, or started by the bus on the first call (as many desktops'
  // notification daemons are); otherwise the call would only come back as
  // an error.
  QDBusConnectionInterface* names = bus.interface();
  const QString service = QString::fromLatin1(kService);
  if (names == nullptr || (!names->isServiceRegistered(service).value() &&
                           !names->activatableServiceNames().value().contains(service))) {
    return false;
  }
  QDBusMessage notify = QDBusMessage::createMethodCall(
      QString::fromLatin1(kService), QStringLiteral("/org/freedesktop/Notifications"),
      QString::fromLatin1(kService), QStringLiteral("Notify"));
  const QVariantMap hints{{QStringLiteral("desktop-entry"), QString::fromLatin1(kDesktopEntry)}};
  notify << QStringLiteral("Tarvik") << 0U << QString::fromLatin1(kDesktopEntry) << summary << body
         << QStringList() << hints << -1;
  // No reply is awaited: the notice is the service's from here on.
  return bus.send(notify);
}

}  // namespace tarvik

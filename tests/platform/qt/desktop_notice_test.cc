#include "platform/qt/desktop_notice.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QTest>
#include <QVariantMap>

namespace tarvik {
namespace {

// The desktop's notification service, as the test's own object on the bus:
// it keeps what each Notify call carried.
class NotificationService : public QDBusVirtualObject {
 public:
  QString introspect(const QString& /*path*/) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != QStringLiteral("Notify")) return false;
    calls.push_back(message.arguments());
    connection.send(message.createReply(QVariant::fromValue(1U)));
    return true;
  }
  std::vector<QList<QVariant>> calls;
};

// A session bus of the test's own (a real dbus-daemon), so that nothing
// reaches the desktop of whoever runs the tests.
TEST(DesktopNoticeTest, ANoticeReachesTheServiceOnlyWhenOneServes) {
  QProcess daemon;
  daemon.start(
      QStringLiteral("dbus-daemon"),
      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
  ASSERT_TRUE(daemon.waitForStarted(5000)) << "dbus-daemon (package dbus-daemon) is needed";
  ASSERT_TRUE(daemon.waitForReadyRead(5000));
  const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
  ASSERT_FALSE(address.isEmpty());
  // The program's own connection is made on first use, from this variable.
  qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());

  EXPECT_FALSE(SendDesktopNotice(QStringLiteral("Tarvik"), QStringLiteral("nobody serves")));

  QDBusConnection serviceBus = QDBusConnection::connectToBus(address, QStringLiteral("service"));
  ASSERT_TRUE(serviceBus.isConnected());
  NotificationService service;
  ASSERT_TRUE(
      serviceBus.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &service));
  ASSERT_TRUE(serviceBus.registerService(QStringLiteral("org.freedesktop.Notifications")));

  const QString body = QString::fromUtf8("完成：保存 745，跳过 0，失败 0");
  EXPECT_TRUE(SendDesktopNotice(QStringLiteral("Tarvik"), body));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !service.calls.empty(); }, 5000));
  const QList<QVariant>& call = service.calls.front();
  ASSERT_EQ(call.size(), 8);
  EXPECT_EQ(call[0].toString(), QStringLiteral("Tarvik"));
  EXPECT_EQ(call[3].toString(), QStringLiteral("Tarvik"));
  EXPECT_EQ(call[4].toString(), body);
  // The hints arrive as the bus's a{sv}, as a notification daemon reads them.
  const auto hints = qdbus_cast<QVariantMap>(call[6]);
  EXPECT_EQ(hints.value(QStringLiteral("desktop-entry")).toString(),
            QStringLiteral("org.tarvik.Tarvik"));

  serviceBus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
  QDBusConnection::disconnectFromBus(QStringLiteral("service"));
  daemon.kill();
  daemon.waitForFinished(5000);
}

}  // namespace
}  // namespace tarvik

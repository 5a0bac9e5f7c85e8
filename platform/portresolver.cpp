/*
 * Converts a port number to a device name: an environment override wins, otherwise the platform
 * mapping applies.
 */
#include "platform/portresolver.h"

#include <QByteArray>

namespace xw {

QString PortResolver::deviceFor(int port)
{
    if (port < 1 || port > 255)
        return QString();
    // For example, port 3 looks up XW_COM3.
    const QByteArray override = qgetenv(QStringLiteral("XW_COM%1").arg(port).toLatin1().constData());
    if (!override.isEmpty())
        return QString::fromLocal8Bit(override);
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(port);
#else
    if (port <= 10)
        return QStringLiteral("/dev/ttyUSB%1").arg(port - 1);
    // For example, port 12 maps to /dev/ttyACM1.
    if (port <= 20)
        return QStringLiteral("/dev/ttyACM%1").arg(port - 11);
    if (port <= 30)
        return QStringLiteral("/dev/ttyS%1").arg(port - 21);
    return QString();
#endif
}

} // namespace xw

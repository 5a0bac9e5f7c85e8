#include "platform/serialport.h"

#include <QFileInfo>
#include <QSerialPort>
#include <QStringList>

#include "platform/portresolver.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/ioctl.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <algorithm>
#include <termios.h>
#endif

namespace xw {

SerialPort::SerialPort(QObject *parent)
    : QObject(parent), m_port(new QSerialPort(this))
{
    m_port->setReadBufferSize(kReadBufferBytes);
    connect(m_port, &QSerialPort::readyRead, this, &SerialPort::readyRead);
    connect(m_port, &QSerialPort::errorOccurred, this, &SerialPort::onError);
}

SerialPort::~SerialPort()
{
    if (m_port->isOpen())
        m_port->close();
}

QString SerialPort::deviceName() const
{
    return PortResolver::deviceFor(m_commPort);
}

bool SerialPort::setCommPort(int port)
{
    if (m_port->isOpen()) {
        m_errorText = QStringLiteral("串口已打开，不能更改端口号");
        return false;
    }
    const QString device = PortResolver::deviceFor(port);
#ifdef Q_OS_WIN
    const bool exists = !device.isEmpty();
#else
    const bool exists = !device.isEmpty() && QFileInfo::exists(device);
#endif
    if (!exists) {
        m_errorText = QStringLiteral("无效的端口号：COM%1 没有对应的串口设备").arg(port);
        return false;
    }
    m_commPort = port;
    m_errorText.clear();
    return true;
}

bool SerialPort::parseSettings(const QString &text, Parsed *out, QString *error)
{
    const QStringList f = text.split(QLatin1Char(','));
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (f.size() != 4)
        return fail(QStringLiteral("无效的串口参数：%1").arg(text));
    Parsed p;
    bool ok = false;
    p.baud = f[0].trimmed().toInt(&ok);
    if (!ok || p.baud <= 0)
        return fail(QStringLiteral("无效的波特率：%1").arg(f[0]));
    const QString parity = f[1].trimmed().toLower();
    if (parity.size() != 1 || !QStringLiteral("noems").contains(parity))
        return fail(QStringLiteral("无效的校验位：%1").arg(f[1]));
    p.parity = parity.at(0);
    p.dataBits = f[2].trimmed().toInt(&ok);
    if (!ok || p.dataBits < 4 || p.dataBits > 8)
        return fail(QStringLiteral("无效的数据位：%1").arg(f[2]));
    p.stopBits = f[3].trimmed();
    if (p.stopBits != QLatin1String("1") && p.stopBits != QLatin1String("1.5")
        && p.stopBits != QLatin1String("2"))
        return fail(QStringLiteral("无效的停止位：%1").arg(f[3]));
    if (out)
        *out = p;
    return true;
}

bool SerialPort::applySettings(const Parsed &p, QString *error)
{
    // What the serial driver cannot do is refused before anything changes.
    if (p.dataBits < 5) {
        *error = QStringLiteral("本机串口不支持 %1 位数据位").arg(p.dataBits);
        return false;
    }
#ifndef Q_OS_WIN
    if (p.stopBits == QLatin1String("1.5")) {
        *error = QStringLiteral("本机串口不支持 1.5 位停止位");
        return false;
    }
#endif
    if (!m_port->isOpen())
        return true; // applied when the port opens
    QSerialPort::Parity parity = QSerialPort::NoParity;
    switch (p.parity.unicode()) {
    case 'o': parity = QSerialPort::OddParity; break;
    case 'e': parity = QSerialPort::EvenParity; break;
    case 'm': parity = QSerialPort::MarkParity; break;
    case 's': parity = QSerialPort::SpaceParity; break;
    default: break;
    }
    const QSerialPort::StopBits stop = p.stopBits == QLatin1String("2") ? QSerialPort::TwoStop
        : p.stopBits == QLatin1String("1.5") ? QSerialPort::OneAndHalfStop : QSerialPort::OneStop;
    const bool ok = changeLine([&] {
        return m_port->setBaudRate(p.baud) && m_port->setParity(parity)
            && m_port->setDataBits(QSerialPort::DataBits(p.dataBits)) && m_port->setStopBits(stop);
    });
    if (!ok)
        *error = m_port->errorString();
    return ok;
}

bool SerialPort::setSettings(const QString &text)
{
    Parsed p;
    QString error;
    if (!parseSettings(text, &p, &error) || !applySettings(p, &error)) {
        m_errorText = error;
        // Put the previous settings back on an open port.
        Parsed prev;
        if (m_port->isOpen() && parseSettings(m_settings, &prev, nullptr)) {
            QString ignored;
            applySettings(prev, &ignored);
        }
        return false;
    }
    m_settings = text.trimmed();
    m_baud = p.baud;
    m_errorText.clear();
    return true;
}

bool SerialPort::applyHandshaking(int mode, QString *error)
{
    QSerialPort::FlowControl flow = QSerialPort::NoFlowControl;
    switch (mode) {
    case 0: break;
    case 1: flow = QSerialPort::SoftwareControl; break;
    case 2: flow = QSerialPort::HardwareControl; break;
    case 3:
        *error = QStringLiteral("本机串口不支持同时使用 XON/XOFF 和 RTS 握手");
        return false;
    default:
        *error = QStringLiteral("无效的握手方式：%1").arg(mode);
        return false;
    }
    return !m_port->isOpen() || changeLine([&] { return m_port->setFlowControl(flow); });
}

bool SerialPort::setHandshaking(int mode)
{
    QString error;
    if (!applyHandshaking(mode, &error)) {
        m_errorText = error.isEmpty() ? m_port->errorString() : error;
        return false;
    }
    m_handshaking = mode;
    m_errorText.clear();
    return true;
}

bool SerialPort::portOpen() const
{
    return m_port->isOpen();
}

bool SerialPort::setPortOpen(bool open)
{
    if (!open) {
        if (m_port->isOpen()) {
            closeDevice();
            emit closed();
        }
        return true;
    }
    if (m_port->isOpen())
        return true;
    const QString device = deviceName();
    if (device.isEmpty()) {
        m_errorText = QStringLiteral("无效的端口号：COM%1 没有对应的串口设备").arg(m_commPort);
        return false;
    }
    m_port->setPortName(device);
    // Qt opens the line raw with VMIN 0 and VTIME 0: every byte wakes the
    // read notifier.
    if (!changeLine([this] { return m_port->open(QIODevice::ReadWrite); })) {
        m_errorText = QStringLiteral("串口 COM%1 (%2) 打开失败：%3")
                          .arg(m_commPort).arg(device, m_port->errorString());
        return false;
    }
    Parsed p;
    QString error;
    if (!parseSettings(m_settings, &p, &error) || !applySettings(p, &error)
        || !applyHandshaking(m_handshaking, &error)) {
        closeDevice();
        m_errorText = error;
        return false;
    }
    m_port->clear(QSerialPort::AllDirections);
    m_errorText.clear();
    emit opened();
    return true;
}

bool SerialPort::changeLine(const std::function<bool()> &change)
{
    const bool ok = change();
    readLine();
    return ok;
}

void SerialPort::readLine()
{
#ifdef Q_OS_LINUX
    // Qt reads and writes the tty's settings itself; its changes keep VMIN
    // and VTIME as they were, opening sets both to 0. What they are now is
    // read rather than assumed. A device that is no tty has none.
    auto line = std::make_unique<termios>();
    if (m_port->isOpen() && ::tcgetattr(int(m_port->handle()), line.get()) == 0)
        m_line = std::move(line);
    else
        m_line.reset();
#endif
}

void SerialPort::closeDevice()
{
    changeLine([this] {
        m_port->close();
        return true;
    });
}

#ifdef Q_OS_LINUX
int SerialPort::wakeCount() const
{
    return m_line && m_line->c_cc[VTIME] == 0 ? std::max<int>(1, m_line->c_cc[VMIN]) : 1;
}
#endif

void SerialPort::awaitBytes(int bytes)
{
#ifdef Q_OS_LINUX
    // The line discipline reports a raw tty readable to poll() (the read
    // notifier's wait) once VMIN bytes wait when VTIME is 0; FIONREAD and a
    // non-blocking read still see every byte.
    const int vmin = std::clamp(bytes, 1, 255);
    if (!m_line || vmin == wakeCount() || !m_port->isOpen())
        return;
    termios line = *m_line;
    line.c_cc[VMIN] = cc_t(vmin);
    line.c_cc[VTIME] = 0;
    if (::tcsetattr(int(m_port->handle()), TCSANOW, &line) == 0)
        *m_line = line;
    else
        readLine(); // whatever the tty holds now
#else
    Q_UNUSED(bytes);
#endif
}

int SerialPort::inBufferCount()
{
    return m_port->isOpen() ? int(m_port->bytesAvailable()) : 0;
}

qint64 SerialPort::readBufferSize() const
{
    return m_port->readBufferSize();
}

void SerialPort::pump()
{
    // Pulls in bytes the driver holds even when no read notification came.
    // The driver is asked first how many bytes wait: with none, nothing is
    // read and no time-out error is built, so the look costs one system call.
    if (!m_port->isOpen())
        return;
#ifdef Q_OS_UNIX
    int waiting = 0;
    if (::ioctl(int(m_port->handle()), FIONREAD, &waiting) == 0 && waiting <= 0)
        return;
#endif
#ifdef Q_OS_LINUX
    // The port's own look goes through poll(), which reports fewer than VMIN
    // bytes as nothing: the look takes whatever waits, so it wakes at every
    // byte first (the bus sets the count again for the rest of a wait).
    if (waiting < wakeCount())
        awaitBytes(1);
#endif
    m_port->waitForReadyRead(0);
}

int SerialPort::peek(char *out, int n) const
{
    return m_port->isOpen() ? int(qMax<qint64>(0, m_port->peek(out, n))) : 0;
}

void SerialPort::flushInput()
{
    if (!m_port->isOpen())
        return;
    // Empties the driver's buffer and the port's own.
    m_port->clear(QSerialPort::Input);
}

bool SerialPort::output(const QByteArray &bytes)
{
    if (!m_port->isOpen())
        return false;
    qsizetype sent = 0;
#ifdef Q_OS_UNIX
    // A request is a few bytes and the line is idle when it goes out, so it is
    // written straight to the device. Going through the port's write buffer
    // would switch its write notification on and off for every request, which
    // costs the event loop a wake-up and a pass of its own.
    if (m_port->bytesToWrite() == 0) {
        const int fd = int(m_port->handle());
        while (sent < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + sent, size_t(bytes.size() - sent));
            if (n > 0)
                sent += n;
            else if (n < 0 && errno == EINTR)
                continue;
            else
                break; // the driver is full or failed: the port takes the rest and reports
        }
        if (sent == bytes.size())
            return true;
    }
#endif
    const QByteArray rest = bytes.mid(sent);
    if (m_port->write(rest) != rest.size())
        return false;
    m_port->flush();
    return m_port->isOpen();
}

QByteArray SerialPort::input()
{
    return m_port->isOpen() ? m_port->readAll() : QByteArray();
}

void SerialPort::onError()
{
    const auto error = m_port->error();
    if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError || !m_port->isOpen())
        return;
    if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError
        || error == QSerialPort::WriteError || error == QSerialPort::UnknownError) {
        const QString reason = m_port->errorString();
        m_port->clearError();
        closeDevice();
        m_errorText = reason;
        emit lost(reason);
    }
}

} // namespace xw

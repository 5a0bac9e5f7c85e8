#pragma once
// The one serial port of the program. Its operations are those the windows use:
// port number, settings text ("9600,n,8,1"), handshaking, open/close, byte-array
// input, receive count (setting it to 0 empties the receive buffer), write, read all.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QSerialPort;
#ifdef Q_OS_LINUX
struct termios;
#endif

namespace xw {

class SerialPort : public QObject {
    Q_OBJECT
public:
    explicit SerialPort(QObject *parent = nullptr);
    ~SerialPort() override;

    // Port number (1-based). Changing it is refused while the port is open.
    int commPort() const { return m_commPort; }
    bool setCommPort(int port);

    // "baud,parity letter,data bits,stop bits"; stop bits may be "1.5".
    // A text this port cannot apply is refused and the previous settings stay.
    QString settings() const { return m_settings; }
    // The baud rate of the current settings.
    int baudRate() const { return m_baud; }
    bool setSettings(const QString &text);

    // 0 none, 1 XON/XOFF, 2 RTS, 3 XON/XOFF and RTS.
    int handshaking() const { return m_handshaking; }
    bool setHandshaking(int mode);

    bool portOpen() const;
    bool setPortOpen(bool open);

    // Byte-array input mode; the port always delivers bytes, the flag is kept
    // so the windows can set and test it as they expect.
    bool binaryInput() const { return m_binaryInput; }
    void setBinaryInput(bool on) { m_binaryInput = on; }

    // Bytes waiting in the receive buffer (also pulls in what the driver holds).
    int inBufferCount();
    // Writing 0 to the receive count: discard everything waiting.
    void flushInput();
    // Writes the whole array; false when the port is closed or the write fails.
    bool output(const QByteArray &bytes);
    // Every byte waiting, as one array; empties the buffer.
    QByteArray input();
    // Pulls in what the driver holds without waiting (some serial drivers stop
    // signalling new bytes; the bus calls this at a modest cadence while waiting).
    // Fewer bytes than awaitBytes() asked for are taken too: the port then
    // signals every byte again, as after awaitBytes(1), so a wait that goes
    // on sets its count again.
    void pump();
    // Until the next call, the port needs to signal readyRead only once
    // `bytes` more bytes have come (1: at every byte). On Linux a tty is then
    // reported readable only once they wait (VMIN `bytes`, at most 255, with
    // VTIME 0), so a reply whose length is known wakes the program once
    // rather than once a byte; other systems and other devices signal every
    // byte as before. What is read is not changed: inBufferCount(), input()
    // and pump() still take every byte that waits. A change of the count is
    // a single tcsetattr() and leaves every other setting of the line as it
    // is; opening the port sets it back to every byte.
    void awaitBytes(int bytes);

    // The first n bytes waiting, copied into `out` (room for n bytes) and left
    // in the buffer, without an allocation; returns how many were copied.
    int peek(char *out, int n) const;

    // The most bytes held in the receive buffer; what comes beyond waits in
    // the driver (whose own buffer is bounded) until the buffer is read or
    // flushed. Far above the longest reply a module sends.
    static constexpr qint64 kReadBufferBytes = 4096;
    qint64 readBufferSize() const;

    // Text of the last refusal or failure, in the platform's words.
    QString errorText() const { return m_errorText; }
    // The device the current port number maps to.
    QString deviceName() const;

    // Parsed form of a settings text; false when the text is malformed.
    struct Parsed { int baud = 9600; QChar parity = 'n'; int dataBits = 8; QString stopBits = "1"; };
    static bool parseSettings(const QString &text, Parsed *out, QString *error);

signals:
    void readyRead();
    // The device went away while open (adapter unplugged, peer hung up).
    // The port is already closed when this is emitted.
    void lost(const QString &reason);
    // setPortOpen(false) closed an open port.
    void closed();
    // setPortOpen(true) opened a closed port.
    void opened();

private:
    bool applySettings(const Parsed &p, QString *error);
    bool applyHandshaking(int mode, QString *error);
    void closeDevice();
    void onError();
    // Every change the Qt port makes to the line's settings (opening,
    // closing, rate, framing, handshaking) runs as `change` in here, which
    // then reads the tty's settings afresh into m_line; returns what
    // `change` returned.
    bool changeLine(const std::function<bool()> &change);
    void readLine();
#ifdef Q_OS_LINUX
    // The VMIN in force (1 stands for 0 as well: both wake at every byte).
    int wakeCount() const;
#endif

    QSerialPort *m_port;
#ifdef Q_OS_LINUX
    // The tty's settings as they stand while the port is open, so that a
    // change of VMIN (awaitBytes) is a single tcsetattr() and keeps every
    // other setting; none when the port is closed or its device is not a
    // tty (whose readers wake at every byte). Written only by readLine() and
    // awaitBytes().
    std::unique_ptr<termios> m_line;
#endif
    int m_commPort = 1;
    QString m_settings = QStringLiteral("9600,n,8,1");
    int m_baud = 9600;
    int m_handshaking = 0;
    bool m_binaryInput = false;
    QString m_errorText;
};

} // namespace xw

#pragma once

#include "deviceholders.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// One serial device opened for receiving: 19200 bit/s, 8 data bits, no parity, 1 stop bit, no
// flow control, raw bytes. No call waits for bytes: the caller reads on a tick, so nothing sits
// on the port between ticks (a waiter on a tty is woken at every delivery of bytes, which costs
// far more than reading what has gathered every 50 ms). Closed by close() or the destructor.
class SerialLine
{
public:
    enum class OpenError {
        None,
        NotFound, // no such device
        NoPermission, // the user may not read it; permissionGroup() names the owning group
        InUse, // another program holds it (its lock file or exclusive use)
        HeldOpen, // other processes have it open without its lock file; holders() names them
        Other,
    };

    SerialLine();
    ~SerialLine();
    SerialLine(const SerialLine &) = delete;
    SerialLine &operator=(const SerialLine &) = delete;
    // The open line passes over whole, with its lock file; the line moved from is closed.
    SerialLine(SerialLine &&other) noexcept;
    SerialLine &operator=(SerialLine &&other) noexcept;

    // Opens the device without waiting for carrier (non-blocking, not as the controlling
    // terminal) once no other process has it open, takes its lock file and exclusive use, sets
    // the line up and drops bytes received before. Returns at once; on failure openError() and
    // errorText() say why.
    bool open(const QString &device);
    // Gives up the device and its lock file. Does not wait for output (nothing is sent).
    void close();
    bool isOpen() const;

    // Appends every byte waiting in the driver to bytes. Never waits: returns at once with
    // what is there, possibly nothing. False on a read error (errorText() says which).
    bool readWaiting(QByteArray *bytes);
    // The line has hung up (cable or adapter gone, the peer closed). Asks without waiting.
    bool hungUp();

    OpenError openError() const { return m_openError; }
    QString errorText() const { return m_errorText; }
    // The group that owns the device, after NoPermission (empty when unknown).
    QString permissionGroup() const { return m_group; }
    // The processes that had the device open, after HeldOpen.
    QList<DeviceHolder> holders() const { return m_holders; }

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
    OpenError m_openError = OpenError::None;
    QString m_errorText;
    QString m_group;
    QList<DeviceHolder> m_holders;
};

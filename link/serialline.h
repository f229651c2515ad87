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

    enum class ReadResult {
        Read, // what was waiting, possibly nothing
        HungUp, // the line is gone (cable or adapter gone, the peer closed)
        Failed, // a read error; errorText() says which
    };

    // Appends every byte waiting in the driver to bytes, or tells that the line has hung up.
    // Never waits: returns at once with what is there. A hang-up right after bytes shows at the
    // next call, once they have been taken.
    ReadResult readWaiting(QByteArray *bytes);

    OpenError openError() const { return m_openError; }
    QString errorText() const { return m_errorText; }
    // The group that owns the device, after NoPermission (empty when unknown).
    QString permissionGroup() const { return m_group; }
    // The processes that had the device open, after HeldOpen.
    QList<DeviceHolder> holders() const { return m_holders; }

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
    // The last read brought bytes: the next one reads at once rather than asking first.
    bool m_flowing = false;
    OpenError m_openError = OpenError::None;
    QString m_errorText;
    QString m_group;
    QList<DeviceHolder> m_holders;
};

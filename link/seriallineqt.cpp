// The serial line through the serial port module, on platforms without POSIX terminals (and on
// Linux when the build asks for it): the same calls behind the module's. The module keeps a read
// notifier on the port while it is open, so here the program is woken at each delivery of bytes,
// and it sets the line back as it found it when it closes.
#include "serialline.h"

#include "serialdevice.h"
#include "seriallock.h"

#include <QFileInfo>
#include <QSerialPort>

#ifdef Q_OS_WIN
#include "systemerror.h"

#include <windows.h>
#endif

struct SerialLine::Handle
{
    QSerialPort port;
    // Kept as they come: a later call on the port replaces its error.
    bool gone = false;
    bool readFailed = false;
    QString readErrorText;
};

SerialLine::SerialLine() = default;
SerialLine::SerialLine(SerialLine &&other) noexcept = default;
SerialLine &SerialLine::operator=(SerialLine &&other) noexcept = default;

SerialLine::~SerialLine()
{
    close();
}

bool SerialLine::isOpen() const
{
    return m_handle && m_handle->port.isOpen();
}

bool SerialLine::open(const QString &device)
{
    close();
    m_openError = OpenError::None;
    m_errorText.clear();
    m_group.clear();
    m_holders.clear();
    // The module's own refusals know nothing of a program that reads the device without its
    // lock file.
    const QString path = serialDevicePath(device);
    if (const QList<DeviceHolder> holders = deviceHolders(path); !holders.isEmpty()) {
        m_openError = OpenError::HeldOpen;
        m_errorText = deviceHolderNames(holders);
        m_holders = holders;
        return false;
    }
#ifdef Q_OS_UNIX
    // The module takes the lock file of another serial program, which names no program, for a
    // stale one and removes it.
    if (const SerialLockOwner owner = serialLockOwner(path); owner.held) {
        m_openError = OpenError::InUse;
        m_errorText = QStringLiteral("%1 が使用中です").arg(owner.lockFile);
        return false;
    }
#endif
    auto handle = std::make_unique<Handle>();
    QSerialPort &port = handle->port;
    port.setPortName(serialPortName(device));
    port.setBaudRate(19200);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    if (port.open(QIODevice::ReadOnly)) {
        Handle *kept = handle.get();
        QObject::connect(
            &port, &QSerialPort::errorOccurred, [kept](QSerialPort::SerialPortError error) {
                if (error == QSerialPort::ResourceError) {
                    kept->gone = true;
                } else if (error == QSerialPort::ReadError && !kept->readFailed) {
                    kept->readFailed = true;
                    kept->readErrorText = kept->port.errorString();
                }
            });
        m_handle = std::move(handle);
        return true;
    }
    m_errorText = port.errorString();
#ifdef Q_OS_WIN
    // The module words the system's reason in the system's language.
    if (const unsigned long error = ::GetLastError(); error != 0)
        m_errorText = windowsErrorText(error);
#endif
    switch (port.error()) {
    case QSerialPort::DeviceNotFoundError:
        m_openError = OpenError::NotFound;
        break;
    case QSerialPort::PermissionError: {
        // The module says the same of a device the user may not read and of one that another
        // program holds (its lock file, its exclusive use; on Windows any open of it).
        m_openError = OpenError::InUse;
#ifdef Q_OS_UNIX
        const QFileInfo file(path);
        if (file.exists() && !file.isReadable()) {
            m_openError = OpenError::NoPermission;
            m_group = file.group().isEmpty() ? QString::number(file.groupId()) : file.group();
        }
#endif
        break;
    }
    case QSerialPort::UnsupportedOperationError:
        m_openError = OpenError::Other;
        m_errorText = QStringLiteral("シリアル装置ではありません");
        break;
    default:
        m_openError = OpenError::Other;
        break;
    }
    return false;
}

void SerialLine::close()
{
    if (m_handle && m_handle->port.isOpen())
        m_handle->port.close();
    m_handle.reset();
}

SerialLine::ReadResult SerialLine::readWaiting(QByteArray *bytes)
{
    if (!isOpen())
        return ReadResult::HungUp;
    // Takes what the driver holds now, as the module's notifier would on an event loop: the
    // caller may run none (TrackTransfer::runTicks).
    m_handle->port.waitForReadyRead(0);
    bytes->append(m_handle->port.readAll());
    // A line that has gone can read as a read error whose reason is stale (a hung-up terminal
    // reads as nothing at all). Asking for the modem lines then fails with a resource error,
    // which a line that is there does not.
    if (m_handle->readFailed && !m_handle->gone)
        m_handle->port.pinoutSignals();
    if (m_handle->gone)
        return ReadResult::HungUp;
    if (m_handle->readFailed) {
        m_errorText = m_handle->readErrorText;
        return ReadResult::Failed;
    }
    return ReadResult::Read;
}

// The serial line on Windows: the program owns the port's handle and reads it on the caller's
// tick, asking the driver each time how many bytes wait. No read is left pending on the port and
// no wait for its events, so nothing wakes the program between ticks.
#include "serialline.h"

#include "serialdevice.h"
#include "systemerror.h"

#include <windows.h>

namespace {

using OpenError = SerialLine::OpenError;

// The codes by which a port that has gone answers: a USB adapter pulled out, a line whose far end
// closed (a virtual port, a pseudo-terminal behind a port under Wine).
bool lineGone(DWORD error)
{
    switch (error) {
    case ERROR_NOT_READY:
    case ERROR_BAD_COMMAND:
    case ERROR_GEN_FAILURE:
    case ERROR_ACCESS_DENIED:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEVICE_REMOVED:
    case ERROR_OPERATION_ABORTED:
    case ERROR_INVALID_HANDLE:
    case ERROR_FILE_NOT_FOUND:
        return true;
    default:
        return false;
    }
}

OpenError openErrorOf(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST:
        return OpenError::NotFound;
    // The system keeps a port to the one program that opened it and refuses any other.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY:
        return OpenError::InUse;
    default:
        return OpenError::Other;
    }
}

// 19200 bit/s, 8 data bits, no parity, 1 stop bit, no flow control, every byte as it comes (no
// XON/XOFF, NUL bytes kept, no byte replaced on an error); DTR and RTS raised, as opening a
// terminal raises them. Reads return at once with whatever waits. 0 or the code of the call that
// failed.
DWORD setUpLine(HANDLE port)
{
    DCB dcb {};
    dcb.DCBlength = sizeof dcb;
    if (!::GetCommState(port, &dcb))
        return ::GetLastError();
    dcb.BaudRate = CBR_19200;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fTXContinueOnXoff = TRUE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fAbortOnError = FALSE;
    // Bytes from before the receive button was pressed are no part of this transfer: they are
    // dropped before the line is set up, so that nothing sent once it is set up is lost.
    ::PurgeComm(port, PURGE_RXABORT | PURGE_RXCLEAR);
    if (!::SetCommState(port, &dcb))
        return ::GetLastError();
    COMMTIMEOUTS timeouts {};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    if (!::SetCommTimeouts(port, &timeouts))
        return ::GetLastError();
    return 0;
}

} // namespace

struct SerialLine::Handle
{
    HANDLE port = INVALID_HANDLE_VALUE;
    // The port answered as gone with bytes still taken: told at the next read.
    bool gone = false;

    ~Handle()
    {
        if (port != INVALID_HANDLE_VALUE)
            ::CloseHandle(port);
    }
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
    return m_handle && m_handle->port != INVALID_HANDLE_VALUE;
}

bool SerialLine::open(const QString &device)
{
    close();
    m_openError = OpenError::None;
    m_errorText.clear();
    m_group.clear();
    m_holders.clear();
    // The system's device namespace reaches COM10 and above as it reaches COM1.
    const std::wstring name = (QStringLiteral("\\\\.\\") + serialPortName(device)).toStdWString();
    auto handle = std::make_unique<Handle>();
    handle->port = ::CreateFileW(
        name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle->port == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        m_openError = openErrorOf(error);
        m_errorText = windowsErrorText(error);
        return false;
    }
    if (::GetFileType(handle->port) != FILE_TYPE_CHAR) {
        m_openError = OpenError::Other;
        m_errorText = QStringLiteral("シリアル装置ではありません");
        return false;
    }
    if (const DWORD error = setUpLine(handle->port)) {
        m_openError = OpenError::Other;
        m_errorText = error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED
            ? QStringLiteral("シリアル装置ではありません")
            : windowsErrorText(error);
        return false;
    }
    m_handle = std::move(handle);
    return true;
}

void SerialLine::close()
{
    m_handle.reset();
}

// One question a tick while no bytes come (how many wait, and what went wrong on the line), and
// one read more while they do.
SerialLine::ReadResult SerialLine::readWaiting(QByteArray *bytes)
{
    if (!isOpen() || m_handle->gone)
        return ReadResult::HungUp;
    DWORD errors = 0;
    COMSTAT status {};
    DWORD failure = 0;
    if (!::ClearCommError(m_handle->port, &errors, &status))
        failure = ::GetLastError();
    // A port that has gone may still hand over what it had taken.
    DWORD waiting = failure != 0 ? 4096 : status.cbInQue;
    const qsizetype before = bytes->size();
    while (waiting > 0) {
        const qsizetype start = bytes->size();
        bytes->resize(start + qsizetype(waiting));
        DWORD got = 0;
        const bool read = ::ReadFile(m_handle->port, bytes->data() + start, waiting, &got, nullptr);
        const DWORD error = read ? 0 : ::GetLastError();
        bytes->resize(start + qsizetype(got));
        if (!read && failure == 0)
            failure = error;
        if (!read || got == 0 || failure != 0)
            break;
        waiting -= got;
    }
    if (failure != 0 && lineGone(failure)) {
        if (bytes->size() == before)
            return ReadResult::HungUp;
        m_handle->gone = true;
        return ReadResult::Read;
    }
    if (failure != 0) {
        m_errorText = windowsErrorText(failure);
        return ReadResult::Failed;
    }
    // Framing and parity errors leave their bytes in the stream, whose records tell a bad one;
    // bytes the driver had no room for are lost, and the transfer with them.
    if (errors & (CE_OVERRUN | CE_RXOVER)) {
        m_errorText = QStringLiteral("受信したデータの一部が失われました（入力バッファのあふれ）");
        return ReadResult::Failed;
    }
    return ReadResult::Read;
}

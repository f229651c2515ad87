/*
 * Maps Windows error codes to errno values and to Japanese phrases. Both functions search one
 * constant table of code pairs. windowsErrorText borrows the phrases of systemErrorText through
 * it, after a first switch has answered the codes that are worded here directly.
 */
#include "systemerror.h"

#include <cerrno>

#include <windows.h>

namespace {

struct WindowsError
{
    DWORD code;
    int error; // the errno that stands for it
};

// The codes that the file layer and the serial line can meet, as the C library maps them.
const WindowsError WINDOWS_ERRORS[] = {
    { ERROR_FILE_NOT_FOUND, ENOENT },
    { ERROR_PATH_NOT_FOUND, ENOENT },
    { ERROR_INVALID_DRIVE, ENOENT },
    { ERROR_BAD_NETPATH, ENOENT },
    { ERROR_BAD_NET_NAME, ENOENT },
    { ERROR_BAD_UNIT, ENODEV },
    { ERROR_ACCESS_DENIED, EACCES },
    { ERROR_PRIVILEGE_NOT_HELD, EPERM },
    { ERROR_NETWORK_ACCESS_DENIED, EACCES },
    { ERROR_SHARING_VIOLATION, EBUSY },
    { ERROR_LOCK_VIOLATION, EBUSY },
    { ERROR_BUSY, EBUSY },
    { ERROR_WRITE_PROTECT, EROFS },
    { ERROR_DISK_FULL, ENOSPC },
    { ERROR_HANDLE_DISK_FULL, ENOSPC },
    { ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG },
    { ERROR_BUFFER_OVERFLOW, ENAMETOOLONG },
    { ERROR_INVALID_NAME, EINVAL },
    { ERROR_BAD_PATHNAME, EINVAL },
    { ERROR_DIRECTORY, ENOTDIR },
    { ERROR_FILE_EXISTS, EEXIST },
    { ERROR_ALREADY_EXISTS, EEXIST },
    { ERROR_CANT_RESOLVE_FILENAME, ELOOP },
    { ERROR_NOT_READY, ENXIO },
    { ERROR_DEV_NOT_EXIST, ENXIO },
    { ERROR_DEVICE_NOT_CONNECTED, ENXIO },
    { ERROR_CRC, EIO },
    { ERROR_READ_FAULT, EIO },
    { ERROR_WRITE_FAULT, EIO },
    { ERROR_GEN_FAILURE, EIO },
    { ERROR_IO_DEVICE, EIO },
    { ERROR_NOT_ENOUGH_MEMORY, ENOMEM },
    { ERROR_OUTOFMEMORY, ENOMEM },
    { ERROR_TOO_MANY_OPEN_FILES, EMFILE },
    { ERROR_INVALID_HANDLE, EBADF },
    { ERROR_OPERATION_ABORTED, EINTR },
    { ERROR_SEM_TIMEOUT, ETIMEDOUT },
    { ERROR_INVALID_PARAMETER, EINVAL },
};

} // namespace

int errnoOfWindowsError(unsigned long error)
{
    for (const WindowsError &known : WINDOWS_ERRORS) {
        if (known.code == error)
            return known.error;
    }
    // An unknown code and a real I/O error look the same to the caller, so windowsErrorText
    // searches the table itself and can still show an unknown code's number.
    return EIO;
}

QString windowsErrorText(unsigned long error)
{
    // This switch must come before the table: ERROR_INVALID_NAME stands there as EINVAL, whose
    // phrase speaks of a device setting, and ERROR_FILE_EXISTS as EEXIST, which has no phrase.
    switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return QStringLiteral("ほかのプログラムが使用中です");
    case ERROR_INVALID_PARAMETER:
        return QStringLiteral("装置がこの設定を受け付けません");
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
        return QStringLiteral("名前に使えない文字が含まれています");
    case ERROR_DIRECTORY:
        return QStringLiteral("フォルダではありません");
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return QStringLiteral("同じ名前のファイルがあります");
    default:
        break;
    }
    for (const WindowsError &known : WINDOWS_ERRORS) {
        // Rows with EIO are passed over and left to the switch below. A new EIO row needs a case
        // there too, or its text is only the number.
        if (known.code == error && known.error != EIO)
            return systemErrorText(known.error);
    }
    switch (error) {
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
        return systemErrorText(EIO);
    default:
        return QStringLiteral("エラー番号 %1").arg(error);
    }
}

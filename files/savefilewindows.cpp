#include "saveplatform.h"
#include "savereasons.h"

#include "systemerror.h"
#include "temporaryname.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <string>

#include <windows.h>

namespace {

std::wstring nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

std::wstring inDirectory(const std::wstring &directory, const QByteArray &name)
{
    const std::wstring file = QString::fromLatin1(name).toStdWString();
    return directory.empty() || directory.back() == L'\\' ? directory + file
                                                          : directory + L'\\' + file;
}

// The errno that the reasons tell a Windows error by.
int lastError()
{
    return errnoOfWindowsError(::GetLastError());
}

// A process of another user cannot be opened to ask, and runs: the POSIX half counts it so too.
bool processRuns(qint64 pid)
{
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool runs = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    ::CloseHandle(process);
    return runs;
}

// The security identifier of the user this process runs as, in a buffer of its own.
QByteArray currentUser()
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    QByteArray buffer(qsizetype(size), Qt::Uninitialized);
    const bool ok = size > 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
    ::CloseHandle(token);
    if (!ok)
        return {};
    const PSID sid = reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid;
    return QByteArray(static_cast<const char *>(sid), qsizetype(::GetLengthSid(sid)));
}

// Whether the file is owned by the user whose security identifier user holds.
bool ownedBy(const std::wstring &file, const QByteArray &user)
{
    DWORD size = 0;
    ::GetFileSecurityW(file.c_str(), OWNER_SECURITY_INFORMATION, nullptr, 0, &size);
    QByteArray descriptor(qsizetype(size), Qt::Uninitialized);
    if (size == 0
        || !::GetFileSecurityW(
            file.c_str(), OWNER_SECURITY_INFORMATION, descriptor.data(), size, &size))
        return false;
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    return ::GetSecurityDescriptorOwner(descriptor.data(), &owner, &defaulted) && owner
        && !user.isEmpty() && ::EqualSid(owner, const_cast<char *>(user.constData()));
}

// Removes what the saves of this user that died (a crash, a kill, a power cut) left in directory
// between creating their new file and moving it into place: regular files of the program's
// temporary form whose process no longer runs and that nothing has written for ABANDONED_AFTER.
// A save running in the same folder (in either program) keeps its file: its process runs.
void removeAbandonedTemporaries(const std::wstring &directory)
{
    WIN32_FIND_DATAW found;
    const HANDLE list = ::FindFirstFileW(inDirectory(directory, ".qelvo-*").c_str(), &found);
    if (list == INVALID_HANDLE_VALUE)
        return;
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    const auto ticks
        = [](const FILETIME &t) { return (quint64(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    constexpr quint64 TICKS_A_SECOND = 10'000'000; // FILETIME counts 100 ns
    const QByteArray user = currentUser();
    do {
        const QByteArray name = QString::fromWCharArray(found.cFileName).toLatin1();
        const qint64 owner = temporaryFileOwner(name);
        if (owner <= 0 || processRuns(owner)
            || (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
            || ticks(now) - ticks(found.ftLastWriteTime)
                <= quint64(ABANDONED_AFTER.count()) * TICKS_A_SECOND)
            continue;
        const std::wstring file = inDirectory(directory, name);
        if (ownedBy(file, user))
            ::DeleteFileW(file.c_str());
    } while (::FindNextFileW(list, &found));
    ::FindClose(list);
}

// The file that holds the new contents under the program's temporary name beside the target,
// until they are complete on the disk and it takes the target's place. It is removed with this
// object unless it has been moved; its handle is closed once, with the answer checked.
class NewFile
{
public:
    NewFile(const QString &target, const std::wstring &directory)
        : m_target(target)
        , m_directory(directory)
    { }
    ~NewFile()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_handle);
        if (!m_temporary.empty() && !m_moved)
            ::DeleteFileW(m_temporary.c_str());
    }
    NewFile(const NewFile &) = delete;
    NewFile &operator=(const NewFile &) = delete;

    // Creates the file with the attributes in the target's directory; false with *reason set
    // otherwise.
    bool create(DWORD attributes, QString *reason);
    // The contents in pieces, so that a write that fails after others is seen as such; then the
    // system's buffers flushed to the disk. False with the system's error otherwise.
    bool write(const QByteArray &contents);
    bool close()
    {
        const HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        return ::CloseHandle(handle) != 0;
    }
    // Puts the file in the target's place, replacing a file there in one step that returns only
    // once the move is on the disk. False with the system's error otherwise.
    bool replace(const std::wstring &targetName);

private:
    const QString m_target;
    const std::wstring m_directory;
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    std::wstring m_temporary;
    bool m_moved = false;
};

bool NewFile::create(DWORD attributes, QString *reason)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring name = inDirectory(m_directory, temporaryFileName());
        // No other program may open it meanwhile: it is only the save's own.
        m_handle = ::CreateFileW(
            name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
        if (m_handle != INVALID_HANDLE_VALUE) {
            m_temporary = name;
            return true;
        }
        const DWORD error = ::GetLastError();
        if (error == ERROR_CANT_RESOLVE_FILENAME) {
            *reason = linkLoopReason();
            return false;
        }
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            *reason = createFailureReason(m_target, errnoOfWindowsError(error));
            return false;
        }
    }
    *reason = createFailureReason(m_target, EEXIST);
    return false;
}

bool NewFile::write(const QByteArray &contents)
{
    constexpr qsizetype PIECE = 64 * 1024;
    const char *data = contents.constData();
    qsizetype left = contents.size();
    while (left > 0) {
        DWORD written = 0;
        if (!::WriteFile(m_handle, data, DWORD(std::min(left, PIECE)), &written, nullptr))
            return false;
        data += written;
        left -= written;
    }
    return ::FlushFileBuffers(m_handle) != 0;
}

bool NewFile::replace(const std::wstring &targetName)
{
    if (!::MoveFileExW(m_temporary.c_str(), targetName.c_str(),
            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return false;
    m_moved = true;
    return true;
}

// Whether another program has the file open without letting others delete or rename it.
bool heldByAnotherProgram(const std::wstring &name)
{
    const HANDLE handle = ::CreateFileW(name.c_str(), DELETE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(handle);
        return false;
    }
    return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

// What a new file takes over from the one it replaces; the read-only attribute is not among
// them, since a read-only file is refused before the save.
constexpr DWORD KEPT_ATTRIBUTES
    = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

} // namespace

// Write, flush, and move into place: each step's answer checked, the first failure reported. The
// new contents stay under a temporary name beside the target until they are complete on the
// disk; only then do they take the name, an existing file being replaced in one move that is
// written through, so that the folder's new entry is on the disk when it returns and no separate
// flush of the folder is left to fail. A failure leaves no new file behind and the old one as it
// was.
bool saveNewContents(
    const QString &target, const QByteArray &contents, QString *reason, int *syncError)
{
    auto fail = [&](const QString &why) {
        *reason = why;
        return false;
    };
    *syncError = 0;
    const std::wstring targetName = nativePath(target);
    const std::wstring directory = nativePath(QFileInfo(target).absolutePath());
    // Without the long-path prefix the system takes no path of MAX_PATH characters or more, and
    // its file systems no name longer than 255; the temporary name is short, so it is the move
    // that would meet the limit, with a reason of its own.
    if (targetName.size() >= MAX_PATH || QFileInfo(target).fileName().size() > 255)
        return fail(createFailureReason(target, ENAMETOOLONG));
    const DWORD existing = ::GetFileAttributesW(targetName.c_str());
    const DWORD attributes = existing == INVALID_FILE_ATTRIBUTES
        ? FILE_ATTRIBUTE_NORMAL
        : (existing & KEPT_ATTRIBUTES) | FILE_ATTRIBUTE_ARCHIVE;
    removeAbandonedTemporaries(directory);

    NewFile file(target, directory);
    if (!file.create(attributes, reason))
        return false;
    if (!file.write(contents))
        return fail(writeFailureReason(target, lastError()));
    if (!file.close())
        return fail(writeFailureReason(target, lastError()));
    if (!file.replace(targetName)) {
        const DWORD error = ::GetLastError();
        // Windows refuses to replace a file that another program holds open without sharing it
        // as it refuses a folder this user may not write to: the file's own open tells which.
        if ((error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION)
            && heldByAnotherProgram(targetName))
            return fail(
                QStringLiteral("元のファイルはほかのプログラムが使用中です。そのプログラムで"
                               "ファイルを閉じてから、もう一度保存してください。"));
        return fail(replaceFailureReason(target, errnoOfWindowsError(error)));
    }
    return true;
}

// The system follows every link on the way, in any part of the path, and says when they lead
// round.
bool isLinkLoop(const QString &path)
{
    const HANDLE handle = ::CreateFileW(nativePath(path).c_str(), 0,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(handle);
        return false;
    }
    return ::GetLastError() == ERROR_CANT_RESOLVE_FILENAME;
}

// Opened as QFile opens a file for reading, so that the system refuses it for the same reason.
QString readRefusal(const QString &path)
{
    const HANDLE handle = ::CreateFileW(nativePath(path).c_str(), GENERIC_READ,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(handle);
        return {};
    }
    return windowsErrorText(::GetLastError()) + QStringLiteral("。");
}

// A drive that is read-only as a whole, else the folder's own permissions for this user, as the
// system would check them when a file is created there.
bool mayWriteInto(const QString &directory, int *error)
{
    const auto refuse = [&](int why) {
        if (error)
            *error = why;
        return false;
    };
    const std::wstring folder = nativePath(QDir(directory).absolutePath());
    // Asked through the folder itself: the volume's own device may not be open to this user.
    const HANDLE handle
        = ::CreateFileW(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        DWORD flags = 0;
        const bool known = ::GetVolumeInformationByHandleW(
            handle, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0);
        ::CloseHandle(handle);
        if (known && (flags & FILE_READ_ONLY_VOLUME))
            return refuse(EROFS);
    }

    constexpr SECURITY_INFORMATION WHAT
        = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    DWORD size = 0;
    ::GetFileSecurityW(folder.c_str(), WHAT, nullptr, 0, &size);
    QByteArray descriptor(qsizetype(size), Qt::Uninitialized);
    if (size == 0 || !::GetFileSecurityW(folder.c_str(), WHAT, descriptor.data(), size, &size))
        return true; // the system will say why when the file is created
    HANDLE token = nullptr;
    if (!::OpenProcessToken(
            ::GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_IMPERSONATE, &token))
        return true;
    HANDLE impersonation = nullptr;
    const bool duplicated = ::DuplicateToken(token, SecurityImpersonation, &impersonation);
    ::CloseHandle(token);
    if (!duplicated)
        return true;
    GENERIC_MAPPING mapping
        = { FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS };
    DWORD wanted = FILE_ADD_FILE;
    ::MapGenericMask(&wanted, &mapping);
    PRIVILEGE_SET privileges;
    DWORD privilegesSize = sizeof privileges;
    DWORD granted = 0;
    BOOL allowed = TRUE;
    const bool checked = ::AccessCheck(descriptor.data(), impersonation, wanted, &mapping,
        &privileges, &privilegesSize, &granted, &allowed);
    ::CloseHandle(impersonation);
    if (checked && !allowed)
        return refuse(EACCES);
    return true;
}

/*
 * Gives one process an exclusive, non-waiting lock on a file, with LockFileEx on Windows and flock
 * elsewhere. The constructor opens or creates the file and tries the lock once. It throws
 * FolderInUse when the lock is held and StoreError for other failures. The destructor closes the
 * handle or descriptor, which drops the lock.
 */
#include "folder_lock.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace sorvint {

namespace {

// Builds the message for a lock held elsewhere, naming the lock file so the user can see which
// data folder is taken.
std::string inUse(const std::string& path) {
    return "The program is already open on this data folder (" + path +
           " is held by another copy). Use the window that is open, or close it first.";
}

} // namespace

#ifdef _WIN32

FolderLock::FolderLock(const std::string& path) {
    // A -1 length makes the count include the terminating null. A failed conversion returns 0,
    // which still leaves a one-character buffer.
    const int wide = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    std::wstring name(static_cast<std::size_t>(wide > 0 ? wide : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, name.data(), wide);
    // OPEN_ALWAYS creates the file or opens the existing one. Shared read and write access lets a
    // second copy open it too, so that copy fails at LockFileEx.
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw StoreError("The lock file " + path + " cannot be made (error " +
                         std::to_string(GetLastError()) + ")");
    OVERLAPPED at{};
    // Locks one byte at offset zero. LOCKFILE_FAIL_IMMEDIATELY makes a held lock fail at once
    // instead of waiting, and any failure here is reported as FolderInUse.
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        CloseHandle(h);
        throw FolderInUse(inUse(path));
    }
    handle_ = h;
}

FolderLock::~FolderLock() {
    if (handle_)
        CloseHandle(static_cast<HANDLE>(handle_)); // releases the lock
}

#else

FolderLock::FolderLock(const std::string& path) {
    // O_CLOEXEC keeps the descriptor, and with it the lock, out of programs started through exec.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0)
        throw StoreError("The lock file " + path + " cannot be made: " + std::strerror(errno));
    // LOCK_NB returns EWOULDBLOCK at once when another open file holds the lock. errno is saved
    // because close may change it.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd_);
        fd_ = -1;
        if (err == EWOULDBLOCK)
            throw FolderInUse(inUse(path));
        throw StoreError("The lock file " + path + " cannot be locked: " + std::strerror(err));
    }
}

FolderLock::~FolderLock() {
    if (fd_ >= 0)
        ::close(fd_); // releases the lock
}

#endif

} // namespace sorvint

#pragma once

#include "../common/errors.h"

#include <string>

namespace sorvint {

// Another copy of the program already owns the data folder.
struct FolderInUse : StoreError {
    using StoreError::StoreError;
};

// An exclusive lock on a file, held by the operating system for as long as this object lives (or
// until the process ends, however it ends): one copy of the program owns a data folder at a time.
class FolderLock {
  public:
    // Creates the file when needed and locks it without waiting. Throws FolderInUse when another
    // holder has it, StoreError when the file cannot be made.
    explicit FolderLock(const std::string& path);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

  private:
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

} // namespace sorvint

#pragma once

#include <atomic>

namespace sorvint {

// What a write is told while the records are being replaced as a whole.
constexpr const char* kRestoreRunning = "A restore is running; try again when it has finished";

// Raised while a restore or a reset replaces the records: a change saved meanwhile would be wiped
// by it (or its receipt number taken again), so writes are refused until it has ended.
class WriteBar {
  public:
    void raise() { raised_.fetch_add(1); }
    void lower() { raised_.fetch_sub(1); }
    bool raised() const { return raised_.load() > 0; }

    // Raised for the life of a scope.
    class Scope {
      public:
        explicit Scope(WriteBar& bar) : bar_(bar) { bar_.raise(); }
        ~Scope() { bar_.lower(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        WriteBar& bar_;
    };

  private:
    std::atomic<int> raised_{0};
};

} // namespace sorvint

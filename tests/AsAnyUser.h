// For the life of the object the process cannot write past a file's or folder's permissions, as any
// user cannot, even when the tests run as root. Linux only: the capabilities are its own.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// Root writes into a read-only folder; for the length of the object it cannot, as any user cannot.
class WithoutOverridingPermissions {
 public:
  WithoutOverridingPermissions() {
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    syscall(SYS_capget, &header_, saved_);
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    syscall(SYS_capset, &header_, lowered);
  }
  ~WithoutOverridingPermissions() { syscall(SYS_capset, &header_, saved_); }

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
};

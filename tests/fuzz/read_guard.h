// Bytes a fuzz target must never read: under AddressSanitizer they are
// poisoned, so a read past a packet's Size stops the run at once; in other
// builds the two macros do nothing.
#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define HIDE_FROM_READS(p, n) __asan_poison_memory_region((p), (n))
#define SHOW_TO_READS(p, n) __asan_unpoison_memory_region((p), (n))
#endif
#endif
#ifndef HIDE_FROM_READS
#define HIDE_FROM_READS(p, n) ((void)(p), (void)(n))
#define SHOW_TO_READS(p, n) ((void)(p), (void)(n))
#endif

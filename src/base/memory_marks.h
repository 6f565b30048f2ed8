// Marks for memory that the engine keeps for reuse instead of giving it back to the
// general allocator. Under the address sanitizer a kept block is poisoned while it is
// not handed out, so a read past the usable part or after release is still reported;
// in other builds the marks are empty.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define QUORVEL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEL_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef QUORVEL_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#define QUORVEL_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define QUORVEL_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define QUORVEL_POISON(address, size) ((void)(address), (void)(size))
#define QUORVEL_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

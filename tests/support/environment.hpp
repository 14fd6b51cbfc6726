// What the environment the tests run in lacks, and where it differs, said
// once for the whole suite. Each fact is fixed by the build a test is
// compiled in, never found from how a run went, so a skip or a case left
// out stands only for what the environment cannot show: whatever the
// runtime does, the test runs wherever the environment can show it.
//
// The environments: the native build; the sanitizer build; the unit tests
// built for Windows and run under wine; the end-to-end tests run against
// the Windows programs under wine (CONRT_UNDER_WINE in both); and the unit
// tests built for Linux on AArch64 and the end-to-end tests against its
// programs, run under qemu-user (CONRT_UNDER_QEMU in both).
#pragma once

#ifndef _WIN32
#include <unistd.h>
#endif

#include <csignal>

#include <gtest/gtest.h>

namespace testing_support {

// The tests themselves are built for Windows. The runtime holds an open
// file there with no sharing: another process sees only its size.
#ifdef _WIN32
inline constexpr bool windows_build = true;
#else
inline constexpr bool windows_build = false;
#endif

// The programs, or the unit tests themselves, are Windows programs run
// under wine.
#ifdef CONRT_UNDER_WINE
inline constexpr bool under_wine = true;
#else
inline constexpr bool under_wine = false;
#endif

// The programs, or the unit tests themselves, are Linux programs for
// AArch64 run under qemu-aarch64 on this machine.
#ifdef CONRT_UNDER_QEMU
inline constexpr bool under_qemu = true;
#else
inline constexpr bool under_qemu = false;
#endif

// The sanitizers check divisions, loads and the heap themselves, with a new
// and delete of their own in place of the runtime's heap.
#ifdef __SANITIZE_ADDRESS__
inline constexpr bool sanitizer_build = true;
#else
inline constexpr bool sanitizer_build = false;
#endif

// An exception caught and thrown on with `throw;` that no handler takes
// reaches std::terminate, and so the runtime's stop. The Windows build's
// unwinder ends the program with abort there instead, without calling
// std::terminate.
inline constexpr bool rethrow_without_handler_terminates = !windows_build && !under_wine;

// The exit code a shell sees when Ctrl-C ends a program: a Windows program
// ends with STATUS_CONTROL_C_EXIT, of which wine passes on the low byte.
inline constexpr int ctrl_c_exit_code = under_wine ? 0x3A : 128 + SIGINT;

// A file without write permission can still be written: by root on a
// POSIX system, and so under wine, where a read-only file is one without
// write permission, so wine is no judge of it.
inline bool may_write_read_only_files()
{
#if defined(CONRT_UNDER_WINE)
    return true;
#elif defined(_WIN32)
    return false;
#else
    return geteuid() == 0;
#endif
}

}  // namespace testing_support

// Each of these is the first statement of a test that needs what it names:
// it skips the test, with the reason, where the environment lacks it.

// A program run under a limit on its address space.
#if defined(CONRT_UNDER_WINE)
#define SKIP_WITHOUT_ADDRESS_SPACE_LIMITS() \
    GTEST_SKIP() << "Windows has no address-space limit, and wine itself cannot start under one"
#elif defined(CONRT_UNDER_QEMU)
#define SKIP_WITHOUT_ADDRESS_SPACE_LIMITS() \
    GTEST_SKIP() << "qemu-user maps more than such a limit for itself and cannot start under one, and it " \
                 << "ignores a program's own limit on its address space, which would limit qemu"
#elif defined(__SANITIZE_ADDRESS__)
#define SKIP_WITHOUT_ADDRESS_SPACE_LIMITS() \
    GTEST_SKIP() << "the sanitizer build maps terabytes for its shadow memory and cannot start under an " \
                 << "address-space limit"
#else
#define SKIP_WITHOUT_ADDRESS_SPACE_LIMITS() static_cast<void>(0)
#endif

// A limit on the size of a file, standing for a full disk.
#ifdef _WIN32
#define SKIP_WITHOUT_FILE_SIZE_LIMITS() GTEST_SKIP() << "Windows has no limit on a file's size to stand for a full disk"
#else
#define SKIP_WITHOUT_FILE_SIZE_LIMITS() static_cast<void>(0)
#endif

// A program run on a stack smaller than it was built with.
#ifdef CONRT_UNDER_WINE
#define SKIP_WITHOUT_STACK_LIMITS() \
    GTEST_SKIP() << "a Windows program's stack has the size its file gives (2 MB), which no limit from " \
                 << "outside makes smaller, and a line deep enough for it takes too long"
#else
#define SKIP_WITHOUT_STACK_LIMITS() static_cast<void>(0)
#endif

// A program started with signals blocked.
#ifdef CONRT_UNDER_WINE
#define SKIP_WITHOUT_SIGNAL_MASKS() \
    GTEST_SKIP() << "a Windows program has no signal mask; blocked signals would reach wine itself, " \
                 << "which turns faults into the program's exceptions"
#else
#define SKIP_WITHOUT_SIGNAL_MASKS() static_cast<void>(0)
#endif

// A signal sent to the program itself.
#ifdef CONRT_UNDER_WINE
#define SKIP_WITHOUT_POSIX_SIGNALS() \
    GTEST_SKIP() << "a Windows program has no POSIX signals: one sent to it reaches wine, and no code of the " \
                 << "program runs"
#else
#define SKIP_WITHOUT_POSIX_SIGNALS() static_cast<void>(0)
#endif

// A terminal that goes away under a program: the Windows console's close
// event.
#ifdef CONRT_UNDER_WINE
#define SKIP_WITHOUT_CONSOLE_CLOSE_EVENTS() \
    GTEST_SKIP() << "wine ends a Windows program whose terminal hangs up without telling it: no close event " \
                 << "reaches the program"
#else
#define SKIP_WITHOUT_CONSOLE_CLOSE_EVENTS() static_cast<void>(0)
#endif

// A file the test holds open and locked, which keeps the programs from
// opening it.
#ifdef CONRT_UNDER_WINE
#define SKIP_WITHOUT_LOCKS_THE_PROGRAMS_SEE() \
    GTEST_SKIP() << "wine keeps a Windows program's sharing rules among Windows programs: a lock " \
                 << "taken here is not seen"
#else
#define SKIP_WITHOUT_LOCKS_THE_PROGRAMS_SEE() static_cast<void>(0)
#endif

// The runtime's own terminal console between the program and a terminal:
// the bytes it sends, and its question for the cursor.
#ifdef CONRT_UNDER_WINE
#define SKIP_WITHOUT_THE_TERMINAL_CONSOLE() \
    GTEST_SKIP() << "under wine a program's terminal is driven by wine's console, which sends bytes of " \
                 << "its own and asks the terminal itself"
#else
#define SKIP_WITHOUT_THE_TERMINAL_CONSOLE() static_cast<void>(0)
#endif

// The processor's fault at a zero divisor reaching the runtime.
#ifdef __SANITIZE_ADDRESS__
#define SKIP_WITHOUT_DIVISION_FAULTS() \
    GTEST_SKIP() << "the sanitizer build stops at the zero divisor itself, before the processor's fault " \
                 << "reaches the runtime"
#else
#define SKIP_WITHOUT_DIVISION_FAULTS() static_cast<void>(0)
#endif

// The runtime's own heap behind new.
#ifdef __SANITIZE_ADDRESS__
#define SKIP_WITHOUT_THE_RUNTIMES_HEAP() \
    GTEST_SKIP() << "the sanitizer's own new takes the place of the runtime's heap and stops at a request this large"
#else
#define SKIP_WITHOUT_THE_RUNTIMES_HEAP() static_cast<void>(0)
#endif

// The runtime catches every signal that would end the process, to pass its
// output on first. libFuzzer puts its own handlers only where the default
// action stands, and it needs them: its time limit is SIGALRM, an abort is
// where it saves the input that broke a property, and INT, TERM, USR1 and
// USR2 end a run in order. So every target gives these back to the default
// before libFuzzer sets its handlers; the runtime's output is nothing a
// target looks at.

#include <signal.h>

#include <initializer_list>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    for (int s : {SIGALRM, SIGABRT, SIGINT, SIGTERM, SIGUSR1, SIGUSR2}) signal(s, SIG_DFL);
    return 0;
}

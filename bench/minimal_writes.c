/* The least a program can do to copy a file to its output as the runtime
   does, in writes of 256 bytes: the floor the start-up scripts count the
   programs against. */
#include <fcntl.h>
#include <unistd.h>
static char data[1 << 16];
int main(int argc, char** argv)
{
    int fd = open(argv[1], O_RDONLY);
    int n = read(fd, data, sizeof data);
    close(fd);
    for (int i = 0; i < n; i += 256) write(1, data + i, n - i < 256 ? n - i : 256);
    return 0;
}

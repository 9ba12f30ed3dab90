/* The plain program an idle node is measured beside: it waits for its standard input in
   poll() with a timeout of one second, over and over, doing nothing when it wakes. */
#include <poll.h>
#include <unistd.h>

int main(void) {
  struct pollfd p = {STDIN_FILENO, POLLIN, 0};
  for (;;) {
    int rc = poll(&p, 1, 1000);
    if (rc > 0) {
      char c;
      if (read(STDIN_FILENO, &c, 1) <= 0) return 0;
    }
  }
}

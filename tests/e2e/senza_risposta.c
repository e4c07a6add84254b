/* Preloaded into the app by the load-failure test: the first N connections the
   app accepts (N from QUIBRA_TEST_CHIUSE, or every one when it is "tutte") are
   closed at once, so the page's requests fail as if the server had gone away. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdatomic.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

static atomic_long chiuse;

int accept4(int fd, struct sockaddr* a, socklen_t* n, int flags) {
  int (*vero)(int, struct sockaddr*, socklen_t*, int) =
      (int (*)(int, struct sockaddr*, socklen_t*, int))dlsym(RTLD_NEXT, "accept4");
  const char* quante = getenv("QUIBRA_TEST_CHIUSE");
  long limite = quante == NULL ? 0 : strcmp(quante, "tutte") == 0 ? -1 : atol(quante);
  for (;;) {
    int c = vero(fd, a, n, flags);
    if (c < 0 || limite == 0) return c;
    if (limite > 0 && atomic_fetch_add(&chiuse, 1) >= limite) return c;
    close(c);
  }
}

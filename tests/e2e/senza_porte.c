/* Preloaded into the app by the start-failure test: every TCP bind fails as
   if the port were taken, and each attempted port is written to the file named
   by QUIBRA_TEST_PORTE, one per line. Other sockets (D-Bus, X) are untouched. */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <dlfcn.h>
#include <errno.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>

int bind(int fd, const struct sockaddr* a, socklen_t n) {
  if (a != NULL && (a->sa_family == AF_INET || a->sa_family == AF_INET6)) {
    const char* log = getenv("QUIBRA_TEST_PORTE");
    FILE* f = log ? fopen(log, "a") : NULL;
    if (f != NULL) {
      unsigned porta = a->sa_family == AF_INET ? ntohs(((const struct sockaddr_in*)a)->sin_port)
                                               : ntohs(((const struct sockaddr_in6*)a)->sin6_port);
      fprintf(f, "%u\n", porta);
      fclose(f);
    }
    errno = EADDRINUSE;
    return -1;
  }
  int (*vero)(int, const struct sockaddr*, socklen_t) =
      (int (*)(int, const struct sockaddr*, socklen_t))dlsym(RTLD_NEXT, "bind");
  return vero(fd, a, n);
}

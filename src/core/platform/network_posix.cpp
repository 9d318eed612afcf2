/*
 * Sets close-on-exec as the socket is made, leaving no gap in which another thread's fork and exec
 * could inherit it.
 */
#include "core/platform/network.h"

#include <sys/socket.h>

int OpenUninheritedSocket(int family, int type, int protocol)
{
    return ::socket(family, type | SOCK_CLOEXEC, protocol);
}

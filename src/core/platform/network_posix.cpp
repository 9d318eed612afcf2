#include <sys/socket.h>

#include "core/platform/network.h"

int OpenUninheritedSocket(int family, int type, int protocol)
{
    return ::socket(family, type | SOCK_CLOEXEC, protocol);
}

/*
 * Compares the peer's user id, as recorded by the kernel, with this process's effective user id. A
 * failed or short read of the credentials counts as a different user.
 */
#include "platform/linux/UnixPeerCredentials.h"

#include <sys/socket.h>
#include <unistd.h>

bool UnixPeerCredentials::isSameUser(std::intptr_t descriptor) const
{
    struct ucred credentials = {};
    socklen_t size = sizeof(credentials);
    if (getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof(credentials))
        return false;
    return credentials.uid == geteuid();
}

std::unique_ptr<IPeerCredentials> createPeerCredentials()
{
    return std::make_unique<UnixPeerCredentials>();
}

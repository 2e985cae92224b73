#pragma once

#include <cstdint>
#include <memory>

// Who is at the other end of a local connection: only the user's own processes may talk
// to the running instance.
class IPeerCredentials
{
public:
    virtual ~IPeerCredentials() = default;
    // True when the process at the other end of the connected local socket (a file
    // descriptor, or a pipe handle on Windows) runs as the same user as this process.
    virtual bool isSameUser(std::intptr_t descriptor) const = 0;
};

std::unique_ptr<IPeerCredentials> createPeerCredentials();
